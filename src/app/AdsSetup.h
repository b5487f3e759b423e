#pragma once
#include "app/Options.h"
#include "platform/engine/Engine.h"

namespace cb {
// Puts the simulated ad networks on the engine, answering as --ads says. Install after the
// presentation: in a window an interstitial waits for the player to close it, headless it closes by
// itself.
void installAds(Engine& engine, const Options& options);
}  // namespace cb
