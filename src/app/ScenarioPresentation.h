#pragma once

namespace cb::scenario {
// The presentation's steps: expect sound / no-sound, expect text, expect fill, and a tap that goes
// through the UI hit test (docs/scenarios.md).
void addPresentationSteps();
}  // namespace cb::scenario
