#pragma once
#include "platform/engine/Engine.h"

namespace cb {

// The scene a run starts with when the command line names none: the consent screen, which goes
// straight on to the menu ("init") once the player has answered it.
inline constexpr const char* kFirstScene = "Consent";

// The build index of kFirstScene, or 0 (the menu) when the build list has no such scene.
int firstSceneIndex(const Engine& engine);

}  // namespace cb
