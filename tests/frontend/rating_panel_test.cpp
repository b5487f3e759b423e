// The five-star panel in the gameplay scene: a low rating goes on as "later", four or five stars as
// "rated", two seconds after the choice.
#include "GameFixture.h"
#include "core/StoreKeys.h"
#include "frontend/StarRateUs.h"

using namespace cb;

namespace cbtest {
namespace {

// The gameplay scene's rating panel, with its stars, thanks and later button.
StarRateUs* addStars(Engine& e, Object* panel, bool mainMenu) {
    // The component sits on the very panel it closes, and the stars are its children, so lit()
    // finds them by path. mainMenu selects whether a choice is reported to the gameplay manager or
    // merely thanked for.
    auto* rate = panel->addComponent<StarRateUs>();
    rate->RateUsPanal = panel;
    rate->IsMainManu = mainMenu;
    for (int i = 0; i < 5; ++i)
        rate->Stars[static_cast<std::size_t>(i)] = e.createObject("Star" + std::to_string(i), panel);
    rate->text = e.createObject("Thanks", panel)->addComponent<Text>();
    rate->Laterbtn = e.createObject("Later", panel);
    return rate;
}

// open() loads a new scene on every call, so a StarRateUs reference from an earlier call must not
// be used after the next one.
class RatingPanel : public GameTest {
  protected:
    // Mission 2 played and its rating panel opened, as the manager opens it while play runs.
    StarRateUs& open() {
        // The order matters: the mission index is set before the load that reads it, the stars are
        // added once the panel exists, and the frame lets the scene start before play begins.
        GlobalScripts::CurrLevelIndex = 2;
        loadGameplay();
        addStars(engine(), find("UICanvas/RateUsPanel"), false);
        engine().frame(1.0 / 60);
        manager().StartGame();
        manager().OnSuccessRate();
        return *find("UICanvas/RateUsPanel")->getComponent<StarRateUs>();
    }
    // Counts the stars that are on, without saying which ones they are.
    int lit() {
        int n = 0;
        for (int i = 0; i < 5; ++i) n += active("UICanvas/RateUsPanel/Star" + std::to_string(i));
        return n;
    }
};

TEST_F(RatingPanel, OpeningItShowsNoStarsNoThanksAndTheLaterButton) {
    open();
    EXPECT_TRUE(active("UICanvas/RateUsPanel"));
    EXPECT_EQ(lit(), 0);
    EXPECT_FALSE(active("UICanvas/RateUsPanel/Thanks"));
    EXPECT_TRUE(active("UICanvas/RateUsPanel/Later"));
}

TEST_F(RatingPanel, AChoiceThanksAndTwoSecondsLaterTakesTheRatedOrTheLaterPath) {
    struct Case {
        int stars;
        int lit;
        const char* thanks;
        int rated, rateSeen;
    };
    // Four is the lowest rating on the rated path. Stars are lit up to the number given, held
    // within 0 to 5: -3 lights none and takes the later path, 9 lights five and counts as rated.
    const Case cases[] = {{1, 1, " Thank You ", 0, 1},
                          {3, 3, " Thank You ", 0, 1},
                          {4, 4, " Thank You for Feed Back  ", 1, 0},
                          {5, 5, " Thank You for Feed Back  ", 1, 0},
                          // outside 1..5: what can light does, nothing is read past the fifth star
                          {0, 0, " Thank You ", 0, 1},
                          {-3, 0, " Thank You ", 0, 1},
                          {9, 5, " Thank You for Feed Back  ", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stars) + " stars");
        // Rated and RateSeen are counters that would carry over from the previous case.
        store().deleteAll();
        StarRateUs& rate = open();
        rate.GivenStar(c.stars);
        EXPECT_EQ(lit(), c.lit);
        EXPECT_TRUE(active("UICanvas/RateUsPanel/Thanks"));
        EXPECT_EQ(rate.text->text, c.thanks);
        EXPECT_FALSE(active("UICanvas/RateUsPanel/Later"));
        // 1.9 and then 0.2 seconds bracket the two second wait: nothing may have moved at 1.9, and
        // everything must have at 2.1.
        seconds(1.9);
        EXPECT_TRUE(active("UICanvas/RateUsPanel"));
        EXPECT_FALSE(active("UICanvas/SuccessPanel"));
        seconds(0.2);
        EXPECT_FALSE(active("UICanvas/RateUsPanel"));
        EXPECT_TRUE(active("UICanvas/SuccessPanel"));
        EXPECT_EQ(store().getInt(StoreKeys::Rated), c.rated);
        EXPECT_EQ(store().getInt(StoreKeys::RateSeen), c.rateSeen);
        // Mission 2 was played, so both paths must end in the same success and save mission 3.
        EXPECT_EQ(store().getInt(StoreKeys::CurrentMission), 3);
    }
}

TEST_F(RatingPanel, ASecondTapInTheTwoSecondsReportsNothingMore) {
    StarRateUs& rate = open();
    // The first choice decides. Two stars take the later path, and the five that follow must add
    // neither a rating nor a second success.
    rate.GivenStar(2);
    rate.GivenStar(5);  // changed their mind, or a double tap
    // Long enough for a second wait started by the second tap to run out as well.
    seconds(3);
    EXPECT_EQ(store().getInt(StoreKeys::RateSeen), 1);
    EXPECT_EQ(store().getInt(StoreKeys::Rated), 0);
    // One success: the mission index moved on once.
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 3);
    EXPECT_EQ(store().getInt(StoreKeys::CurrentMission), 3);
}

