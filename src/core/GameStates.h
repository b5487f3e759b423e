#pragma once
#include <cstdint>

namespace cb {

// The gameplay manager's state; characters and soldiers stand still while it is Paused.
enum class GameStates : std::int32_t { None = 0, Start = 1, Paused = 2 };

}  // namespace cb
