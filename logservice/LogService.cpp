#include "tavorin/logservice/LogService.hpp"

namespace tavorin {
namespace logservice {

// Defined out of line so that this library holds the one vtable and typeinfo.
LogService::LogService() = default;
LogService::LogService(const LogService&) = default;
LogService::~LogService() = default;
LogService& LogService::operator=(const LogService&) = default;

}  // namespace logservice
}  // namespace tavorin
