// The ad manager while the SDK's worker answers on its own time: every reward lands in the store on
// the main thread, 100 coins each. Run under the thread sanitizer too: a store write from the worker
// is a data race it reports.
#include <chrono>
#include <thread>

#include "AdsGameFixture.h"
#include "core/StoreKeys.h"

using namespace cb;

namespace {

class FreeRunningAds : public cbtest::AdsGameTest {
  protected:
    AdSimulation settings() const override {
        AdSimulation s;
        s.lockStep = false;
        s.loadSeconds = 0;
        s.videoSeconds = 1.0f / 60;
        return s;
    }
};

}  // namespace

TEST_F(FreeRunningAds, EveryRewardAddsItsCoinsOnTheMainThread) {
    loadMenu(R"("rewardedAdID": "sim-rewarded-1000001")");
    // Frames as fast as they go, the worker at its own pace; the deadline is only a backstop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto frame = [&] {
        engine().frame(1.0 / 60);
        std::this_thread::yield();
        return std::chrono::steady_clock::now() < deadline;
    };
    int shows = 0;
    while (shows < 100 && frame()) {
        if (adsManager().rewardAd->isLoaded() && ads().showing() == AdShowing::None) {
            adsManager().ShowRewardedAd();
            ++shows;
        }
    }
    ASSERT_EQ(shows, 100);
    while (logCount("reward video has closed") < shows && frame()) {
    }
    EXPECT_EQ(logCount("reward video has closed"), shows);
    EXPECT_EQ(logCount("You have been Rewarded with 10coins"), shows);
    EXPECT_EQ(store().getInt(StoreKeys::Coins), 100 * shows);
}
