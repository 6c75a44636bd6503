/*
 * Loads the built module with dlopen and, for four components, looks up a creating and a
 * destroying function by name, compares the new instance's description, and checks the module's
 * own live count after each call.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <ServiceComponent/detail/ComponentInstanceImpl.hpp>

namespace {

using tavorin::service::component::detail::ComponentInstance;
using NewInstance = ComponentInstance* (*)();
using DeleteInstance = void (*)(ComponentInstance*);
using LiveComponents = int (*)();

template <typename Function>
Function Find(void* module, const std::string& name) {
  // dlsym returns an untyped address, so Function must match the symbol's real signature; nothing
  // here checks it.
  return reinterpret_cast<Function>(dlsym(module, name.c_str()));
}

TEST(ModuleLoadTest, EveryGeneratedFactoryCreatesAndDestroysItsInstance) {
  void* module = dlopen(FERROX_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(nullptr, module) << dlerror();
  const auto live = Find<LiveComponents>(module, "LiveComponents");
  ASSERT_NE(nullptr, live);

  const struct {
    const char* id;
    const char* description;
  } cases[] = {
      {"demo_Greeter",
       "impl=demo::Greeter services=[demo::IGreeter,demo::IPolite] inject=false "
       "references=[demo::ILog,demo::IClock] binders=[static log demo::ILog,dynamic Clock "
       "demo::IClock]"},
      {"demo_Clock",
       "impl=demo::Clock services=[demo::IClock] inject=true references=[] binders=[]"},
      {"Plain", "impl=Plain services=[] inject=true references=[] binders=[]"},
      {"demo_inner_Logger",
       "impl=demo::inner::Logger services=[demo::ILog] inject=true "
       "references=[demo::IClock,demo::ILog] binders=[dynamic Clock demo::IClock,static "
       "fallback demo::ILog]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Both names end in the case's id, so demo_Clock needs NewInstance_demo_Clock and
    // DeleteInstance_demo_Clock.
    const auto create = Find<NewInstance>(module, std::string("NewInstance_") + c.id);
    const auto destroy = Find<DeleteInstance>(module, std::string("DeleteInstance_") + c.id);
    ASSERT_NE(nullptr, create);
    ASSERT_NE(nullptr, destroy);
    ComponentInstance* instance = create();
    ASSERT_NE(nullptr, instance);
    // One count covers all the classes, so 1 here relies on the earlier cases having returned it
    // to 0.
    EXPECT_EQ(1, live());
    EXPECT_EQ(c.description, instance->Describe());
    destroy(instance);
    EXPECT_EQ(0, live());
  }
  // Comes after the last destroy call, whose code lives in the module.
  dlclose(module);
}

}  // namespace
