#pragma once
// A scene's settings for the simulated ad networks (fill, latency, how long ads stay up), applied
// when the component is created and again by Apply. They stand until something changes them: a later
// scene's settings, or the scenario console's ads step.
#include <cstdint>
#include <string>

#include "platform/ads/AdSimulation.h"
#include "platform/engine/Engine.h"

namespace cb {

class SimulatedAdSettings : public Component {
  public:
    AdFill fill = AdFill::Fill;
    float fillRate = 1;
    float loadSeconds = 1;
    float interstitialSeconds = 3;
    float videoSeconds = 5;
    double rewardAmount = 10;
    std::string rewardType = "coins";
    std::int32_t seed = 1;

    static void describe(Type<SimulatedAdSettings>& t);
    void onCreate() override { Apply(); }
    void Apply();
};

}  // namespace cb
