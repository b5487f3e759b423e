// The simulated ad SDK and second video network as the game sees them: answers after the latency,
// events on the main thread a frame later, one full-screen ad at a time, drawn on the ad screen.
#include <thread>

#include "AdsFixture.h"
#include "platform/ui/Text.h"

using namespace cb;
using cbtest::AdsTest;
using cbtest::RewardWatcher;

namespace {

// One way a load can be answered. The fill and rate go into the simulation and the ad unit into
// the load call. The name becomes the end of the test's name, so it has to be unique and made of
// letters, digits or underscores.
struct LoadCase {
    const char* name;
    AdFill fill;
    float fillRate;
    const char* adUnit;
    const char* heard;  // what the rewarded video's subscriber hears
};

// Joins the ads fixture to the table of cases, so each case runs in a fresh fixture and no answer
// or setting carries over.
class LoadAnswers : public AdsTest, public ::testing::WithParamInterface<LoadCase> {};

}  // namespace

TEST_P(LoadAnswers, TheRewardedVideoHearsTheAnswerAfterTheLatency) {
    const LoadCase& c = GetParam();
    AdSimulation s;
    s.fill = c.fill;
    s.fillRate = c.fillRate;
    s.loadSeconds = 0.5f;
    install(s);
    auto video = ads->sdk().rewardBasedVideo();
    watcher();
    video->loadAd(AdRequest{}, c.adUnit);

    frames(30);  // 0.5 s: answered on the worker, not yet handed over
    EXPECT_TRUE(watcher().heard.empty());
    // The answer raised on the worker waits for the main thread to collect it, so it takes frame
    // 31 to hear what was due after 30.
    frames(1);
    EXPECT_EQ(watcher().heard, (std::vector<std::string>{c.heard}));
    EXPECT_EQ(watcher().threads.front(), std::this_thread::get_id());
    // The expected state comes from the expected event: "loaded" gives true, and a text starting
    // with "failed" gives false.
    EXPECT_EQ(video->isLoaded(), std::string(c.heard) == "loaded");
    // Another two seconds, four times the latency, leaves room for a second attempt to show itself
    // if there were one.
    frames(120);
    EXPECT_EQ(watcher().heard.size(), 1u) << "a failed load is not tried again";
}

