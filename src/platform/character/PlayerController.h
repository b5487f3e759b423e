#pragma once
// The character pack's player controller: marks the character the player steers.
#include "platform/engine/Engine.h"

namespace cb {

class PlayerController : public Component {};

}  // namespace cb
