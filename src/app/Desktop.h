#pragma once
#include "app/Options.h"
#include "platform/engine/Engine.h"

namespace cb {
// Puts drawing, UI input and sound on the engine: a window when the run is not headless and a display
// is there, otherwise the null devices (a window that cannot open is reported and play goes on
// headless).
void installPresentation(Engine& engine, const Options& options);

// Runs the game in a window until it quits; returns the exit status, or -1 when no window can be
// opened (no display), in which case the caller runs headless.
int runDesktop(Engine& engine, const Options& options);
}  // namespace cb
