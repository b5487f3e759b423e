/*
 * Tests what InitObjeiveMech does when play begins: it moves the player, applies the object lists,
 * spawns the objective's characters at their anchors, sets their AI distances and counts enemies.
 * Most tests author missions through a GameplaySetup, load the scene and run one frame so that the
 * controller's start is over, then call InitObjeiveMech themselves. The mission it sets up is the
 * one in GlobalScripts::CurrLevelIndex, read at the time of the call, so one loaded scene can
 * serve several missions in turn.
 */
#include <array>
#include <optional>

#include "GameFixture.h"

using namespace cb;

namespace cbtest {
namespace {

using ObjectiveMechanics = GameTest;

// Five distances as the tests expect them: sight, notice, friend-hurt, min stand, max stand.
using Distances = std::array<float, 5>;

Distances distancesOf(const Object* o) {
    const auto* ai = o->getComponent<AIController>();
    return {ai->SightDistance, ai->NoticeDistance, ai->FriendHurtDistance, ai->MinStandDistance,
            ai->MaxStandDistance};
}

// Every mission's objective 0 spawns `soldiers` AI characters at anchors placed along x.
GameplaySetup soldiers(int soldiersPerMission, int missions = 5) {
    GameplaySetup setup;
    setup.missions = missions;
    // The identity order makes play number and authored mission the same, so tests can use one
    // number for both.
    setup.order.clear();
    for (int m = 0; m < missions; ++m) setup.order.push_back(m);
    // Captures by value, since the function runs in loadGameplay, after this call has returned.
    setup.author = [soldiersPerMission, missions](Engine& e, ObjectiveHandler& h) {
        const TemplateRef soldier = templateRef("Soldier", true);
        for (int m = 0; m < missions; ++m) {
            Level level = plainMission("M" + std::to_string(m), 2);
            for (int i = 0; i < soldiersPerMission; ++i) {
                AssociatedObject a;
                a.Prefab = soldier;
                Object* anchor = e.createObject("Anchor" + std::to_string(m) + "_" + std::to_string(i));
                anchor->setPosition({static_cast<float>(i), 0, static_cast<float>(m)});
                a.AObject = anchor;
                level.All[0].AsociatedObjects.push_back(a);
            }
            h.AllObjectives.push_back(level);
        }
    };
    return setup;
}

// Every entry of the mission's objective 0 needs a template with AI, because each copy's
// AIController is read without a check. The index is set after loading, which lets missions above
// 4 be tested: a scene started with such an index falls back to mission 0.
std::vector<Distances> tunedFor(ObjectiveHandler& h, int level) {
    GlobalScripts::CurrLevelIndex = level;
    h.InitObjeiveMech();
    std::vector<Distances> out;
    for (const AssociatedObject& a :
         h.AllObjectives[static_cast<std::size_t>(level)].All[0].AsociatedObjects) {
        out.push_back(distancesOf(a.Instanced.get()));
    }
    return out;
}

TEST_F(ObjectiveMechanics, MissionFourGetsMaxStandSevenThenItsTableRaisesSomeToForty) {
    loadGameplay(soldiers(12));
    engine().frame(1.0 / 60);
    const std::vector<Distances> got = tunedFor(handler(), 4);
    // The common values 30, 15, 20, 5, 7, then the mission-4 table.
    const std::vector<Distances> expected = {
        {30, 15, 20, 5, 40}, {30, 15, 20, 5, 7}, {30, 15, 25, 5, 7},  {30, 15, 25, 5, 7},
        {30, 15, 20, 5, 40}, {30, 15, 20, 5, 7}, {30, 15, 20, 5, 7},  {30, 15, 20, 5, 40},
        {30, 15, 20, 5, 7},  {30, 15, 25, 5, 7}, {40, 15, 25, 5, 40}, {30, 15, 25, 5, 7},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(logCount("Object Created4"), 12);
    EXPECT_EQ(logCount("current level4"), 1);
}

TEST_F(ObjectiveMechanics, EachMissionsTableReplacesTheCommonValuesOfItsRows) {
    struct Case {
        int level;
        std::size_t index;
        Distances expected;
    };
    // Rows differ in how much they set: entry 9 of mission 1 departs from {30, 15, 20, 5, 20} in
    // max stand alone, while entry 2 of mission 0 departs from it in four of the five distances.
    const Case cases[] = {
        {0, 0, {30, 12, 20, 5, 20}},  {0, 2, {15, 20, 30, 5, 5}},  {0, 6, {30, 15, 20, 5, 20}},
        {1, 1, {10, 12, 20, 5, 5}},   {1, 6, {30, 15, 20, 5, 20}}, {1, 9, {30, 15, 20, 5, 80}},
        {2, 0, {19, 15, 20, 5, 20}},  {2, 1, {20, 15, 15, 5, 15}}, {3, 0, {30, 9.5f, 25, 5, 20}},
        {3, 11, {35, 15, 15, 5, 60}}, {3, 4, {30, 15, 20, 5, 7}},
    };
    loadGameplay(soldiers(12));
    engine().frame(1.0 / 60);
    for (int level = 0; level < 4; ++level) {
        const std::vector<Distances> got = tunedFor(handler(), level);
        for (const Case& c : cases) {
            if (c.level == level) {
                EXPECT_EQ(got[c.index], c.expected) << "mission " << level << " entry " << c.index;
            }
        }
    }
}

TEST_F(ObjectiveMechanics, MissionsFromFiveOnGetTheCommonValuesOnly) {
    loadGameplay(soldiers(12, 7));
    engine().frame(1.0 / 60);
    for (int level : {5, 6}) {
        for (const Distances& d : tunedFor(handler(), level)) EXPECT_EQ(d, (Distances{30, 15, 20, 5, 20}));
    }
}

TEST_F(ObjectiveMechanics, MissingTableEntriesAreSkippedWithOneWarningAndTheRestStillApplies) {
    loadGameplay(soldiers(3));
    engine().frame(1.0 / 60);
    markLog();
    // Only entries 0 to 2 exist. The rows for 3, 4 and 5 are gathered into one warning, and entry
    // 2 still gets its own row.
    const std::vector<Distances> got = tunedFor(handler(), 0);
    EXPECT_EQ(got[2], (Distances{15, 20, 30, 5, 5}));
    EXPECT_EQ(logCount("mission 0 tuning: no AI character at entries 3, 4, 5", LogLevel::Warning), 1);
    EXPECT_EQ(countLevel(LogLevel::Warning), 1);
}

TEST_F(ObjectiveMechanics, StartOfPlaySpawnsCountsAndShowsObjectiveZerosObjects) {
    GameplaySetup setup;
    setup.author = [](Engine& e, ObjectiveHandler& h) {
        for (int m = 0; m < 5; ++m) h.AllObjectives.push_back(plainMission("M" + std::to_string(m)));
        Objective& first = h.AllObjectives[2].All[0];
        first.type = ObjectiveTypes::Kill;
        // The soldier argument has three states: true for a template with AI, false for one
        // without, and nullopt for an entry with no template at all.
        auto entry = [&](const char* anchor, bool anchorActive, std::optional<bool> soldier) {
            AssociatedObject a;
            Object* o = e.createObject(anchor);
            o->setActive(anchorActive);
            o->setPosition({1, 2, 3});
            o->setRotation(Quat::euler(0, 45, 0));
            a.AObject = o;
            if (soldier) a.Prefab = templateRef(*soldier ? "Soldier" : "Crate", *soldier);
            first.AsociatedObjects.push_back(a);
        };
        entry("SoldierAnchor", false, true);
        entry("CrateAnchor", false, false);
        entry("PlacedGuard", false, std::nullopt);
    };
    GlobalScripts::CurrLevelIndex = 2;
    loadGameplay(setup);
    engine().frame(1.0 / 60);
    // Leftover values: the count must be set afresh to 3, not added to reach 102, and Progress
    // must return to 0.
    handler().Enemies = 99;
    handler().Progress = 1;
    markLog();
    handler().InitObjeiveMech();

    EXPECT_TRUE(handler().Started);
    EXPECT_EQ(handler().Progress, 0);
    EXPECT_EQ(handler().currentLevel, 2);
    EXPECT_EQ(handler().Enemies, 3);  // every entry counts, with or without a template
    std::vector<AssociatedObject>& objects = handler().AllObjectives[2].All[0].AsociatedObjects;
    Object* soldier = objects[0].Instanced.get();
    ASSERT_TRUE(soldier);
    EXPECT_EQ(soldier->name(), "Soldier(Clone)");
    EXPECT_EQ(soldier->parent(), nullptr);
    EXPECT_EQ(soldier->position(), (Vec3{1, 2, 3}));
    EXPECT_LT(angleBetween(soldier->rotation(), Quat::euler(0, 45, 0)), 0.01f);
    EXPECT_FALSE(active("SoldierAnchor"));  // a soldier's anchor stays as it was
    ASSERT_TRUE(objects[1].Instanced);
    EXPECT_TRUE(active("CrateAnchor"));  // a copy without AI shows its anchor
    EXPECT_FALSE(objects[2].Instanced);
    EXPECT_FALSE(active("PlacedGuard"));  // an entry without template is not shown here
    // Two copies are made, but this line is logged for the AI character alone; the 2 at its end is
    // the mission number.
    EXPECT_EQ(logCount("Object Created2"), 1);
    EXPECT_EQ(distancesOf(soldier), (Distances{19, 15, 20, 5, 20}));
}

TEST_F(ObjectiveMechanics, ASecureObjectiveKeepsTheKillCount) {
    loadGameplay();
    engine().frame(1.0 / 60);
    // A kill objective would overwrite this with its number of entries; here the 4 has to survive.
    handler().Enemies = 4;
    handler().InitObjeiveMech();
    EXPECT_EQ(handler().Enemies, 4);
}

// Notes where the watched object stood when this one was switched on.
struct PositionProbe : Component {
    Ref<Object> watched;
    std::optional<Vec3> seen;
    void onEnable() override {
        // The reference is still empty when PreObjective first switches the probe on, so that pass
        // records nothing.
        if (watched) seen = watched->position();
    }
};

TEST_F(ObjectiveMechanics, ThePlayerIsMovedBeforeTheListsAreApplied) {
    GameplaySetup setup;
    setup.author = [](Engine& e, ObjectiveHandler& h) {
        for (int m = 0; m < 5; ++m) h.AllObjectives.push_back(plainMission("M" + std::to_string(m)));
        Objective& first = h.AllObjectives[0].All[0];
        Object* spot = e.createObject("Spot");
        spot->setPosition({7, 0, 9});
        first.SwitchPlayer = true;
        first.PositionRef = spot;
        first.Use = true;
        Object* probe = e.createObject("Probe");
        probe->setActive(false);
        probe->addComponent<PositionProbe>();
        first.AsociatedObjectsToEnable = {Ref<Object>(probe)};
    };
    loadGameplay(setup);
    engine().frame(1.0 / 60);  // PreObjective switches the probe on once; switch it off again
    Object* probe = find("Probe");
    // The probe has to be off for InitObjeiveMech to switch it on and trigger onEnable. Had the
    // lists been applied first, seen would hold the player's position from before the move to (7,
    // 0, 9).
    probe->setActive(false);
    auto* p = probe->getComponent<PositionProbe>();
    p->watched = handler().Player;
    p->seen.reset();
    handler().InitObjeiveMech();
    ASSERT_TRUE(p->seen);
    EXPECT_EQ(*p->seen, (Vec3{7, 0, 9}));
}

TEST_F(ObjectiveMechanics, ASceneWithoutTheMissionReportsItAndSetsNothingUp) {
    GameplaySetup setup;
    setup.author = [](Engine&, ObjectiveHandler& h) { h.AllObjectives = {plainMission("Only")}; };
    GlobalScripts::CurrLevelIndex = 0;
    loadGameplay(setup);
    engine().frame(1.0 / 60);
    // Changed only after the first frame, so the scene starts with mission 0, which exists, and
    // InitObjeiveMech is the call that meets the absent mission 3. Started becomes true even then.
    GlobalScripts::CurrLevelIndex = 3;
    markLog();
    handler().InitObjeiveMech();
    EXPECT_EQ(logCount("ObjectiveHandler: the scene has no mission 3", LogLevel::Error), 1);
    EXPECT_TRUE(handler().Started);
}

}  // namespace
}  // namespace cbtest
