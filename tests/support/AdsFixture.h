#pragma once
// An engine with the null presentation and the simulated ad networks, and a component that records
// the rewarded video's events as they reach it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PresentationFixture.h"
#include "platform/ads/AdSdkTypes.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/backend/Presentation.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"

namespace cbtest {

struct RewardWatcher : cb::Component {
    // Every event heard by any watcher, gone ones included.
    static inline int everHeard = 0;
    std::vector<std::string> heard;
    std::vector<std::thread::id> threads;

    void subscribeTo(cb::RewardBasedVideoAd& video) {
        video.onAdLoaded.subscribe(*this, &RewardWatcher::loaded);
        video.onAdFailedToLoad.subscribe(*this, &RewardWatcher::failed);
        video.onAdRewarded.subscribe(*this, &RewardWatcher::rewarded);
        video.onAdClosed.subscribe(*this, &RewardWatcher::closed);
    }
    void loaded(cb::RewardBasedVideoAd*, const cb::AdEventArgs&) { hear("loaded"); }
    void failed(cb::RewardBasedVideoAd*, const cb::AdFailedToLoadEventArgs& a) {
        hear("failed " + a.message);
    }
    void rewarded(cb::RewardBasedVideoAd*, const cb::Reward& r) {
        hear("rewarded " + std::to_string(static_cast<int>(r.amount)) + " " + r.type);
    }
    void closed(cb::RewardBasedVideoAd*, const cb::AdEventArgs&) { hear("closed"); }
    void hear(const std::string& what) {
        ++everHeard;
        heard.push_back(what);
        threads.push_back(std::this_thread::get_id());
    }
};

class AdsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        presentationSetUp();
        cb::registerAdSdkTypes();
        cb::installNullPresentation(engine);
    }

    // Puts the simulated networks on the engine; frames are 1/60 s.
    cb::SimulatedAds& install(cb::AdSimulation settings = {}) {
        auto owned = std::make_unique<cb::SimulatedAds>(settings);
        ads = owned.get();
        engine.addSubsystem(std::move(owned));
        return *ads;
    }
    RewardWatcher& watcher() {
        if (!watcher_) {
            watcher_ = engine.createObject("Watcher")->addComponent<RewardWatcher>();
            watcher_->subscribeTo(*ads->sdk().rewardBasedVideo());
        }
        return *watcher_.get();
    }
    void frames(int n) { engine.runFrames(n); }
    bool active(const std::string& path) {
        cb::Object* o = engine.findIncludingInactive(path);
        return o && o->activeInHierarchy();
    }
    // A finger on the middle of the object's rectangle, through the UI's hit test.
    bool tap(const std::string& path) {
        cb::Object* o = engine.findIncludingInactive(path);
        cb::UiRect r;
        if (!o || !cb::uiScreenRect(*o, &r)) return false;
        return cb::UiSystem::of(engine)->tap(r.centerX(), r.centerY()) != nullptr;
    }

    cb::Engine engine;
    cb::SimulatedAds* ads = nullptr;

  private:
    cb::Ref<RewardWatcher> watcher_;
};

}  // namespace cbtest