// Two pairs matter here. A fill rate of 0 has to sound exactly like NoFill, and a missing ad unit
// has to be reported ahead of being offline, which the last case fixes by setting both.
INSTANTIATE_TEST_SUITE_P(
    Fill, LoadAnswers,
    ::testing::Values(LoadCase{"Filled", AdFill::Fill, 1, "unit", "loaded"},
                      LoadCase{"NoFill", AdFill::NoFill, 1, "unit", "failed No fill"},
                      LoadCase{"Offline", AdFill::Offline, 1, "unit", "failed Network error"},
                      LoadCase{"FillRateZero", AdFill::Fill, 0, "unit", "failed No fill"},
                      LoadCase{"NoAdUnit", AdFill::Fill, 1, "", "failed No ad unit id"},
                      LoadCase{"NoAdUnitOffline", AdFill::Offline, 1, "", "failed No ad unit id"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first request would be due at frame 30 and the second, made at frame 15, at frame 45. The
// run goes on to frame 75, so both times have passed and a first answer that still counted would
// appear as a second entry.
TEST_F(AdsTest, OnlyTheAnswerToTheLatestRequestCounts) {
    AdSimulation s;
    s.loadSeconds = 0.5f;
    install(s);
    auto video = ads->sdk().rewardBasedVideo();
    watcher();
    video->loadAd(AdRequest{}, "unit");
    frames(15);
    ads->settings().fill = AdFill::Offline;
    video->loadAd(AdRequest{}, "unit");
    frames(60);
    EXPECT_EQ(watcher().heard, (std::vector<std::string>{"failed Network error"}));
    EXPECT_FALSE(video->isLoaded());
}

// The seed alone has to decide the draws: two simulations built separately from seed 7 must fill
// and refuse at the same places.
TEST_F(AdsTest, FillRateDrawsRepeatFromTheSeed) {
    auto pattern = [](int seed) {
        AdSimulation s;
        s.fillRate = 0.5f;
        s.seed = seed;
        // A local simulation that hides the fixture's member of the same name. Each call builds a
        // new one, so the draws start again from the seed.
        SimulatedAds ads(s);
        std::string out;
        // An empty answer is written as x and one with text as a dot, which turns 40 draws into a
        // string that can be compared whole.
        for (int i = 0; i < 40; ++i) out += ads.answer("unit").empty() ? 'x' : '.';
        return out;
    };
    const std::string a = pattern(7);
    EXPECT_EQ(a, pattern(7));
    // At a rate of one half, 40 draws should hold both outcomes. Without these two checks a
    // simulation that gave the same answer every time would also pass the comparison.
    EXPECT_NE(a.find('x'), std::string::npos);
    EXPECT_NE(a.find('.'), std::string::npos);
}

TEST_F(AdsTest, AnInterstitialTakesTheScreenUntilItsTimeIsUpOrItIsClosed) {
    AdSimulation s;
    s.loadSeconds = 0.5f;
    s.interstitialSeconds = 1;
    install(s);
    auto ad = ads->sdk().createInterstitial("unit");
    ad->loadAd(AdRequest{});
    ad->show();  // not loaded yet: nothing happens
    EXPECT_EQ(ads->showing(), AdShowing::None);
    // Thirty frames are enough here, not 31, because isLoaded is asked directly instead of waiting
    // for an event to be handed over.
    frames(30);
    ASSERT_TRUE(ad->isLoaded());
    ad->show();
    EXPECT_EQ(ads->showing(), AdShowing::Interstitial);
    EXPECT_FALSE(ad->isLoaded()) << "a show takes the loaded ad";
    EXPECT_TRUE(active("/Ads/FullScreen"));
    EXPECT_EQ(ads->stats().interstitialsShown, 1);
    // With one second to run, the ad must still be up after 59 frames and gone after the 60th.
    frames(59);
    EXPECT_EQ(ads->showing(), AdShowing::Interstitial);
    frames(1);
    EXPECT_EQ(ads->showing(), AdShowing::None);
    EXPECT_FALSE(active("/Ads/FullScreen"));

    // Waiting for its close button, as in a window.
    ads->settings().interstitialSeconds = 0;
    // The first show used up the loaded ad, so a new load is needed before it can be shown again.
    ad->loadAd(AdRequest{});
    frames(30);
    ad->show();
    // Ten seconds, far beyond the one second used above, to prove that a time of 0 means no time
    // limit.
    frames(600);
    EXPECT_EQ(ads->showing(), AdShowing::Interstitial);
    EXPECT_TRUE(tap("/Ads/FullScreen/CloseButton"));
    EXPECT_EQ(ads->showing(), AdShowing::None);
    // The screen component keeps its own count and state beside those of the simulation. Both have
    // to agree: two shows, and nothing showing now.
    auto* screen = engine.findIncludingInactive("/Ads")->getComponent<AdScreen>();
    EXPECT_EQ(screen->interstitialsShown, 2);
    EXPECT_EQ(screen->showing, AdShowing::None);
}

TEST_F(AdsTest, AFullScreenAdCatchesEveryTapMeantForTheGame) {
    install();
    auto ad = ads->sdk().createInterstitial("unit");
    ad->loadAd(AdRequest{});
    frames(60);
    ad->show();
    // Wherever the finger lands, the ad's backdrop stops it; only its close button takes a tap.
    EXPECT_EQ(UiSystem::of(engine)->tap(640, 360), nullptr);
    // The first tap is at the centre of the 1280 by 720 screen and this one near a corner. A null
    // result means that no control took the tap.
    EXPECT_EQ(UiSystem::of(engine)->tap(10, 10), nullptr);
}

TEST_F(AdsTest, ARewardedVideoWatchedToTheEndRewardsThenCloses) {
    AdSimulation s;
    s.loadSeconds = 0;
    s.videoSeconds = 2;
    s.rewardAmount = 25;
    s.rewardType = "gems";
    install(s);
    auto video = ads->sdk().rewardBasedVideo();
    watcher();
    video->loadAd(AdRequest{}, "unit");
    // One frame for the worker to answer and one to hand the event over, even with no latency.
    frames(2);
    ASSERT_EQ(watcher().heard, (std::vector<std::string>{"loaded"}));
    video->show();
    EXPECT_EQ(ads->showing(), AdShowing::RewardedVideo);
    auto* detail = engine.findIncludingInactive("/Ads/FullScreen/Detail")->getComponent<Text>();
    EXPECT_EQ(detail->text, "Reward in 2 s");
    // After 61 frames 59/60 of a second is left, which the label rounds up to 1. The 59 frames
    // that follow complete the 120 of a two second video.
    frames(61);
    EXPECT_EQ(detail->text, "Reward in 1 s");
    frames(59);
    EXPECT_EQ(ads->showing(), AdShowing::None);
    EXPECT_EQ(watcher().heard.size(), 1u) << "the SDK tells from its thread: heard a frame later";
    frames(1);
    // The order matters as much as the content: the reward comes before the close, so a game that
    // resumes on close already has it.
    EXPECT_EQ(watcher().heard, (std::vector<std::string>{"loaded", "rewarded 25 gems", "closed"}));
    EXPECT_EQ(ads->stats().rewardedVideosCompleted, 1);
    EXPECT_FALSE(video->isLoaded());
    for (std::thread::id t : watcher().threads) EXPECT_EQ(t, std::this_thread::get_id());
}

TEST_F(AdsTest, ARewardedVideoClosedEarlyRewardsNothing) {
    AdSimulation s;
    s.loadSeconds = 0;
    install(s);
    auto video = ads->sdk().rewardBasedVideo();
    watcher();
    video->loadAd(AdRequest{}, "unit");
    frames(2);
    video->show();
    // Half a second in, which must be less than the default video length, or the video would
    // finish and reward before the close button is tapped.
    frames(30);
    EXPECT_TRUE(tap("/Ads/FullScreen/CloseButton"));
    frames(2);
    EXPECT_EQ(watcher().heard, (std::vector<std::string>{"loaded", "closed"}));
    EXPECT_EQ(ads->stats().rewardedVideosCompleted, 0);
}

// The refused video still counts as a request, so the counters read one requested, none shown and
// one refused.
TEST_F(AdsTest, OneFullScreenAdAtATime) {
    AdSimulation s;
    s.loadSeconds = 0;
    install(s);
    ads->videoNetwork().initialize("1234567", true);
    auto ad = ads->sdk().createInterstitial("unit");
    ad->loadAd(AdRequest{});
    frames(1);
    ad->show();
    ads->videoNetwork().show();
    EXPECT_EQ(ads->showing(), AdShowing::Interstitial);
    EXPECT_EQ(ads->stats().videoAdRequests, 1);
    EXPECT_EQ(ads->stats().videoAdsShown, 0);
    EXPECT_EQ(ads->stats().showsRefused, 1);
}

TEST_F(AdsTest, TheBannerIsDrawnOnceLoadedAndShownAndGoesWhenDestroyed) {
    AdSimulation s;
    s.loadSeconds = 0.5f;
    install(s);
    auto banner = ads->sdk().createBanner("unit", AdSize::Banner, AdPosition::Bottom);
    banner->loadAd(AdRequest{});
    // Shown before it has loaded: the wish to be visible is remembered and takes effect in the
    // frame in which the load completes.
    banner->show();
    frames(29);
    EXPECT_FALSE(active("/Ads/Banner")) << "nothing to draw before the banner has loaded";
    frames(1);
    EXPECT_TRUE(active("/Ads/Banner"));
    UiRect r;
    ASSERT_TRUE(uiScreenRect(*engine.findIncludingInactive("/Ads/Banner"), &r));
    // Screen coordinates start at the bottom left with y going up, so a bottom banner has its
    // lower edge at 0. A centre of 640 is the middle of a screen 1280 wide.
    EXPECT_FLOAT_EQ(r.y0, 0);
    EXPECT_FLOAT_EQ(r.width(), 320);
    EXPECT_FLOAT_EQ(r.height(), 50);
    EXPECT_FLOAT_EQ(r.centerX(), 640);
    banner->hide();
    EXPECT_FALSE(active("/Ads/Banner"));
    banner->show();
    EXPECT_TRUE(active("/Ads/Banner"));
    banner->destroy();
    // A destroyed banner ignores a later show, so a caller holding on to the handle cannot bring
    // it back.
    banner->show();
    EXPECT_FALSE(active("/Ads/Banner"));
    EXPECT_FALSE(ads->bannerVisible());
}

TEST_F(AdsTest, ABannerTheGameLetGoOfStaysOnScreen) {
    install();
    {
        // The handle lives only in this block. What keeps the banner on screen afterwards is held
        // elsewhere, so dropping the handle is not the same as calling destroy.
        auto banner = ads->sdk().createBanner("unit", AdSize::Banner, AdPosition::Top);
        banner->loadAd(AdRequest{});
        banner->show();
    }
    frames(61);
    EXPECT_TRUE(ads->bannerVisible());
    UiRect r;
    ASSERT_TRUE(uiScreenRect(*engine.findIncludingInactive("/Ads/Banner"), &r));
    EXPECT_FLOAT_EQ(r.y1, 720);
}

TEST_F(AdsTest, OfflineTheBannerNeverShowsAndTheVideoNetworkNeverStarts) {
    AdSimulation s;
    s.fill = AdFill::Offline;
    install(s);
    auto banner = ads->sdk().createBanner("unit", AdSize::Banner, AdPosition::Bottom);
    banner->loadAd(AdRequest{});
    banner->show();
    ads->videoNetwork().initialize("1234567", true);
    frames(300);
    EXPECT_FALSE(ads->bannerVisible());
    EXPECT_FALSE(ads->videoNetwork().isInitialized());
    ads->videoNetwork().show();
    EXPECT_EQ(ads->showing(), AdShowing::None);
    // The show is counted as a request even though the network never started.
    EXPECT_EQ(ads->stats().videoAdRequests, 1);
}

TEST_F(AdsTest, TheVideoNetworkShowsItsDefaultAdOnceStarted) {
    AdSimulation s;
    s.loadSeconds = 0.5f;
    s.videoSeconds = 1;
    install(s);
    VideoAdNetwork& network = ads->videoNetwork();
    network.initialize("1234567", false);
    frames(29);
    network.show();
    EXPECT_EQ(ads->showing(), AdShowing::None) << "not started yet";
    frames(1);
    ASSERT_TRUE(network.isInitialized());
    network.show();
    EXPECT_EQ(ads->showing(), AdShowing::VideoAd);
    EXPECT_EQ(engine.findIncludingInactive("/Ads/FullScreen/Title")->getComponent<Text>()->text, "Video ad");
    // The network's ad runs for videoSeconds too: one second, or 60 frames.
    frames(60);
    EXPECT_EQ(ads->showing(), AdShowing::None);
    // Both calls to show count as requests, the early one included, but just the second put an ad
    // on screen.
    EXPECT_EQ(ads->stats().videoAdRequests, 2);
    EXPECT_EQ(ads->stats().videoAdsShown, 1);
}

TEST_F(AdsTest, WithoutAGameIdTheVideoNetworkNeverStarts) {
    install();
    ads->videoNetwork().initialize("", true);
    ads->videoNetwork().initialize("1234567", true);  // it starts once per run: the first call counts
    frames(300);
    EXPECT_FALSE(ads->videoNetwork().isInitialized());
}

TEST_F(AdsTest, EventsForASubscriberThatIsGoneAreDropped) {
    AdSimulation s;
    s.loadSeconds = 0.5f;
    install(s);
    auto video = ads->sdk().rewardBasedVideo();
    RewardWatcher& stays = watcher();
    auto* goes = engine.createObject("Goes")->addComponent<RewardWatcher>();
    goes->subscribeTo(*video);
    video->loadAd(AdRequest{}, "unit");
    // Destroyed after the request and before its answer is due, so the event is raised while this
    // subscriber is already on its way out.
    engine.destroy(&goes->object());
    // The destroyed watcher can no longer be read, so a static count over all watchers stands in
    // for its list. It is reset here because it outlives a single test, and 1 at the end means
    // that just the surviving watcher heard.
    RewardWatcher::everHeard = 0;
    frames(60);
    EXPECT_EQ(stays.heard, (std::vector<std::string>{"loaded"}));
    EXPECT_EQ(RewardWatcher::everHeard, 1);
    EXPECT_EQ(engine.pendingPosts(), 0u);
}

TEST_F(AdsTest, TheScreenOutlivesSceneLoads) {
    install();
    auto banner = ads->sdk().createBanner("unit", AdSize::Banner, AdPosition::Bottom);
    banner->loadAd(AdRequest{});
    banner->show();
    frames(61);
    SceneSource next;
    next.name = "next";
    // Preparing hands back a builder that fills the new scene. The scene has no ad objects of its
    // own, so the banner found afterwards must be the one from before the load.
    next.prepare = [](Engine&, std::string*) {
        return SceneSource::Builder([](Engine& e) { e.createObject("Thing"); });
    };
    ASSERT_TRUE(engine.loadSceneNow(next));
    frames(1);
    EXPECT_TRUE(active("/Ads/Banner"));
}
