#pragma once

namespace cb {
// Registers the scripted cameras, the mission intros, their camera-stop records and the appearance
// screens.
void registerFlowTypes();
}  // namespace cb
