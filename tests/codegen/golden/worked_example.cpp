
/*
 * Creates and destroys the components demo::Greeter and Plain through extern "C" functions, whose
 * names are not mangled. The caller owns what a NewInstance_ function returns and ends it with the
 * DeleteInstance_ function of the same component.
 */
#include <vector>
#include <tavorin/ServiceInterface.h>
#include "ServiceComponent/detail/ComponentInstanceImpl.hpp"
#include "Greeter.hpp"
#include "util/Plain.hpp"

namespace sc = tavorin::service::component;
namespace scd = tavorin::service::component::detail;
using scd::ComponentInstance;
using scd::ComponentInstanceImpl;
using scd::Binder;
using scd::StaticBinder;
using scd::DynamicBinder;

extern "C" TAV_ABI_EXPORT ComponentInstance* NewInstance_demo_Greeter()
{
  std::vector<std::shared_ptr<Binder<demo::Greeter>>> binders;
  // The binders are pushed in the order in which their interfaces close the template argument list
  // below: ILog, then IClock.
  binders.push_back(std::make_shared<StaticBinder<demo::Greeter, demo::ILog>>("log"));
  binders.push_back(std::make_shared<DynamicBinder<demo::Greeter, demo::IClock>>("Clock", &demo::Greeter::BindClock, &demo::Greeter::UnbindClock));
  // With std::nothrow a failed allocation gives null, which is returned as it is.
  ComponentInstance* componentInstance = new (std::nothrow) ComponentInstanceImpl<demo::Greeter, std::tuple<demo::IGreeter, demo::IPolite>, std::false_type, demo::ILog, demo::IClock>(binders);

  return componentInstance;
}

extern "C" TAV_ABI_EXPORT void DeleteInstance_demo_Greeter(ComponentInstance* componentInstance)
{
  // Deleting null does nothing.
  delete componentInstance;
}


extern "C" TAV_ABI_EXPORT ComponentInstance* NewInstance_Plain()
{
  ComponentInstance* componentInstance = new (std::nothrow) ComponentInstanceImpl<Plain, std::tuple<>, std::true_type>();

  return componentInstance;
}

extern "C" TAV_ABI_EXPORT void DeleteInstance_Plain(ComponentInstance* componentInstance)
{
  delete componentInstance;
}

