#pragma once

#include <string_view>

#include "ferrox/codegen/Placeholder.hpp"

// Every fixed text of the generated file, as the lines it produces. "{0}",
// "{1}", ... mark where names go, filled by AppendFilled (Placeholder.hpp);
// each Template is taken apart at compile time.
// The writer ends each text with a line end of its own, so a text's last
// line is written without one: a text that ends with an empty line (as
// below, before its closing quote) ends with a blank line.
namespace fixed_text {

constexpr std::string_view kIncludeBlock = R"(
#include <vector>
#include <tavorin/ServiceInterface.h>
#include "ServiceComponent/detail/ComponentInstanceImpl.hpp"
)";

// {0}: a header name, as given.
constexpr Template kIncludeLine = R"(#include "{0}")";

constexpr std::string_view kAliasBlock = R"(
namespace sc = tavorin::service::component;
namespace scd = tavorin::service::component::detail;
using scd::ComponentInstance;
using scd::ComponentInstanceImpl;
using scd::Binder;
using scd::StaticBinder;
using scd::DynamicBinder;
)";

// {0}: the component identifier. A component opens with a blank line: with
// the blank line that ends the one before, two stand between components.
constexpr Template kFactoryHead = R"(
extern "C" TAV_ABI_EXPORT ComponentInstance* NewInstance_{0}()
{)";

// {0}: the implementation class.
constexpr Template kBinderVector = "  std::vector<std::shared_ptr<Binder<{0}>>> binders;";

// {0}: a binder (below).
constexpr Template kBinderStatement = "  binders.push_back({0});";

// {0}: the implementation class, {1}: the reference's interface, {2}: its
// name. The statement takes the class for every "{0}" in it, one that a
// name brings too, so the names come with theirs already filled.
constexpr Template kStaticBinder = R"(std::make_shared<StaticBinder<{0}, {1}>>("{2}"))";
constexpr Template kDynamicBinder =
    R"(std::make_shared<DynamicBinder<{0}, {1}>>("{2}", &{0}::Bind{2}, &{0}::Unbind{2}))";

// {0}: the implementation class, {1}: the service interfaces, {2}: the
// inject flag type, {3}: the references' interfaces. Names stand here as
// stored: nothing in the line is filled again.
constexpr Template kCreationLine =
    "  ComponentInstance* componentInstance = new (std::nothrow) "
    "ComponentInstanceImpl<{0}, std::tuple<{1}>, {2}>();";
constexpr Template kCreationLineWithBinders =
    "  ComponentInstance* componentInstance = new (std::nothrow) "
    "ComponentInstanceImpl<{0}, std::tuple<{1}>, {2}, {3}>(binders);";

constexpr Template kFactoryEnd = R"(
  return componentInstance;
})";

// {0}: the component identifier. Ends with a blank line, the file's last
// line after the last component.
constexpr Template kDeletionFunction = R"(
extern "C" TAV_ABI_EXPORT void DeleteInstance_{0}(ComponentInstance* componentInstance)
{
  delete componentInstance;
}
)";

constexpr std::string_view kLineFeed = "\n";
// Between the names of a list.
constexpr std::string_view kSeparator = ", ";

constexpr std::string_view kTrueType = "std::true_type";
constexpr std::string_view kFalseType = "std::false_type";

}  // namespace fixed_text
