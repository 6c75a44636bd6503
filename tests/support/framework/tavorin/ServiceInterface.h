#pragma once

// Test stand-in for the framework header that generated factories include.

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#define TAV_ABI_EXPORT __attribute__((visibility("default")))

namespace tavorin {
namespace service {
namespace component {
namespace detail {

template <typename T>
std::string TypeName() {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
  std::string name = status == 0 ? demangled : typeid(T).name();
  std::free(demangled);
  return name;
}

}  // namespace detail
}  // namespace component
}  // namespace service
}  // namespace tavorin
