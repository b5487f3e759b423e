#pragma once
#include "app/Options.h"
#include "platform/engine/Engine.h"

namespace cb {
// Lets the autoplay bot play headless from the first scene; prints each mission's simulated and wall
// seconds. 0 when the mission asked for is won (its success dialog opens), 1 when the bot gives up (with
// its report on standard error), 2 when a scene is refused.
int runAutoplay(Engine& engine, const Options& options);
}  // namespace cb
