#pragma once

namespace cb::scenario {
// The autoplay step: the bot plays from whatever is on screen until a mission's success dialog opens
// (docs/scenarios.md).
void addAutoplaySteps();
}  // namespace cb::scenario
