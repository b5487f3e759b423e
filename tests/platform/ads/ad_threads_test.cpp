// The SDK's worker answering on its own time while frames run: every event reaches its subscriber on
// the main thread, in the order raised, and none reaches a subscriber that is gone. Run these under
// the thread sanitizer too.
#include <chrono>
#include <thread>

#include "AdsFixture.h"

using namespace cb;
using cbtest::AdsTest;

namespace {

// Watches a rewarded video, shows it once loaded and loads it again once closed, as fast as it can.
struct Cycler : cb::Component {
    std::shared_ptr<RewardBasedVideoAd> video;
    // One letter per event: l(oaded), r(ewarded), c(losed); shared, so it can be read once the cycler is
    // gone.
    std::shared_ptr<std::string> heard = std::make_shared<std::string>();
    int offMainThread = 0;
    std::thread::id main = std::this_thread::get_id();

    void start() {
        video->onAdLoaded.subscribe(*this, &Cycler::loaded);
        video->onAdRewarded.subscribe(*this, &Cycler::rewarded);
        video->onAdClosed.subscribe(*this, &Cycler::closed);
        video->loadAd(AdRequest{}, "unit");
    }
    void loaded(RewardBasedVideoAd*, const AdEventArgs&) {
        hear('l');
        video->show();
    }
    void rewarded(RewardBasedVideoAd*, const Reward&) { hear('r'); }
    void closed(RewardBasedVideoAd*, const AdEventArgs&) {
        hear('c');
        video->loadAd(AdRequest{}, "unit");
    }
    void hear(char c) {
        *heard += c;
        offMainThread += std::this_thread::get_id() != main;
    }
};

// Frames as fast as they go, until `done` or a generous deadline: the worker keeps its own pace.
template <class F>
void runUntil(cb::Engine& engine, F done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        engine.frame(1.0 / 60);
        std::this_thread::yield();
    }
}

AdSimulation freeRunning() {
    AdSimulation s;
    s.lockStep = false;
    s.loadSeconds = 0;
    s.videoSeconds = 1.0f / 60;
    return s;
}

}  // namespace

TEST_F(AdsTest, TheWorkerRaisesEventsWhileFramesRun) {
    install(freeRunning());
    auto* cycler = engine.createObject("Cycler")->addComponent<Cycler>();
    cycler->video = ads->sdk().rewardBasedVideo();
    cycler->start();
    runUntil(engine, [&] { return cycler->heard->size() >= 600; });

    ASSERT_GE(cycler->heard->size(), 600u);
    EXPECT_EQ(cycler->offMainThread, 0);
    // Each round in order: loaded, then the reward and the close of the video shown.
    const std::string& h = *cycler->heard;
    for (std::size_t i = 0; i + 3 <= h.size(); i += 3) ASSERT_EQ(h.substr(i, 3), "lrc") << "at event " << i;
    EXPECT_GE(ads->stats().rewardedVideosCompleted, 200);
}

TEST_F(AdsTest, ASubscriberDestroyedWhileTheWorkerRaisesHearsNothingMore) {
    install(freeRunning());
    auto* cycler = engine.createObject("Cycler")->addComponent<Cycler>();
    cycler->video = ads->sdk().rewardBasedVideo();
    cycler->start();
    runUntil(engine, [&] { return cycler->heard->size() >= 30; });
    ASSERT_GE(cycler->heard->size(), 30u);
    // Gone in the middle of its rounds, with answers on their way; a watcher that stays hears them.
    auto* listener = engine.createObject("Listener")->addComponent<cbtest::RewardWatcher>();
    listener->subscribeTo(*cycler->video);
    auto video = cycler->video;
    const std::shared_ptr<std::string> heard = cycler->heard;
    engine.destroy(&cycler->object());
    frames(1);
    const std::string heardWhenGone = *heard;
    runUntil(engine, [&] { return ads->showing() == AdShowing::None && ads->worker().pending() == 0; });
    video->loadAd(AdRequest{}, "unit");
    runUntil(engine, [&] { return !listener->heard.empty() && listener->heard.back() == "loaded"; });
    EXPECT_EQ(listener->heard.back(), "loaded");
    EXPECT_EQ(*heard, heardWhenGone);
}
