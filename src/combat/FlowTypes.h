#pragma once

namespace cb {
// Registers the scripted cameras, the mission intros and their camera-stop records.
void registerFlowTypes();
}  // namespace cb
