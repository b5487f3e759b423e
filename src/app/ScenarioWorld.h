#pragma once

namespace cb::scenario {
// Steps about where things are in the world: `expect near`.
void addWorldSteps();
}  // namespace cb::scenario
