#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "tavorin/logservice/LogService.hpp"

namespace {

using tavorin::logservice::LogService;
using tavorin::logservice::SeverityLevel;

static_assert(std::is_abstract_v<LogService>);
static_assert(std::is_polymorphic_v<LogService>);
static_assert(std::has_virtual_destructor_v<LogService>);
static_assert(sizeof(LogService) == sizeof(void*));

// A log service that keeps what it is told, and reports its own destruction.
class RecordingLog : public LogService {
 public:
  explicit RecordingLog(int* destroyed) : destroyed(destroyed) {}
  RecordingLog(const RecordingLog&) = default;
  RecordingLog& operator=(const RecordingLog&) = default;
  ~RecordingLog() override { ++*destroyed; }

  void Log(SeverityLevel severity, const std::string& message) override {
    if (severity >= level) lines.push_back(message);
  }
  void Log(SeverityLevel severity, const std::string& message, const std::string& file,
           int line) override {
    Log(severity, file + ":" + std::to_string(line) + ": " + message);
  }
  void SetLogLevel(SeverityLevel newLevel) override { level = newLevel; }
  SeverityLevel GetLogLevel() const override { return level; }

  int* destroyed;
  SeverityLevel level = SeverityLevel::Info;
  std::vector<std::string> lines;
};

TEST(LogServiceTest, DerivedServiceWorksThroughTheInterface) {
  int destroyed = 0;
  std::unique_ptr<LogService> log = std::make_unique<RecordingLog>(&destroyed);
  // Each call must land in the override declared for it: a slot out of
  // order in the library's vtable would reach another one.
  log->SetLogLevel(SeverityLevel::Warning);
  EXPECT_EQ(SeverityLevel::Warning, log->GetLogLevel());
  log->Log(SeverityLevel::Error, "plain");
  log->Log(SeverityLevel::Error, "placed", "a.cpp", 7);
  // The type information comes from the library and must still relate the
  // derived class to the interface.
  RecordingLog* recording = dynamic_cast<RecordingLog*>(log.get());
  ASSERT_NE(nullptr, recording);
  EXPECT_EQ((std::vector<std::string>{"plain", "a.cpp:7: placed"}), recording->lines);
  const LogService& base = *log;
  EXPECT_EQ(typeid(RecordingLog), typeid(base));
  // Destruction through the interface runs the derived destructor once.
  log.reset();
  EXPECT_EQ(1, destroyed);
}

TEST(LogServiceTest, CopiesAndAssignmentsOfTheBaseTransferNoState) {
  int destroyed = 0;
  RecordingLog source(&destroyed);
  source.Log(SeverityLevel::Error, "source line");
  RecordingLog target(&destroyed);
  target.SetLogLevel(SeverityLevel::Debug);
  target.Log(SeverityLevel::Error, "target line");

  // Only the LogService parts: the derived parts must stay as they were.
  static_cast<LogService&>(target) = static_cast<const LogService&>(source);
  EXPECT_EQ(std::vector<std::string>{"target line"}, target.lines);
  EXPECT_EQ(SeverityLevel::Debug, target.GetLogLevel());
  EXPECT_EQ(std::vector<std::string>{"source line"}, source.lines);

  RecordingLog copy(source);
  EXPECT_EQ(source.lines, copy.lines);
  LogService* viaBase = new RecordingLog(source);
  delete viaBase;
  EXPECT_EQ(1, destroyed);
}

}  // namespace
