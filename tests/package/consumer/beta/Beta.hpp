#pragma once

namespace beta {
struct IShout {};
struct IWhisper {};
class Shout {};
}  // namespace beta
