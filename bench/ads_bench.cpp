// What the simulated ad networks add to a frame: the banner on screen and the worker's clock moved on,
// beside the same frame without them; and a rewarded video's round (load, show, reward, close) as the
// game hears it, events through the engine's post.
#include <benchmark/benchmark.h>

#include "platform/ads/AdSdkTypes.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/backend/Presentation.h"
#include "platform/engine/Binding.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"

namespace {

// Each benchmark calls this before building its engine. The benchmark library may enter a function
// several times while it settles the iteration count, so these registrations get repeated within
// one process.
void setUp() {
    cb::Log::setEcho(false);
    cb::registerEngineTypes();
    cb::registerRenderTypes();
    cb::registerUiTypes();
    cb::registerAdSdkTypes();
}

void BM_FrameWithoutAds(benchmark::State& state) {
    setUp();
    cb::Engine engine;
    cb::installNullPresentation(engine);
    // The baseline: the same 1/60 s step as the banner case, so the difference between the two is
    // the cost of the ads.
    for (auto _ : state) engine.frame(1.0 / 60);
}
BENCHMARK(BM_FrameWithoutAds);

void BM_FrameWithTheBanner(benchmark::State& state) {
    setUp();
    cb::Engine engine;
    cb::installNullPresentation(engine);
    cb::AdSimulation s;
    s.loadSeconds = 0;
    engine.addSubsystem(std::make_unique<cb::SimulatedAds>(s));
    auto banner =
        cb::AdServices::of(engine)->sdk().createBanner("unit", cb::AdSize::Banner, cb::AdPosition::Bottom);
    banner->loadAd(cb::AdRequest{});
    banner->show();
    // Untimed frames that let the load and show requests take effect before measuring.
    engine.runFrames(2);
    for (auto _ : state) engine.frame(1.0 / 60);
}
BENCHMARK(BM_FrameWithTheBanner);

// Keeps one video cycling: a finished load shows it, and a close counts the round and requests the
// next load.
struct Rounds : cb::Component {
    std::shared_ptr<cb::RewardBasedVideoAd> video;
    long long closed = 0;
    void loaded(cb::RewardBasedVideoAd*, const cb::AdEventArgs&) { video->show(); }
    void done(cb::RewardBasedVideoAd*, const cb::AdEventArgs&) {
        ++closed;
        video->loadAd(cb::AdRequest{}, "unit");
    }
};

void BM_RewardedVideoRound(benchmark::State& state) {
    setUp();
    cb::Engine engine;
    cb::installNullPresentation(engine);
    cb::AdSimulation s;
    s.loadSeconds = 0;
    // One frame's length, which keeps playback from dominating the round.
    s.videoSeconds = 1.0f / 60;
    engine.addSubsystem(std::make_unique<cb::SimulatedAds>(s));
    auto* rounds = engine.createObject("Rounds")->addComponent<Rounds>();
    rounds->video = cb::AdServices::of(engine)->sdk().rewardBasedVideo();
    // Both handlers are attached before the first load, so its event can't be missed.
    rounds->video->onAdLoaded.subscribe(*rounds, &Rounds::loaded);
    rounds->video->onAdClosed.subscribe(*rounds, &Rounds::done);
    rounds->video->loadAd(cb::AdRequest{}, "unit");
    for (auto _ : state) {
        // Runs from one close to the next: with 4 closed, frames go on until 5. There is no frame
        // limit, so every load must end in a close.
        const long long before = rounds->closed;
        while (rounds->closed == before) engine.frame(1.0 / 60);
    }
}
BENCHMARK(BM_RewardedVideoRound)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
