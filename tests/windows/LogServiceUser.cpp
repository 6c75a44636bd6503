// A program that implements LogService against quillet's DLL: construction,
// copying, dispatch, type information and destruction through the base all
// use the definitions the DLL exports.
#include <cstdio>
#include <memory>
#include <string>
#include <typeinfo>

#include "tavorin/logservice/LogService.hpp"

namespace {

using tavorin::logservice::LogService;
using tavorin::logservice::SeverityLevel;

// Shows whether deleting through the base pointer reached CountingLog's destructor.
int destroyed = 0;

class CountingLog : public LogService {
 public:
  ~CountingLog() override { ++destroyed; }
  void Log(SeverityLevel, const std::string& message) override { text += message; }
  void Log(SeverityLevel, const std::string& message, const std::string& file, int line) override {
    text += file + ":" + std::to_string(line) + ":" + message;
  }
  void SetLogLevel(SeverityLevel newLevel) override { level = newLevel; }
  SeverityLevel GetLogLevel() const override { return level; }

  std::string text;
  SeverityLevel level = SeverityLevel::Info;
};

}  // namespace

int main() {
  std::unique_ptr<LogService> log = std::make_unique<CountingLog>();
  log->SetLogLevel(SeverityLevel::Error);
  log->Log(SeverityLevel::Error, "a");
  log->Log(SeverityLevel::Error, "b", "f.cpp", 3);
  // The cast and the typeid below succeed only if the type information of program and DLL agree.
  const auto* counting = dynamic_cast<const CountingLog*>(log.get());
  const bool works = counting != nullptr && counting->text == "af.cpp:3:b" &&
                     log->GetLogLevel() == SeverityLevel::Error &&
                     typeid(*log) == typeid(CountingLog);
  // Copied while the original still exists, as counting dangles after the reset.
  CountingLog copy(*counting);
  log.reset();
  // The count is 1 here because copy is still alive; its text must have survived the original.
  if (!works || destroyed != 1 || copy.text != "af.cpp:3:b") {
    std::puts("LogService does not work through the DLL");
    return 1;
  }
  std::puts("LogService works through the DLL");
  return 0;
}
