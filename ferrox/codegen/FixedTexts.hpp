#pragma once

// Every fixed text of the generated file, as the lines it produces. "{0}"
// marks where a name goes (see Placeholder.hpp).
namespace fixed_text {

constexpr const char* kIncludeBlock = R"(
#include <vector>
#include <tavorin/ServiceInterface.h>
#include "ServiceComponent/detail/ComponentInstanceImpl.hpp"
)";

constexpr const char* kIncludeLine = R"(#include "{0}")";

constexpr const char* kAliasBlock = R"(
namespace sc = tavorin::service::component;
namespace scd = tavorin::service::component::detail;
using scd::ComponentInstance;
using scd::ComponentInstanceImpl;
using scd::Binder;
using scd::StaticBinder;
using scd::DynamicBinder;
)";

constexpr const char* kFactoryHead = R"(
extern "C" TAV_ABI_EXPORT ComponentInstance* NewInstance_{0}()
{)";

constexpr const char* kBinderVector = "  std::vector<std::shared_ptr<Binder<{0}>>> binders;";
constexpr const char* kBinderStatementOpening = "  binders.push_back(";
constexpr const char* kBinderStatementClosing = ");";

constexpr const char* kCreationLineOpening =
    "  ComponentInstance* componentInstance = new (std::nothrow) ComponentInstanceImpl<";
constexpr const char* kTupleOpening = ", std::tuple<";
constexpr const char* kTupleClosing = ">";
constexpr const char* kSeparator = ", ";
constexpr const char* kCreationEndWithoutBinders = ">();";
constexpr const char* kCreationEndWithBinders = ">(binders);";

constexpr const char* kReturnBlock = R"(
  return componentInstance;
})";

constexpr const char* kDestroyFunction = R"(
extern "C" TAV_ABI_EXPORT void DeleteInstance_{0}(ComponentInstance* componentInstance)
{
  delete componentInstance;
}
)";

constexpr const char* kLineFeed = "\n";

// Pieces of a binder expression.
constexpr const char* kMakeShared = "std::make_shared<";
constexpr const char* kStaticKind = "Static";
constexpr const char* kDynamicKind = "Dynamic";
constexpr const char* kBinderType = "Binder<{0}, ";
constexpr const char* kBinderNameOpening = ">>(\"";
constexpr const char* kBinderNameClosing = "\"";
constexpr const char* kBindMember = ", &{0}::Bind";
constexpr const char* kUnbindMember = ", &{0}::Unbind";
constexpr const char* kBinderClosing = ")";

constexpr const char* kTrueType = "std::true_type";
constexpr const char* kFalseType = "std::false_type";

}  // namespace fixed_text
