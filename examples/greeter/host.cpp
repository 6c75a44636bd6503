// Loads the greeter module and calls every factory its manifest declares,
// reporting through a LogService from quillet.
#include <ServiceComponent/detail/ComponentInstanceImpl.hpp>
#include <iostream>
#include <string>

#include "ModuleLibrary.hpp"
#include "tavorin/logservice/LogService.hpp"

namespace {

using tavorin::logservice::LogService;
using tavorin::logservice::SeverityLevel;
using tavorin::service::component::detail::ComponentInstance;

class ConsoleLog : public LogService {
 public:
  void Log(SeverityLevel severity, const std::string& message) override {
    // Messages below the level are dropped. At the initial Info level an Info message goes to
    // standard output, and Error or higher to standard error.
    if (severity >= level)
      (severity >= SeverityLevel::Error ? std::cerr : std::cout) << message << '\n';
  }
  void Log(SeverityLevel severity, const std::string& message, const std::string& file,
           int line) override {
    // Forwards to the two-argument overload, so the level is tested in one place.
    Log(severity, file + ":" + std::to_string(line) + ": " + message);
  }
  void SetLogLevel(SeverityLevel newLevel) override { level = newLevel; }
  SeverityLevel GetLogLevel() const override { return level; }

 private:
  SeverityLevel level = SeverityLevel::Info;
};

}  // namespace

int main() {
  ConsoleLog log;
  // Unloaded when main returns, so each instance must be destroyed before then: its code lives in
  // the module.
  const demo::ModuleLibrary module(GREETER_MODULE);
  if (!module.IsOpen()) {
    log.Log(SeverityLevel::Error, GREETER_MODULE ": " + demo::ModuleLibrary::LastError());
    return 1;
  }
  // Ids are class names with "::" turned into "_", so demo::Greeter is looked up as
  // NewInstance_demo_Greeter.
  for (const std::string id : {"demo_Greeter", "Plain"}) {
    auto create = module.Find<ComponentInstance*()>("NewInstance_" + id);
    auto destroy = module.Find<void(ComponentInstance*)>("DeleteInstance_" + id);
    // Both functions are required before create runs, so no instance is made without a way to
    // delete it.
    if (create == nullptr || destroy == nullptr) {
      log.Log(SeverityLevel::Error, "factories of " + id + " not found", __FILE__, __LINE__);
      return 1;
    }
    ComponentInstance* instance = create();
    log.Log(SeverityLevel::Info, id + ": " + instance->Describe());
    destroy(instance);
  }
  return 0;
}
