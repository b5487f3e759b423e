#pragma once

namespace cb {
// Registers the missions' components and records (objectives, levels, the mission controller and
// objective handler, the mission intros) and ObjectiveTypes, once.
void registerMissionTypes();
}  // namespace cb
