#include "app/ScenarioAds.h"

#include "app/Scenario.h"
#include "platform/ads/SimulatedAds.h"

namespace cb::scenario {

void addAdsSteps() {
    // What --ads does on the command line, from this step on: requests made later get these answers.
    addStep("ads", [](Args& a) -> Step {
        const std::string mode = a.word("fill, nofill or offline");
        AdFill fill{};
        if (!parseAdFill(mode, &fill)) a.fail("expected fill, nofill or offline, got " + mode);
        a.end();
        return [=](Context& c) {
            SimulatedAds* ads = SimulatedAds::of(c.engine);
            if (!ads) return Outcome::broken("the engine has no simulated ad networks");
            ads->settings().fill = fill;
            return Outcome::pass();
        };
    });
}

}  // namespace cb::scenario
