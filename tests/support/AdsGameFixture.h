#pragma once
// The game's tests with the simulated ad networks on the engine and a menu scene that carries the ad
// manager, as the shipped main menu does.
#include <string>

#include "GameFixture.h"
#include "ads/AdsTypes.h"
#include "ads/MyAdsManager.h"
#include "platform/ads/AdSdkTypes.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/engine/SceneFile.h"

namespace cbtest {

class AdsGameTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        cb::registerAdSdkTypes();
        cb::registerAdsTypes();
        auto owned = std::make_unique<cb::SimulatedAds>(settings());
        ads_ = owned.get();
        engine().addSubsystem(std::move(owned));
    }
    // What the networks start with; tests change it before SetUp runs by overriding.
    virtual cb::AdSimulation settings() const { return {}; }

    cb::SimulatedAds& ads() { return *ads_; }
    const cb::AdStats& stats() const { return ads_->stats(); }

    // A menu with an ad manager; `fields` adds to the manager's JSON ("\"rewardedAdID\": \"unit\"").
    void loadMenu(const std::string& fields = "") {
        const std::string text =
            R"({"objects": [{"name": "AdsManager", "components": [{"type": "MyAdsManager")" +
            (fields.empty() ? "" : ", " + fields) + "}]}]}";
        ASSERT_TRUE(engine().loadSceneNow(cb::sceneFromText("menu", text, "menu.json")))
            << engine().sceneLoadError();
    }
    cb::MyAdsManager& adsManager() { return *cb::MyAdsManager::instance.get(); }
    int managers() { return static_cast<int>(engine().findObjectsOfType<cb::MyAdsManager>(true).size()); }

  private:
    cb::SimulatedAds* ads_ = nullptr;
};

}  // namespace cbtest
