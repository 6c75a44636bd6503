#pragma once

namespace alpha {
struct IEcho {};
struct ILog {};
class Echo {};
}  // namespace alpha
