// A loaded module and the functions it exports: the one place where the
// host differs between Windows and POSIX systems.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <string>

namespace demo {

class ModuleLibrary {
 public:
  explicit ModuleLibrary(const char* path) : handle(Open(path)) {}
  ~ModuleLibrary() {
    if (handle != nullptr) Close(handle);
  }
  ModuleLibrary(const ModuleLibrary&) = delete;
  ModuleLibrary& operator=(const ModuleLibrary&) = delete;

  bool IsOpen() const { return handle != nullptr; }

  // The exported function of that name, or nullptr.
  template <typename Function>
  Function* Find(const std::string& name) const {
    return reinterpret_cast<Function*>(Symbol(handle, name.c_str()));
  }

  // Why the last open or look-up failed.
  static std::string LastError() {
#ifdef _WIN32
    return "error " + std::to_string(GetLastError());
#else
    const char* text = dlerror();
    return text != nullptr ? text : "no error";
#endif
  }

 private:
#ifdef _WIN32
  using Handle = HMODULE;
  static Handle Open(const char* path) { return LoadLibraryA(path); }
  static void Close(Handle module) { FreeLibrary(module); }
  // void (*)() converts to any function type without a warning.
  static void (*Symbol(Handle module, const char* name))() {
    return reinterpret_cast<void (*)()>(GetProcAddress(module, name));
  }
#else
  using Handle = void*;
  static Handle Open(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
  static void Close(Handle module) { dlclose(module); }
  static void* Symbol(Handle module, const char* name) { return dlsym(module, name); }
#endif

  Handle handle;
};

}  // namespace demo
