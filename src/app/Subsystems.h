#pragma once
#include "app/Options.h"
#include "platform/engine/Engine.h"

namespace cb {
// Puts the engine's parts (physics, drawing, sound) on a new engine, headless or for the desktop.
void installSubsystems(Engine& engine, const Options& options);
}  // namespace cb
