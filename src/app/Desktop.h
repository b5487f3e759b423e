#pragma once
#include "app/Options.h"
#include "platform/engine/Engine.h"

namespace cb {
// Runs the game in a window until it quits; returns the exit status, or -1 when no window can be
// opened (no display), in which case the caller runs headless.
int runDesktop(Engine& engine, const Options& options);
}  // namespace cb
