/*
 * Turns what a factory chose at compile time into text that a test can compare. The component
 * class, services, injection flag and references arrive as template arguments of
 * ComponentInstanceImpl, the binders as constructor arguments, and Describe joins them all into
 * one line. The component is really constructed, but none of its own methods is called.
 */
#pragma once

// Test stand-in: just enough of the framework for generated factories to
// compile, and a record of what they asked for.

#include <tavorin/ServiceInterface.h>

#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavorin {
namespace service {
namespace component {
namespace detail {

class ComponentInstance {
 public:
  // Lets a caller that holds only this base delete the whole instance.
  virtual ~ComponentInstance() = default;
  // What the factory built, as "impl=... services=[...] inject=... references=[...]
  // binders=[...]".
  virtual std::string Describe() const = 0;
};

template <typename T>
class Binder {
 public:
  virtual ~Binder() = default;
  virtual std::string Describe() const = 0;
};

template <typename T, typename I>
class StaticBinder : public Binder<T> {
 public:
  explicit StaticBinder(std::string name) : name(std::move(name)) {}
  std::string Describe() const override { return "static " + name + " " + TypeName<I>(); }

 private:
  std::string name;
};

template <typename T, typename I>
class DynamicBinder : public Binder<T> {
 public:
  using Member = void (T::*)(const std::shared_ptr<I>&);
  // Both pointers share one type, so the compiler accepts the same method twice; Describe marks
  // that, or a null, as "(bad members)".
  DynamicBinder(std::string name, Member bind, Member unbind)
      : name(std::move(name)), bind(bind), unbind(unbind) {}
  std::string Describe() const override {
    return std::string("dynamic ") + name + " " + TypeName<I>() +
           (bind && unbind && bind != unbind ? "" : " (bad members)");
  }

 private:
  std::string name;
  Member bind;
  Member unbind;
};

// The fold runs left to right and adds a comma only once there is text: A and B give "A", then
// "A,B", and no types give an empty string.
template <typename... Names>
std::string JoinTypeNames() {
  std::string joined;
  ((joined += (joined.empty() ? "" : ",") + TypeName<Names>()), ...);
  return joined;
}

// Declared only, so Services that are not a std::tuple fail to compile.
template <typename Impl, typename Services, typename InjectFlag, typename... References>
class ComponentInstanceImpl;

// Wrapping the services in a tuple keeps their pack apart from the references that follow.
template <typename Impl, typename... Services, typename InjectFlag, typename... References>
class ComponentInstanceImpl<Impl, std::tuple<Services...>, InjectFlag, References...>
    : public ComponentInstance {
 public:
  ComponentInstanceImpl() = default;
  explicit ComponentInstanceImpl(std::vector<std::shared_ptr<Binder<Impl>>> binders)
      : binders(std::move(binders)) {}

  std::string Describe() const override {
    std::string binderText;
    for (const auto& binder : binders) {
      binderText += (binderText.empty() ? "" : ",") + binder->Describe();
    }
    return "impl=" + TypeName<Impl>() + " services=[" + JoinTypeNames<Services...>() +
           "] inject=" + (InjectFlag::value ? "true" : "false") + " references=[" +
           JoinTypeNames<References...>() + "] binders=[" + binderText + "]";
  }

 private:
  // Requires Impl to have a default constructor that the factory can reach, whichever constructor
  // below or above is used.
  std::unique_ptr<Impl> instance = std::make_unique<Impl>();
  std::vector<std::shared_ptr<Binder<Impl>>> binders;
};

}  // namespace detail
}  // namespace component
}  // namespace service
}  // namespace tavorin
