#pragma once

namespace cb::scenario {
// The ad networks' steps (docs/scenarios.md): "ads fill|nofill|offline".
void addAdsSteps();
}  // namespace cb::scenario
