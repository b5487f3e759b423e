#pragma once

namespace cb::scenario {
// Steps that ask the loaded scene's navigation mesh whether one place can be walked to from another:
// expect path and expect no-path (docs/scenarios.md).
void addNavigationSteps();
}  // namespace cb::scenario
