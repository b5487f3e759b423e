// The ad manager over the simulated networks: one manager for the whole run, the banner from its
// start, a full-screen ad at every mission start with the second network when none is ready, and
// rewarded videos that add 100 coins on the main thread.
#include <thread>

#include "AdsGameFixture.h"
#include "core/StoreKeys.h"

using namespace cb;
using cbtest::AdsGameTest;

namespace {

class OfflineAds : public AdsGameTest {
  protected:
    AdSimulation settings() const override {
        AdSimulation s;
        s.fill = AdFill::Offline;
        return s;
    }
};

}  // namespace

TEST_F(AdsGameTest, TheManagerStartsTheBannerAndPreloadsBothAdKinds) {
    loadMenu();
    ASSERT_TRUE(MyAdsManager::instance);
    seconds(1.1);
    EXPECT_TRUE(ads().bannerVisible());
    ASSERT_TRUE(adsManager().fullScreenAd);
    EXPECT_TRUE(adsManager().fullScreenAd->isLoaded());
    EXPECT_EQ(adsManager().rewardAd, ads().sdk().rewardBasedVideo());
    EXPECT_TRUE(ads().videoNetwork().isInitialized());
    EXPECT_EQ(stats().bannersCreated, 1);
    EXPECT_EQ(stats().interstitialsCreated, 1);
}

TEST_F(AdsGameTest, ALaterManagerRemovesItselfAtCreationAndStartsNothing) {
    loadMenu();
    engine().frame(1.0 / 60);
    const Ref<MyAdsManager> first = MyAdsManager::instance;
    const AdStats before = stats();

    // The menu again (back from a mission): its manager finds the first one and goes at once.
    loadMenu();
    EXPECT_EQ(MyAdsManager::instance.get(), first.get());
    EXPECT_EQ(managers(), 1);
    seconds(2);
    EXPECT_EQ(stats().bannersCreated, before.bannersCreated) << "no second banner";
    EXPECT_EQ(stats().loadRequests, before.loadRequests) << "no second set of requests";
    EXPECT_EQ(ads().sdk().rewardBasedVideo()->onAdClosed.subscribers(), 1u);
    // Both host objects are kept across loads; the duplicate's stays behind empty.
    int hosts = 0;
    for (Object* o : engine().objects()) hosts += o->name() == "AdsManager";
    EXPECT_EQ(hosts, 2);

    loadGameplay();
    seconds(1);
    EXPECT_EQ(MyAdsManager::instance.get(), first.get());
    EXPECT_EQ(managers(), 1);
    EXPECT_TRUE(ads().bannerVisible()) << "the banner stays across scenes";
}

TEST_F(OfflineAds, TheFirstMissionStartShowsTheFallback) {
    loadMenu();
    seconds(2);
    markLog();
    loadGameplay();
    engine().frame(1.0 / 60);
    EXPECT_EQ(logCount("full screen ad not loaded"), 1);
    EXPECT_EQ(stats().videoAdRequests, 1);
    EXPECT_EQ(stats().interstitialsShown, 0);
    // The failed banner and interstitial loads change nothing the game does.
    EXPECT_FALSE(ads().bannerVisible());
    EXPECT_EQ(controller().missionstatement->text, "Statement 0");
}

TEST_F(AdsGameTest, AFilledMissionStartShowsTheInterstitialAndLoadsTheNextAtOnce) {
    loadMenu();
    seconds(1.1);
    const std::shared_ptr<InterstitialAd> shown = adsManager().fullScreenAd;
    markLog();
    loadGameplay();
    engine().frame(1.0 / 60);
    EXPECT_EQ(logCount("full screen ad not loaded"), 0);
    EXPECT_EQ(stats().interstitialsShown, 1);
    EXPECT_EQ(ads().showing(), AdShowing::Interstitial);
    EXPECT_NE(adsManager().fullScreenAd, shown);
    EXPECT_FALSE(adsManager().fullScreenAd->isLoaded());
    EXPECT_EQ(stats().interstitialsCreated, 2);
}

TEST_F(AdsGameTest, EveryFullScreenShowStartsTheNextLoadAtOnce) {
    loadMenu();
    engine().frame(1.0 / 60);
    // Shown or not (here: not loaded yet, so the fallback), each show asks for a new interstitial.
    for (int show = 1; show <= 3; ++show) {
        const std::shared_ptr<InterstitialAd> before = adsManager().fullScreenAd;
        const int requests = stats().loadRequests;
        adsManager().ShowFullScreenAd();
        EXPECT_NE(adsManager().fullScreenAd, before);
        EXPECT_EQ(stats().loadRequests, requests + 1);
        EXPECT_EQ(stats().interstitialsCreated, 1 + show);
    }
    EXPECT_EQ(stats().videoAdRequests, 3);
}

