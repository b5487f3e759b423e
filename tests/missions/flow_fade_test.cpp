/*
 * Tests the change from one objective to the next behind a fading image. A callback given to
 * loadFlow builds the missions, startObjectives puts the first objective in force, and a report
 * through Progressed or EnemyKilled completes it. Progress goes up at the report, while the swap
 * of objects, the AI distances, the carrying state and the player's move wait for the frame that
 * finds the image opaque. Tests therefore step frames by hand to look inside the fade, or call
 * finishFade to get past it before they check the result.
 */
#include <array>
#include <sstream>

#include "FlowFixture.h"

using namespace cb;

namespace cbtest {
namespace {

using FlowFade = FlowTest;
using T = ObjectiveTypes;

// Returns the distances in the order that the expected arrays below use, so {25, 10, 10, 4, 20}
// means a FriendHurtDistance of 10 and a MaxStandDistance of 20. The object must carry an
// AIController.
std::array<float, 5> distancesOf(const Object* o) {
    const auto* ai = o->getComponent<AIController>();
    return {ai->SightDistance, ai->NoticeDistance, ai->FriendHurtDistance, ai->MinStandDistance,
            ai->MaxStandDistance};
}

// Only the middle objective has an object to spawn, so its Instanced tells whether the change to
// objective 1 has run. The third objective keeps the middle one from being the last, since
// completing the last one starts no fade.
void threeSecures(Engine& e, ObjectiveHandler& h) {
    Level m = plainMission("M0", 0);
    m.All.push_back(objective(T::Secure));
    m.All.push_back(objective(T::Secure, {spawned(e, "Next")}));
    m.All.push_back(objective(T::Secure));
    h.AllObjectives.push_back(m);
}

// Steps through a whole fade. Each frame logs the opacity it finds and then moves it by the
// frame's 0.25, except in the frame that swaps the objectives.
TEST_F(FlowFade, AtAQuarterSecondPerFrameTheFadeTakesFiveFramesInAndFiveOut) {
    loadFlow(0, 5, threeSecures);
    startObjectives();
    handler().Progressed();
    markLog();
    // The four frames find 0, 0.25, 0.5 and 0.75 and leave the opacity at 1. The test for an
    // opaque image comes before the step, so the change needs a fifth frame.
    for (int i = 0; i < 4; ++i) engine().frame(0.25);
    EXPECT_FLOAT_EQ(fade().color.a, 1);
    EXPECT_FALSE(objectiveOf(0, 1).AsociatedObjects[0].Instanced) << "no change before the image is opaque";
    engine().frame(0.25);
    EXPECT_TRUE(objectiveOf(0, 1).AsociatedObjects[0].Instanced) << "the fifth frame runs the change";
    EXPECT_FLOAT_EQ(fade().color.a, 1) << "the opacity is not changed in that frame";
    EXPECT_TRUE(handler().fadeOut);
    // These frames bring the opacity from 1 down to 0 but leave the image object active. It takes
    // one more frame, which finds 0, to switch it off and clear the flags.
    for (int i = 0; i < 4; ++i) engine().frame(0.25);
    EXPECT_TRUE(active("/UICanvas/FadeImage"));
    engine().frame(0.25);
    EXPECT_FALSE(active("/UICanvas/FadeImage"));
    EXPECT_FALSE(handler().fading || handler().fadeIn || handler().fadeOut);
    // One line for each of the ten frames. The value 1 appears twice because the frame that runs
    // the change leaves the opacity as it is.
    const std::vector<std::string> expected = {"in: 0",  "in: 0.25",  "in: 0.5",  "in: 0.75",  "in: 1",
                                               "out: 1", "out: 0.75", "out: 0.5", "out: 0.25", "out: 0"};
    std::vector<std::string> got;
    // Other code logs during the change too, so only lines that begin with one of the fade's two
    // prefixes are compared.
    for (const std::string& line : logTexts()) {
        if (line.rfind("in: ", 0) == 0 || line.rfind("out: ", 0) == 0) got.push_back(line);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(fade().color.r, 0);
    EXPECT_EQ(fade().color.g, 0);
}

TEST_F(FlowFade, TheFadeStandsStillWhileTimeIsFrozen) {
    loadFlow(0, 5, threeSecures);
    startObjectives();
    handler().Progressed();
    engine().frame(0.25);
    engine().frame(0.25);
    ASSERT_FLOAT_EQ(fade().color.a, 0.5f);
    // The fade advances by scaled time. At 0.25 a frame a whole fade takes ten frames, so twenty
    // frames on unscaled time would have finished it.
    engine().clock().setTimeScale(0);
    for (int i = 0; i < 20; ++i) engine().frame(0.25);
    EXPECT_FLOAT_EQ(fade().color.a, 0.5f);
    EXPECT_TRUE(handler().fadeIn);
    engine().clock().setTimeScale(1);
    finishFade();
    EXPECT_EQ(handler().Progress, 1);
}

// A report before the objectives are set up is refused with a warning and leaves neither progress
// nor a fade request behind.
TEST_F(FlowFade, NoFadeRunsBeforeTheFirstObjectiveIsSetUp) {
    loadFlow(0, 5, threeSecures);
    markLog();
    handler().Progressed();
    EXPECT_EQ(
        logCount("ObjectiveHandler: progress report before mission 0 was set up; ignored", LogLevel::Warning),
        1);
    for (int i = 0; i < 8; ++i) engine().frame(0.25);
    EXPECT_FLOAT_EQ(fade().color.a, 0);
    // A report before the start of play asks for nothing that the start could then set off.
    startObjectives();
    // One frame is enough to show a leftover request, because a running fade would already have
    // raised the opacity to 0.25.
    engine().frame(0.25);
    EXPECT_FALSE(handler().fading);
    EXPECT_FLOAT_EQ(fade().color.a, 0);
    EXPECT_EQ(handler().Progress, 0);
}

// The opacity may overshoot at both ends, and the next fade goes on from that value instead of
// from 0. Steps of 0.3 reach 1.2, and steps of 0.25 then pass 0.95, 0.7, 0.45 and 0.2 to end near
// -0.05.
TEST_F(FlowFade, TheNextFadeStartsWhereTheLastOneEnded) {
    loadFlow(0, 5, threeSecures);
    startObjectives();
    handler().Progressed();
    while (handler().fadeIn) engine().frame(0.3);  // up to 1.2
    finishFade(0.25);                              // down past 0
    const float ended = fade().color.a;
    EXPECT_LT(ended, 0) << "not clamped";
    handler().Progressed();
    markLog();
    engine().frame(0.25);
    // The expected line is built from the measured opacity, since float rounding keeps it from
    // being exactly -0.05. This relies on the handler printing the number as a default stream
    // does.
    std::ostringstream first;
    first << "in: " << ended;
    EXPECT_EQ(logCount(first.str()), 1);
}

// Checks both halves of the change: what becomes of the objects of the objective being left, and
// what is created, shown and tuned for the one that follows.
TEST_F(FlowFade, TheChangeSwapsTheObjectsAndTunesTheNewCharacters) {
    loadFlow(1, 5, [](Engine& e, ObjectiveHandler& h) {
        h.AllObjectives.push_back(plainMission("M0"));
        Level m = plainMission("M1", 0);
        // In each pair, the object given false as its last argument is to outlive the objective:
        // Left as a spawned copy, PlacedLeft as an object already in the scene.
        m.All.push_back(objective(T::Kill, {spawned(e, "Gone"), spawned(e, "Left", true, false),
                                            placed(e, "PlacedGone"), placed(e, "PlacedLeft", false)}));
        m.All.push_back(objective(T::Kill, {spawned(e, "New", true, true, {3, 0, 4}),
                                            spawned(e, "Crate", false), placed(e, "Shown")}));
        m.All.push_back(objective(T::Secure));
        h.AllObjectives.push_back(m);
    });
    startObjectives();
    // Both are switched on by hand, so that PlacedGone being inactive later can only come from the
    // change.
    find("PlacedGone")->setActive(true);
    find("PlacedLeft")->setActive(true);
    // The objective counts its four associated objects, placed ones included, so four deaths
    // complete it.
    for (int i = 0; i < 4; ++i) handler().EnemyKilled();
    ASSERT_EQ(handler().Progress, 1);
    // The pointer is taken before the change, so the comparison afterwards shows that the same
    // copy survived and was not replaced by a new one.
    Object* left = objectiveOf(1, 0).AsociatedObjects[1].Instanced.get();
    finishFade();

    EXPECT_FALSE(objectiveOf(1, 0).AsociatedObjects[0].Instanced) << "DisableOnNext copy destroyed";
    EXPECT_TRUE(objectiveOf(1, 0).AsociatedObjects[1].Instanced.get() == left);
    EXPECT_FALSE(active("PlacedGone"));
    EXPECT_TRUE(active("PlacedLeft"));

    const Objective& next = objectiveOf(1, 1);
    Object* soldier = next.AsociatedObjects[0].Instanced.get();
    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(soldier->position(), (Vec3{3, 0, 4}));
    EXPECT_EQ(soldier->parent(), nullptr);
    EXPECT_EQ(distancesOf(soldier), (std::array<float, 5>{25, 10, 10, 4, 20}));
    EXPECT_TRUE(next.AsociatedObjects[1].Instanced);
    EXPECT_FALSE(active("CrateAnchor")) << "a copy without an AI controller does not show its anchor here";
    EXPECT_TRUE(active("Shown")) << "an associated object without a template is shown";
    // The count takes in the soldier, the crate and the placed object alike, whether or not they
    // have an AI controller.
    EXPECT_EQ(handler().Enemies, 3) << "the next Kill objective gets its own count";
}

TEST_F(FlowFade, ACopyAlreadyDestroyedIsSkippedWhenItsObjectiveIsLeft) {
    loadFlow(0, 5, [](Engine& e, ObjectiveHandler& h) {
        Level m = plainMission("M0", 0);
        m.All.push_back(objective(T::Kill, {spawned(e, "Dies"), spawned(e, "Other")}));
        m.All.push_back(objective(T::Secure));
        m.All.push_back(objective(T::Secure));
        h.AllObjectives.push_back(m);
    });
    startObjectives();
    // Leaves the objective with an empty reference among its copies. The change must step over it,
    // still destroy the other copy and log no error.
    engine().destroy(objectiveOf(0, 0).AsociatedObjects[0].Instanced.get());
    engine().frame(1.0 / 60);
    ASSERT_FALSE(objectiveOf(0, 0).AsociatedObjects[0].Instanced);
    handler().EnemyKilled();
    handler().EnemyKilled();
    finishFade();
    EXPECT_FALSE(objectiveOf(0, 0).AsociatedObjects[1].Instanced);
    EXPECT_EQ(countLevel(LogLevel::Error), 0);
}

// For mission 4 the AI distances of objective 1 depend on a character's index in the list, while
// mission 3 gives the same nine entries one common set.
TEST_F(FlowFade, MissionFoursSecondObjectiveGetsItsOwnTable) {
    using D = std::array<float, 5>;
    // The two common sets differ only in MaxStandDistance, which is 20 in general and 10 for
    // mission 4. In the table below only FriendHurtDistance and MaxStandDistance vary from row to
    // row.
    const D common = {25, 10, 10, 4, 20}, common4 = {25, 10, 10, 4, 10};
    const std::vector<D> table = {
        {25, 10, 10, 4, 30},
        {25, 10, 10, 4, 30},
        {25, 10, 25, 4, 30},
        {25, 10, 15, 4, 10},
        {25, 10, 20, 4, 10},
        {25, 10, 20, 4, 10},
        common4,
        common4,
        {25, 10, 20, 4, 10},
    };
    struct Case {
        int level;
        std::string entries;  // objective 1's associated objects: S a soldier, C a crate without AI
        std::vector<D> soldiers;
        const char* warning;  // when the table names entries without an AI character
    };
    // In the last case the list holds soldier, crate, soldier. Entry 1 has no AI and entries 3, 4,
    // 5 and 8 do not exist, so the warning names them. Entries 6 and 7 do not exist either but go
    // unnamed, as they take mission 4's common set.
    const Case cases[] = {
        {4, "SSSSSSSSS", table, nullptr},
        {3, "SSSSSSSSS", std::vector<D>(9, common), nullptr},
        // Fewer characters than the table names: those there are get tuned.
        {4,
         "SCS",
         {table[0], {}, table[2]},
         "mission 4 objective 1 tuning: no AI character at entries 1, 3, 4, 5, 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.level) + " " + c.entries);
        markLog();
        loadFlow(c.level, 5, [&c](Engine& e, ObjectiveHandler& h) {
            for (int m = 0; m < 5; ++m) h.AllObjectives.push_back(plainMission("M" + std::to_string(m)));
            // The position in the string becomes the index in objective 1's list, which is what
            // the tuning goes by.
            for (std::size_t i = 0; i < c.entries.size(); ++i) {
                const bool soldier = c.entries[i] == 'S';
                h.AllObjectives[static_cast<std::size_t>(c.level)].All[1].AsociatedObjects.push_back(
                    spawned(e, (soldier ? "S" : "Crate") + std::to_string(i), soldier));
            }
        });
        startObjectives();
        handler().Progressed();
        finishFade();
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            // The crate has no AIController to read. Its empty row in the expected values only
            // keeps the indexes in step.
            if (c.entries[i] != 'S') continue;
            EXPECT_EQ(distancesOf(objectiveOf(c.level, 1).AsociatedObjects[i].Instanced.get()), c.soldiers[i])
                << "entry " << i;
        }
        if (c.warning) {
            EXPECT_EQ(logCount(c.warning, LogLevel::Warning), 1);
        } else {
            for (const std::string& line : logTexts())
                EXPECT_EQ(line.find("objective 1 tuning"), std::string::npos) << line;
        }
    }
}

// Leaving a Secure objective starts carrying and puts the weapon away, with its index kept in w.
// Leaving the Rescue ends carrying and brings weapon 3 back.
TEST_F(FlowFade, CarryingRunsFromAfterSecureToAfterRescue) {
    loadFlow(0, 5, [](Engine&, ObjectiveHandler& h) {
        Level m = plainMission("M0", 0);
        for (T t : {T::Secure, T::Rescue, T::Kill, T::Secure}) m.All.push_back(objective(t));
        h.AllObjectives.push_back(m);
    });
    startObjectives();
    motor().currentWeapon = 3;
    handler().Progressed();
    finishFade();
    EXPECT_TRUE(carrying());
    EXPECT_EQ(motor().currentWeapon, 0);
    EXPECT_TRUE(motor().isChangingWeapon);
    EXPECT_EQ(handler().w, 3);

    // The flag is cleared by hand, so that finding it set again proves a second weapon change was
    // requested.
    motor().isChangingWeapon = false;
    handler().Progressed();
    finishFade();
    EXPECT_FALSE(carrying());
    EXPECT_EQ(motor().currentWeapon, 3);
    EXPECT_TRUE(motor().isChangingWeapon);

    motor().isChangingWeapon = false;
    handler().Progressed();
    finishFade();
    EXPECT_FALSE(carrying()) << "leaving a Kill objective leaves carrying alone";
    EXPECT_FALSE(motor().isChangingWeapon);
}

// Off the ground the weapon index is still stored in w, but the switch to weapon 0 is left out.
// Carrying does not depend on it.
TEST_F(FlowFade, APlayerInTheAirKeepsItsWeaponButStillCarries) {
    loadFlow(0, 5, threeSecures);
    startObjectives();
    motor().currentWeapon = 2;
    motor().isGrounded = false;
    handler().Progressed();
    finishFade();
    EXPECT_TRUE(carrying());
    EXPECT_EQ(motor().currentWeapon, 2);
    EXPECT_EQ(handler().w, 2);
}

TEST_F(FlowFade, TheNextObjectiveMovesThePlayerAndAppliesItsLists) {
    loadFlow(0, 5, [](Engine& e, ObjectiveHandler& h) {
        Level m = plainMission("M0", 0);
        m.All.push_back(objective(T::Kill));
        Objective next = objective(T::Secure);
        next.SwitchPlayer = true;
        Object* spot = e.createObject("Spot");
        spot->setPosition({7, 1, -2});
        next.PositionRef = spot;
        next.Use = true;
        Object* on = e.createObject("TurnsOn");
        on->setActive(false);
        Object* off = e.createObject("TurnsOff");
        Object* gone = e.createObject("Gone");
        // The list holds a live object, one that is destroyed before the change, and a null. The
        // last two must be skipped without harm to the first.
        next.AsociatedObjectsToEnable = {on, gone, nullptr};
        next.AsociatedObjectsToDisable = {off};
        m.All.push_back(next);
        Objective ignored = objective(T::Secure);
        ignored.AsociatedObjectsToDisable = {on};
        m.All.push_back(ignored);
        h.AllObjectives.push_back(m);
    });
    startObjectives();
    engine().destroy(find("Gone"));
    // This Kill objective has no associated objects to count, so the count is set by hand and a
    // single death completes it.
    handler().Enemies = 1;
    handler().EnemyKilled();
    finishFade();
    EXPECT_EQ(player().position(), (Vec3{7, 1, -2}));
    EXPECT_TRUE(active("TurnsOn"));
    EXPECT_FALSE(active("TurnsOff"));
    handler().Progressed();
    finishFade();
    EXPECT_TRUE(active("TurnsOn")) << "without Use the lists are ignored";
}

// With no image to wait for, the change runs in the first frame after the report instead of the
// fifth.
TEST_F(FlowFade, WithoutAFadeImageTheObjectiveStillChanges) {
    loadFlow(0, 5, threeSecures);
    startObjectives();
    handler().toFade = nullptr;
    handler().Progressed();
    engine().frame(0.25);
    EXPECT_TRUE(objectiveOf(0, 1).AsociatedObjects[0].Instanced);
    EXPECT_FALSE(handler().fading);
}

}  // namespace
}  // namespace cbtest
