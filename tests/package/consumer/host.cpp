// host <module> <id>...: loads the module and prints what each component's
// factory builds.
#include <dlfcn.h>

#include <ServiceComponent/detail/ComponentInstanceImpl.hpp>
#include <cstdio>
#include <string>

using tavorin::service::component::detail::ComponentInstance;

// Returns 2 when the module or an id is missing from the command line, 1 when a load or lookup
// fails.
int main(int argc, char* argv[]) {
  if (argc < 3) return 2;
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    const std::string id = argv[i];
    // dlsym yields a bare address, so the cast must match the exported signature; id "Echo" looks
    // up NewInstance_Echo.
    auto create =
        reinterpret_cast<ComponentInstance* (*)()>(dlsym(module, ("NewInstance_" + id).c_str()));
    auto destroy = reinterpret_cast<void (*)(ComponentInstance*)>(
        dlsym(module, ("DeleteInstance_" + id).c_str()));
    if (create == nullptr || destroy == nullptr) {
      std::fprintf(stderr, "factories of %s not found\n", id.c_str());
      return 1;
    }
    ComponentInstance* instance = create();
    std::printf("%s: %s\n", id.c_str(), instance->Describe().c_str());
    // The module deletes what it built, and does so before dlclose, which may unmap the
    // destructor's code.
    destroy(instance);
  }
  dlclose(module);
  return 0;
}
