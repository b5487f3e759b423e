#pragma once

namespace cb::scenario {
// Steps that drive the player through the real input path and check where things got to: move, look,
// axis and expect near (docs/scenarios.md).
void addInputSteps();
}  // namespace cb::scenario
