#pragma once

namespace cb {
// Registers the missions' components and records (objectives, levels, the mission controller and
// objective handler, the mission intros and the follow camera and camera stops they steer) and
// ObjectiveTypes, once.
void registerMissionTypes();
}  // namespace cb