TEST_F(AdsGameTest, NextMissionAsksForTheFullScreenAdTwice) {
    loadMenu();
    seconds(1.1);
    loadGameplay();
    seconds(4);  // the mission start's interstitial closes by itself; the next one loads
    ASSERT_EQ(stats().interstitialsShown, 1);
    ASSERT_TRUE(adsManager().fullScreenAd->isLoaded());
    engine().frame(1.0 / 60);
    manager().StartGame();
    manager().OnSuccessAfter();
    seconds(5.1);
    const AdStats before = stats();
    markLog();

    manager().OnTapNext();  // once before the reload: the loaded interstitial
    EXPECT_EQ(stats().interstitialsShown, before.interstitialsShown + 1);
    EXPECT_EQ(logCount("full screen ad not loaded"), 0);
    engine().frame(1.0 / 60);  // the reload
    engine().frame(1.0 / 60);  // and the reloaded scene's start: the next one is still loading
    EXPECT_EQ(logCount("full screen ad not loaded"), 1);
    EXPECT_EQ(stats().videoAdRequests, before.videoAdRequests + 1);
    EXPECT_EQ(stats().interstitialsCreated, before.interstitialsCreated + 2);
    EXPECT_EQ(managers(), 1);
}

TEST_F(AdsGameTest, StraightIntoGameplayThereIsNoManagerAndNoAd) {
    loadGameplay();
    seconds(2);
    EXPECT_FALSE(MyAdsManager::instance);
    EXPECT_EQ(logCount("full screen ad not loaded"), 0);
    EXPECT_EQ(stats().loadRequests, 0);
    EXPECT_EQ(controller().missionstatement->text, "Statement 0");
    EXPECT_TRUE(active("Intro0"));
    EXPECT_EQ(countLevel(LogLevel::Error), 0);
}

TEST_F(AdsGameTest, WithoutARewardedAdIdTheVideoFailsOnceAndTheShowFallsBack) {
    loadMenu();
    seconds(5);
    EXPECT_EQ(logCount("failed to load rewarded video adNo ad unit id"), 1);
    EXPECT_EQ(logCount("rewarded video ad loaded successfully"), 0);
    adsManager().ShowRewardedAd();
    EXPECT_EQ(logCount("rewarded ad not loaded"), 1);
    EXPECT_EQ(stats().videoAdRequests, 1);
    EXPECT_EQ(ads().showing(), AdShowing::VideoAd);
    seconds(6);
    EXPECT_EQ(store().getInt(StoreKeys::Coins), 0);
    EXPECT_EQ(logCount("failed to load rewarded video adNo ad unit id"), 1);
}

TEST_F(AdsGameTest, TwoRewardsInARunRaiseTheCoinsBy200) {
    store().setInt(StoreKeys::Coins, 5);
    loadMenu(R"("rewardedAdID": "sim-rewarded-1000001")");
    seconds(1.1);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(adsManager().rewardAd->isLoaded());
        adsManager().ShowRewardedAd();
        seconds(6.2);  // the countdown, then the close and the reload
    }
    EXPECT_EQ(store().getInt(StoreKeys::Coins), 205);
    EXPECT_EQ(logCount("You have been Rewarded with 10coins"), 2);
    EXPECT_EQ(logCount("reward video has closed"), 2);
    EXPECT_EQ(logCount("rewarded video ad loaded successfully"), 3);
}

TEST_F(AdsGameTest, TheRewardIsGrantedOnTheMainThreadAtTheFrameAfterTheSdkTellsOfIt) {
    loadMenu(R"("rewardedAdID": "sim-rewarded-1000001")");
    seconds(1.1);
    adsManager().ShowRewardedAd();
    while (ads().showing() == AdShowing::RewardedVideo) engine().frame(1.0 / 60);
    // The worker has raised the reward; the store is still untouched until the main thread runs it.
    EXPECT_EQ(store().getInt(StoreKeys::Coins), 0);
    EXPECT_EQ(engine().pendingPosts(), 2u);
    engine().frame(1.0 / 60);
    EXPECT_EQ(store().getInt(StoreKeys::Coins), 100);
    EXPECT_EQ(logCount("reward video has closed"), 1);
}

TEST_F(AdsGameTest, TheCoinsStopAtTheLargestStoredNumber) {
    store().setInt(StoreKeys::Coins, 2147483600);
    loadMenu(R"("rewardedAdID": "sim-rewarded-1000001")");
    seconds(1.1);
    adsManager().ShowRewardedAd();
    seconds(6.2);
    EXPECT_EQ(store().getInt(StoreKeys::Coins), 2147483647);
}

TEST_F(AdsGameTest, TheSceneSetsTheIdentifiers) {
    // Empty units: nothing the ad SDK can fill, and no game id to start the second network with.
    loadMenu(R"("bannerID": "", "fullScreenAdID": "", "gameId": "", "rewardedAdID": "")");
    seconds(3);
    EXPECT_FALSE(ads().bannerVisible());
    EXPECT_FALSE(adsManager().fullScreenAd->isLoaded());
    EXPECT_FALSE(ads().videoNetwork().isInitialized());

    MyAdsManager defaults;
    EXPECT_EQ(defaults.gameId.size(), 7u);
    EXPECT_TRUE(defaults.testMode);
    EXPECT_TRUE(defaults.rewardedAdID.empty());
}

TEST_F(AdsGameTest, ASecondBannerRequestReplacesTheFirstOnScreen) {
    loadMenu();
    seconds(1.1);
    adsManager().RequestBanner();
    seconds(1.1);
    EXPECT_TRUE(ads().bannerVisible());
    adsManager().HideBanner();
    EXPECT_FALSE(ads().bannerVisible()) << "the replaced banner must not stay on screen out of reach";
}