TEST_F(RatingPanel, LaterClosesAtOnceAndReopeningStartsAfresh) {
    StarRateUs& rate = open();
    // The later button has no two second wait, so the outcome is checked without moving time on.
    rate.ClosePanal();
    EXPECT_FALSE(active("UICanvas/RateUsPanel"));
    EXPECT_TRUE(active("UICanvas/SuccessPanel"));
    EXPECT_EQ(store().getInt(StoreKeys::RateSeen), 1);

    dialogs().Dia_Rate();
    rate.GivenStar(4);
    // The panel is hidden while the wait is still running and four stars are lit, so reopening it
    // has to reset the stars, the thanks and the later button.
    rate.object().setActive(false);
    dialogs().Dia_Rate();
    EXPECT_EQ(lit(), 0);
    EXPECT_FALSE(active("UICanvas/RateUsPanel/Thanks"));
    EXPECT_TRUE(active("UICanvas/RateUsPanel/Later"));
}

TEST_F(RatingPanel, TheMainMenusPanelOnlyThanksAndClosesAndTouchesNoStore) {
    loadScene(
        [](Engine& e) {
            // The scene holds a panel but no gameplay manager, so the choice must be handled
            // without one; the closing check for errors covers that.
            Object* panel = e.createObject("RateUsPanal");
            addStars(e, panel, true);
        },
        "init");
    engine().frame(1.0 / 60);
    store().setInt(StoreKeys::RateSeen, 1);
    auto* rate = find("RateUsPanal")->getComponent<StarRateUs>();
    // Comparing the number of queued writes also catches a write that stores the value already
    // there. It is taken after the setup's own setInt so that one is not counted.
    const std::uint64_t writes = store().queued();
    rate->GivenStar(5);
    EXPECT_EQ(rate->text->text, " Thank You for Feed Back  ");
    EXPECT_TRUE(active("RateUsPanal/Thanks"));
    seconds(2.1);
    EXPECT_FALSE(active("RateUsPanal"));
    EXPECT_EQ(store().queued(), writes);
    EXPECT_EQ(store().getInt(StoreKeys::Rated), 0);
    EXPECT_EQ(countLevel(LogLevel::Error), 0);
}

}  // namespace
}  // namespace cbtest
