#pragma once

#include <string>

#if defined(_WIN32)
#if defined(QUILLET_BUILDING)
#define QUILLET_EXPORT __declspec(dllexport)
#else
#define QUILLET_EXPORT __declspec(dllimport)
#endif
#else
#define QUILLET_EXPORT __attribute__((visibility("default")))
#endif

namespace tavorin {
namespace logservice {

// How much a message matters; a log service drops messages below its level.
enum class SeverityLevel { Debug, Info, Warning, Error };

// The framework's log service. Its special members, vtable and type
// information live in libquillet, so every module shares one definition.
class QUILLET_EXPORT LogService {
 public:
  LogService();
  LogService(const LogService& other);
  virtual ~LogService();
  LogService& operator=(const LogService& other);

  // Records message at level, unless level is below the current one.
  virtual void Log(SeverityLevel level, const std::string& message) = 0;

  // As Log, with the source file and line the message was issued from.
  virtual void Log(SeverityLevel level, const std::string& message, const std::string& file,
                   int line) = 0;

  // Messages below level are dropped from now on.
  virtual void SetLogLevel(SeverityLevel level) = 0;

  // The level below which messages are dropped.
  virtual SeverityLevel GetLogLevel() const = 0;
};

}  // namespace logservice
}  // namespace tavorin
