/*
 * Tests a gameplay scene from loading to the start of play: mission order, the chosen character,
 * intros, and the handler's object lists and fades. A test puts its inputs in GlobalScripts, the
 * store or a GameplaySetup before loadGameplay, which reorders the missions and picks the
 * character while building the scene. The first engine frame then runs the controller's start,
 * which shows the intro and applies the first objective's lists, and InitObjeiveMech begins play.
 * Log counts run from the last markLog, so tests that count inside a loop call it on each pass.
 */
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "core/StoreKeys.h"
#include "platform/engine/SceneWriter.h"

using namespace cb;

namespace cbtest {
namespace {

using MissionSpine = GameTest;

std::vector<std::string> names(const std::vector<Level>& levels) {
    std::vector<std::string> out;
    for (const Level& l : levels) out.push_back(l.Name);
    return out;
}

std::string objectName(const Ref<Object>& o) {
    return o ? o->name() : "none";
}

TEST_F(MissionSpine, PlayOrderMapsPlayNumbersToAuthoredMissionsInEveryList) {
    GameplaySetup setup;
    setup.missions = 3;
    // Entry i names the authored mission played as number i, so {2, 0, 1} plays C, then A, then B.
    setup.order = {2, 0, 1};
    setup.author = [](Engine&, ObjectiveHandler& h) {
        h.AllObjectives = {plainMission("A"), plainMission("B"), plainMission("C")};
    };
    loadGameplay(setup);

    EXPECT_EQ(names(handler().AllObjectives), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(names(handler().AllObjectivesTemp), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(logCount("i: 0 and order: 2"), 1);
    EXPECT_EQ(logCount("i: 1 and order: 0"), 1);
    EXPECT_EQ(logCount("i: 2 and order: 1"), 1);

    MissionController& mc = controller();
    EXPECT_EQ(mc.Levels, (std::vector<std::string>{"Statement 2", "Statement 0", "Statement 1"}));
    EXPECT_EQ(objectName(mc.IntroLevels[0]), "Intro2");
    EXPECT_EQ(objectName(mc.IntroLevels[2]), "Intro1");
    EXPECT_EQ(objectName(mc.EnemyinLevels[1]), "Enemies0");
    EXPECT_EQ(logCount("enemy lenth3"), 3);
    EXPECT_EQ(logCount("orders levels2"), 1);

    // Play number 0 is authored mission 2: its intro comes on when the scene starts.
    engine().frame(1.0 / 60);
    EXPECT_TRUE(active("Intro2"));
    EXPECT_FALSE(active("Intro0"));
}

// Repeated entries share one mission; an entry outside the missions, or one missing, is reported and
// leaves that mission in its authored place.
TEST_F(MissionSpine, OrderEntriesThatRepeatOrFallOutsideTheMissions) {
    struct Case {
        std::vector<std::int32_t> order;
        std::vector<std::string> played;
        bool reported;
    };
    // In the second case play number 0 gets C, play number 1 keeps B because 7 names no mission,
    // and play number 2 keeps C because the order has no third entry. Those two faults are why at
    // least two errors are expected, while a plain repeat logs none.
    const Case cases[] = {{{1, 1, 0}, {"B", "B", "A"}, false}, {{2, 7}, {"C", "B", "C"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.order));
        markLog();
        GameplaySetup setup;
        setup.missions = 3;
        setup.order = c.order;
        setup.author = [](Engine&, ObjectiveHandler& h) {
            h.AllObjectives = {plainMission("A"), plainMission("B"), plainMission("C")};
        };
        loadGameplay(setup);
        EXPECT_EQ(names(handler().AllObjectives), c.played);
        if (c.reported) {
            EXPECT_GE(countLevel(LogLevel::Error), 2);
        } else {
            EXPECT_EQ(countLevel(LogLevel::Error), 0);
        }
    }
}

// An order that names a mission twice leaves another out of every played list; the scene written from
// the live objects still gives each list whole, in the order it was authored.
TEST_F(MissionSpine, AnOrderThatRepeatsAMissionIsWrittenWithEveryMissionAsAuthored) {
    GameplaySetup setup;
    setup.missions = 3;
    setup.order = {1, 1, 0};
    setup.author = [](Engine&, ObjectiveHandler& h) {
        h.AllObjectives = {plainMission("A"), plainMission("B"), plainMission("C")};
    };
    loadGameplay(setup);
    // Stops here unless the live list really repeats mission 1 and lacks mission 2; otherwise the
    // checks on the written scene would prove nothing.
    ASSERT_EQ(controller().Levels, (std::vector<std::string>{"Statement 1", "Statement 1", "Statement 0"}));

    // Holds components by type name, a later one replacing an earlier one of the same type. That
    // suits the lookups below as long as the scene has a single MissionController and a single
    // ObjectiveHandler.
    std::map<std::string, nlohmann::json> written;
    // A std::function, because the lambda has to call itself for the children. The empty array
    // given as default lets objects without components or children pass through the loops.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
        for (const auto& c : o.value("components", nlohmann::json::array())) written[c["type"]] = c;
        for (const auto& child : o.value("children", nlohmann::json::array())) walk(child);
    };
    const nlohmann::json scene = nlohmann::json::parse(writeScene(engine()).text);
    for (const auto& o : scene["objects"]) walk(o);
    const nlohmann::json& mc = written["MissionController"];
    EXPECT_EQ(mc["Levels"], nlohmann::json({"Statement 0", "Statement 1", "Statement 2"}));
    ASSERT_EQ(mc["IntroLevels"].size(), 3u);
    for (int m = 0; m < 3; ++m)
        EXPECT_EQ(mc["IntroLevels"][m], "#Intro" + std::to_string(m)) << "the writer's id is the name";
    std::vector<std::string> missions;
    for (const auto& level : written["ObjectiveHandler"]["AllObjectives"]) missions.push_back(level["Name"]);
    EXPECT_EQ(missions, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_FALSE(written["ObjectiveHandler"].contains("AllObjectivesTemp")) << "made at creation";
}

// Looks 0 and 3 give model 0, 4 to 6 give model 1, 7 gives 2 and 8 gives 3. Looks outside that
// range, here 9, -1 and 100, leave CurrPlayer as it was.
TEST_F(MissionSpine, SelectedLookChoosesTheCharacterModel) {
    struct Case {
        int look, before, expected;
    };
    // For looks 0 to 8 the earlier value differs from the expected one, so a load that ignored the
    // look would fail. For the others the two are equal, which checks that the value is kept.
    const Case cases[] = {{0, 3, 0}, {3, 2, 0}, {4, 0, 1}, {5, 0, 1},  {6, 3, 1},
                          {7, 0, 2}, {8, 0, 3}, {9, 2, 2}, {-1, 1, 1}, {100, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("look " + std::to_string(c.look));
        store().setInt(StoreKeys::SelectedTexture, c.look);
        GlobalScripts::CurrPlayer = c.before;
        loadGameplay();
        EXPECT_EQ(GlobalScripts::CurrPlayer, c.expected);
        const std::string chosen = "Player" + std::to_string(c.expected);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(active("Player" + std::to_string(i)), i == c.expected) << i;
        }
        EXPECT_EQ(objectName(controller().Player), chosen);
        EXPECT_EQ(objectName(manager().player), chosen);
        EXPECT_EQ(objectName(handler().Player), chosen);
        EXPECT_EQ(objectName(find("MiniMap")->getComponent<Minimap>()->target), chosen);
    }
}

// Nothing is stored here, and CurrPlayer still goes from 2 to 0, unlike a stored look that is out
// of range, which would leave the 2 in place.
TEST_F(MissionSpine, AnAbsentLookIsLookZero) {
    GlobalScripts::CurrPlayer = 2;
    loadGameplay();
    EXPECT_EQ(GlobalScripts::CurrPlayer, 0);
}

TEST_F(MissionSpine, AMissionIndexOutsideZeroToFourPlaysMissionZeroWithOneWarning) {
    struct Case {
        int index, plays, warnings;
    };
    // 4 is the last index accepted and 5 the first past the end. A bad index is also written back
    // as 0, so later readers of CurrLevelIndex see the mission really played.
    const Case cases[] = {{-1, 0, 1}, {5, 0, 1}, {99, 0, 1}, {0, 0, 0}, {3, 3, 0}, {4, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        GlobalScripts::CurrLevelIndex = c.index;
        markLog();
        loadGameplay();
        engine().frame(1.0 / 60);
        EXPECT_EQ(GlobalScripts::CurrLevelIndex, c.plays);
        EXPECT_EQ(handler().currentLevel, c.plays);
        EXPECT_EQ(countLevel(LogLevel::Warning), c.warnings);
        EXPECT_EQ(countLevel(LogLevel::Error), 0);
        EXPECT_TRUE(active("Intro" + std::to_string(c.plays)));
    }
}

TEST_F(MissionSpine, StartShowsTheMissionIntroAndUnfreezesTime) {
    GlobalScripts::CurrLevelIndex = 3;
    loadGameplay();
    // Intro2 is switched on by hand to show that starting mission 3 hides the intro before it.
    // Time is stopped as well, and the start must still run and set the scale back to 1.
    find("Intro2")->setActive(true);
    engine().clock().setTimeScale(0);
    engine().frame(1.0 / 60);
    EXPECT_FALSE(active("Intro2"));
    EXPECT_TRUE(active("Intro3"));
    EXPECT_EQ(engine().clock().timeScale(), 1.0f);

    GlobalScripts::CurrLevelIndex = 0;
    loadGameplay();
    // Mission 0 must not wrap round and treat the last intro as the one before it, so Intro4 stays
    // on.
    find("Intro4")->setActive(true);
    engine().frame(1.0 / 60);
    EXPECT_TRUE(active("Intro0"));
    EXPECT_TRUE(active("Intro4"));  // no earlier intro for mission 0
}

TEST_F(MissionSpine, SelectLevelSwitchesTheMissionsEnemiesOn) {
    GlobalScripts::CurrLevelIndex = 2;
    loadGameplay();
    markLog();
    controller().selectlevel();
    EXPECT_TRUE(active("Enemies2"));
    EXPECT_FALSE(active("Enemies1"));
    EXPECT_EQ(logCount("Enemies2"), 1);
}

TEST_F(MissionSpine, MissionTextIsNiceWorkTwiceAsOftenAsGoodWork) {
    loadGameplay();
    int good = 0, nice = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string text = controller().GetMissionText(i % 7);
        good += text == "Good Work !";
        nice += text == "Nice Work!";
    }
    EXPECT_EQ(good + nice, 3000);
    // A ratio from 1.7 to 2.3 over 3000 texts allows about 1889 to 2091 of the more frequent one,
    // around the expected 2000.
    EXPECT_NEAR(static_cast<double>(nice) / good, 2.0, 0.3);
}

// Objective 0 of mission 0 with filled lists, for the list tests.
struct Lists {
    Ref<Object> enableA, enableB, disableC, disableD, doomed;
};

// The author function keeps a reference to lists and fills it during loadGameplay, so the caller's
// Lists must outlive the load. The use argument becomes the flag that decides whether the
// objective's lists are applied at all.
GameplaySetup listSpec(Lists& lists, bool use) {
    GameplaySetup setup;
    setup.author = [&lists, use](Engine& e, ObjectiveHandler& h) {
        for (int m = 0; m < 5; ++m) h.AllObjectives.push_back(plainMission("M" + std::to_string(m)));
        auto make = [&](const char* name, bool active) {
            Object* o = e.createObject(name);
            o->setActive(active);
            return Ref<Object>(o);
        };
        lists.enableA = make("EnableA", false);
        lists.enableB = make("EnableB", false);
        lists.disableC = make("DisableC", true);
        lists.disableD = make("DisableD", true);
        lists.doomed = make("Doomed", false);
        Objective& first = h.AllObjectives[0].All[0];
        first.Use = use;
        // The empty and the doomed entry sit between two good ones, so code that stopped at the
        // first bad entry would leave EnableB off, and likewise DisableD on.
        first.AsociatedObjectsToEnable = {lists.enableA, Ref<Object>(), lists.doomed, lists.enableB};
        first.AsociatedObjectsToDisable = {lists.disableC, Ref<Object>(), lists.doomed, lists.disableD};
    };
    return setup;
}

TEST_F(MissionSpine, PreObjectiveAppliesObjectiveZerosListsSkippingEmptyAndDestroyedEntries) {
    Lists lists;
    loadGameplay(listSpec(lists, true));
    // Destroyed after the load has filled the lists and before the first frame applies them, so
    // both hold a dead reference at that point.
    engine().destroyImmediate(lists.doomed.get());
    handler().Progress = 2;
    engine().frame(1.0 / 60);  // the controller's start introduces the mission

    EXPECT_EQ(handler().Progress, 0);
    // Introducing the mission applies the lists but does not begin play; Started is set later, by
    // InitObjeiveMech.
    EXPECT_FALSE(handler().Started);
    EXPECT_TRUE(active("EnableA"));
    EXPECT_TRUE(active("EnableB"));
    EXPECT_FALSE(active("DisableC"));
    EXPECT_FALSE(active("DisableD"));
    EXPECT_EQ(countLevel(LogLevel::Error), 0);

    // Applying the lists once more at the start of play changes nothing.
    handler().InitObjeiveMech();
    EXPECT_TRUE(active("EnableA"));
    EXPECT_FALSE(active("DisableC"));
}

TEST_F(MissionSpine, WithoutUseBothListsAreLeftAlone) {
    Lists lists;
    loadGameplay(listSpec(lists, false));
    engine().frame(1.0 / 60);
    handler().InitObjeiveMech();
    EXPECT_FALSE(active("EnableA"));
    EXPECT_FALSE(active("EnableB"));
    EXPECT_TRUE(active("DisableC"));
    EXPECT_TRUE(active("DisableD"));
    EXPECT_FALSE(active("Doomed"));
}

TEST_F(MissionSpine, SwitchPlayerPositionMovesALivePlayerOnly) {
    loadGameplay();
    Object* player = handler().Player.get();
    ASSERT_TRUE(player);
    const Quat turned = Quat::euler(0, 90, 0);
    player->setRotation(turned);
    Object* spot = engine().createObject("Spot");
    Object* parent = engine().createObject("Parent");
    parent->setPosition({10, 0, 0});
    spot->setParent(parent, false);
    // The spot's world position is (10, 0, 0) + (1, 2, 3) = (11, 2, 3), so copying the local
    // position would fail the check below.
    spot->setLocalPosition({1, 2, 3});
    spot->setRotation(Quat::euler(0, 10, 0));

    handler().SwitchPlayerPosition(spot);
    EXPECT_EQ(player->position(), (Vec3{11, 2, 3}));
    EXPECT_LT(angleBetween(player->rotation(), turned), 0.01f);

    engine().destroy(player);
    engine().frame(1.0 / 60);
    handler().SwitchPlayerPosition(parent);  // the player is gone: nothing happens
    EXPECT_FALSE(handler().Player);
}

TEST_F(MissionSpine, CharacterMotorSwitchesWeaponOnlyOnTheGroundAndToAnotherSlot) {
    struct Case {
        int current;
        bool grounded;
        int slot;
        bool switched;
    };
    // The first case is the one that switches; the second asks for the slot already held, and the
    // last two are in the air. A refusal must leave both the weapon and isChangingWeapon alone.
    const Case cases[] = {
        {2, true, 0, true}, {0, true, 0, false}, {2, false, 0, false}, {0, false, 3, false}};
    for (const Case& c : cases) {
        CharacterMotor motor;
        motor.currentWeapon = c.current;
        motor.isGrounded = c.grounded;
        EXPECT_EQ(motor.switchWeapon(c.slot), c.switched);
        EXPECT_EQ(motor.currentWeapon, c.switched ? c.slot : c.current);
        EXPECT_EQ(motor.isChangingWeapon, c.switched);
    }
}

TEST_F(MissionSpine, HealthRegeneratesUpToItsMaximumInGameTime) {
    loadGameplay();
    auto* health = find("Player0")->getComponent<CharacterHealth>();
    health->health = 100;
    health->maxHealth = 110;
    // At 6 per second, one second takes 100 to 106. The next adds nothing because the time scale
    // is 0, and three more would reach 124 but stop at the maximum of 110.
    health->regeneration = 6;
    seconds(1);
    EXPECT_NEAR(health->health, 106, 0.05);
    engine().clock().setTimeScale(0);
    seconds(1);
    EXPECT_NEAR(health->health, 106, 0.05);
    engine().clock().setTimeScale(1);
    seconds(3);
    EXPECT_FLOAT_EQ(health->health, 110);
}

TEST_F(MissionSpine, TheMinimapStaysOverItsTarget) {
    loadGameplay();
    Object* map = find("MiniMap");
    map->setPosition({0, 50, 0});
    find("Player0")->setPosition({4, 1, -2});
    engine().frame(1.0 / 60);
    EXPECT_EQ(map->position(), (Vec3{4, 50, -2}));
}

// Given position 0, rfind can match only at the very start of the line, so this tests the prefix
// without searching the rest.
int linesStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

TEST_F(MissionSpine, FadeStepsRunOnlyOnceTheFirstObjectiveIsSetUp) {
    loadGameplay();
    engine().frame(1.0 / 60);
    auto* image = engine().createObject("Fade")->addComponent<Image>();
    image->color = {0, 0, 0, 0};
    handler().toFade = image;
    handler().fading = true;
    handler().fadeIn = true;
    // The counts below all run on from this mark: one frame of play gives one "in: " line, then
    // two frames give two "out: " lines while the first count stays at 1.
    markLog();
    engine().runFrames(3);
    EXPECT_EQ(linesStartingWith(logTexts(), "in: "), 0);  // a fade asked for before the start of play waits
    EXPECT_FLOAT_EQ(image->color.a, 0);

    handler().InitObjeiveMech();
    engine().frame(1.0 / 60);
    EXPECT_EQ(linesStartingWith(logTexts(), "in: "), 1);
    EXPECT_EQ(linesStartingWith(logTexts(), "out: "), 0);
    handler().fadeIn = false;
    handler().fadeOut = true;
    engine().runFrames(2);
    EXPECT_EQ(linesStartingWith(logTexts(), "out: "), 2);
    EXPECT_EQ(linesStartingWith(logTexts(), "in: "), 1);
    // Clearing fading stops the steps even though fadeOut is still set, so the count stays at 2.
    handler().fading = false;
    engine().runFrames(2);
    EXPECT_EQ(linesStartingWith(logTexts(), "out: "), 2);
}

}  // namespace
}  // namespace cbtest
