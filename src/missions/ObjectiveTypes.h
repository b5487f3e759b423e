#pragma once
#include <cstdint>

namespace cb {

// Secure and Rescue complete on a progress report; Kill when enough AI characters have died.
enum class ObjectiveTypes : std::int32_t { Secure = 0, Kill = 1, Rescue = 2 };

}  // namespace cb
