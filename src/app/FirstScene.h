#pragma once
#include <string>

#include "platform/engine/Engine.h"

namespace cb {

// The scene a run starts with when the command line names none: the consent screen, which goes
// straight on to the menu ("init") once the player has answered it.
inline constexpr const char* kFirstScene = "Consent";

// Loads the first scene now: `scene` is a build index, a scene name, the path of a scene file, or empty
// for kFirstScene (build index 0 when the build list has no such scene). False, with the reason
// logged, when it cannot load.
bool loadFirstScene(Engine& engine, const std::string& scene);

}  // namespace cb
