// The mission list and its locks, chapters, and the pick that starts a mission; the gameplay scene's
// player selection.
#include <limits>

#include "FrontendFixture.h"
#include "core/StoreKeys.h"
#include "frontend/LevelSelection.h"
#include "frontend/PlayerSelection.h"
#include "gameplay/GameManager_KT70.h"
#include "missions/MissionController.h"
#include "platform/minimap/Minimap.h"
#include "platform/ui/Button.h"

using namespace cb;

namespace cbtest {
namespace {

// With chapters empty the list is flat; otherwise each entry makes one chapter, so {15, {4, 9,
// 14}} builds fifteen levels and three chapters.
struct ListSetup {
    int levels = 5;
    std::vector<std::int32_t> chapters;  // LevelsMissionWise; empty: no chapters
};

// The menu with its mission list: per level a button and a lock mark; per chapter the same and a
// panel of its levels.
void buildMissionList(Engine& e, const ListSetup& setup) {
    // All buttons and panels hang under the menu's LevelSelection panel, so the tests address them
    // as UICanvas/LevelSelection/Level0, /Chapter0 and so on.
    MainScene_PP* menu = buildMenu(e);
    Object* panel = menu->LevelSelection.get();
    auto* list = panel->addComponent<LevelSelection>();
    for (int i = 0; i < setup.levels; ++i) {
        Object* b = e.createObject("Level" + std::to_string(i), panel);
        b->addComponent<Button>();
        list->Levels.emplace_back(b);
        // Each lock mark is a child named "Lock" of its own button; playable() depends on that
        // name and place.
        list->LevelLocks.emplace_back(e.createObject("Lock", b));
    }
    list->IsMissionBased = !setup.chapters.empty();
    for (std::size_t c = 0; c < setup.chapters.size(); ++c) {
        Object* b = e.createObject("Chapter" + std::to_string(c), panel);
        b->addComponent<Button>();
        list->Missions.emplace_back(b);
        list->MissionLocks.emplace_back(e.createObject("Lock", b));
        list->LevelsContainer.emplace_back(e.createObject("Levels" + std::to_string(c), panel));
    }
    list->LevelsMissionWise = setup.chapters;
    // The two back buttons start in the reverse of the state expected when the list opens, so the
    // checks on them pass only if the list switched both itself.
    list->BackMissions = e.createObject("BackMissions", panel);
    list->BackMain = inactiveObject(e, "BackMain", panel);
}

// Tests set the store first and then call openList, because the locks are worked out from the
// stored Unlocked count when the list opens. The same test may open the list several times, each
// time in a new menu scene.
class MissionList : public FrontendTest {
  protected:
    void openList(ListSetup setup) {
        // The setup is captured by copy, so the builder stays valid after this call returns.
        menuScene = [setup](Engine& e) { buildMissionList(e, setup); };
        load(0);
        frame();
        // Marking the log here, after the scene has started, leaves only the lines written by
        // opening the list itself to be counted.
        markLog();
        menu().OnPlayButtonClicked();
    }
    LevelSelection& list() { return *engine().findObjectOfType<LevelSelection>(true); }
    // An entry counts as playable only when both signs agree: its button reacts and its lock mark
    // is switched off. A button that reacts under a visible lock gives false.
    bool playable(const std::string& entry) {
        Object* o = find("UICanvas/LevelSelection/" + entry);
        return o->getComponent<Button>()->interactable && !o->findChild("Lock")->activeSelf();
    }
};

TEST_F(MissionList, LevelsUpToTheUnlockedOneArePlayable) {
    struct Case {
        int stored;  // -1: absent
        std::vector<bool> playable;
        int rewritten;  // -1: not written
    };
    // The stored number is the index of the last open level, not a count: 2 opens levels 0, 1 and
    // 2. With five levels the last index is 4, so a stored 7 opens all of them and is written back
    // as 4.
    const Case cases[] = {
        {-1, {true, false, false, false, false}, -1},
        {2, {true, true, true, false, false}, -1},
        {4, {true, true, true, true, true}, -1},
        {7, {true, true, true, true, true}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Unlocked " + std::to_string(c.stored));
        // The store outlives a scene load, so it is emptied for each case; otherwise the absent
        // case could not be told from a leftover value.
        store().deleteAll();
        if (c.stored >= 0) store().setInt(StoreKeys::Unlocked, c.stored);
        openList({});
        for (int i = 0; i < 5; ++i) EXPECT_EQ(playable("Level" + std::to_string(i)), c.playable[i]) << i;
        EXPECT_EQ(store().hasKey(StoreKeys::Unlocked), c.stored >= 0);
        if (c.rewritten >= 0) {
            EXPECT_EQ(store().getInt(StoreKeys::Unlocked), c.rewritten);
        }
        EXPECT_EQ(list().UnlockedLevels, std::max(c.stored, 0));  // the field keeps what was read
        // Opening the list logs one "called: " line per playable level and none for a locked one.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(logCount("called: " + std::to_string(i)), c.playable[i] ? 1 : 0);
        EXPECT_TRUE(active("UICanvas/LevelSelection/BackMain"));
        EXPECT_FALSE(active("UICanvas/LevelSelection/BackMissions"));
    }
}

TEST_F(MissionList, ADamagedCountBelowZeroStillOpensTheFirstLevelWithOneWarning) {
    // The smallest int is among the values because it cannot be negated or lowered by one without
    // overflow.
    for (const int stored : {-1, -40, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE("Unlocked " + std::to_string(stored));
        // Unlike a too large count, which is written back as the last index, a negative one is
        // only read as 0 and stays in the store as it was.
        store().setInt(StoreKeys::Unlocked, stored);
        markLog();
        openList({});
        for (int i = 0; i < 5; ++i) EXPECT_EQ(playable("Level" + std::to_string(i)), i == 0) << i;
        EXPECT_EQ(list().UnlockedLevels, 0);
        const std::string said =
            "stored \"Unlocked\" " + std::to_string(stored) + " is outside 0 to 5; using 0";
        EXPECT_EQ(logCount(said), 1);
        EXPECT_TRUE(logged(said, LogLevel::Warning));
        EXPECT_EQ(store().getInt(StoreKeys::Unlocked), stored) << "mended by the next win, not here";
    }
}

TEST_F(MissionList, AChapterOpensOnceTheLevelItNamesLiesBelowTheUnlockedCount) {
    struct Case {
        int unlocked;
        std::vector<bool> openChapters;
    };
    // The first chapter is open in every case. The second opens once the count passes the first
    // entry, 4, so 4 keeps it shut and 5 opens it; the third waits for the count to pass 9, which
    // 10 does.
    const Case cases[] = {{4, {true, false, false}}, {5, {true, true, false}}, {10, {true, true, true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("Unlocked " + std::to_string(c.unlocked));
        store().setInt(StoreKeys::Unlocked, c.unlocked);
        openList({15, {4, 9, 14}});
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(playable("Chapter" + std::to_string(i)), c.openChapters[i]) << i;
            // Opening the list shows only chapter buttons; a chapter's level panel stays hidden
            // until SelectMission asks for it.
            EXPECT_FALSE(active("UICanvas/LevelSelection/Levels" + std::to_string(i)));
        }
        // UnlockedMissions is the index of the last open chapter, hence the minus one: three open
        // chapters give 2.
        EXPECT_EQ(list().UnlockedMissions,
                  std::count(c.openChapters.begin(), c.openChapters.end(), true) - 1);
    }
}

TEST_F(MissionList, AChapterShowsItsLevelsAndBackReturnsToTheChapters) {
    // A count of 5 lies above the first entry, 4, so chapter 1 is open and may be picked.
    store().setInt(StoreKeys::Unlocked, 5);
    openList({15, {4, 9, 14}});
    list().SelectMission(1);
    EXPECT_TRUE(active("UICanvas/LevelSelection/Levels1"));
    EXPECT_TRUE(active("UICanvas/LevelSelection/BackMissions"));
    EXPECT_FALSE(active("UICanvas/LevelSelection/BackMain"));
    // All the chapter buttons disappear, not just the picked one, and the two back buttons change
    // places; OnBackToMissions has to undo both.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(active("UICanvas/LevelSelection/Chapter" + std::to_string(i)));
    list().OnBackToMissions();
    EXPECT_FALSE(active("UICanvas/LevelSelection/Levels1"));
    EXPECT_TRUE(active("UICanvas/LevelSelection/Chapter2"));
    EXPECT_FALSE(active("UICanvas/LevelSelection/BackMissions"));
    EXPECT_TRUE(active("UICanvas/LevelSelection/BackMain"));
}

TEST_F(MissionList, APickStartsThatMissionThroughTheMenuWithoutTouchingTheStore) {
    store().setInt(StoreKeys::Unlocked, 3);
    // The stored mission differs from the level picked below, so a write by the pick would show.
    // The choice travels to the next scene in GlobalScripts::CurrLevelIndex alone.
    store().setInt(StoreKeys::CurrentMission, 1);
    openList({});
    markSounds();
    list().SelectLevel(2);
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 2);
    EXPECT_EQ(store().getInt(StoreKeys::CurrentMission), 1);
    EXPECT_TRUE(active("UICanvas/Loading"));
    EXPECT_FALSE(active("UICanvas/LevelSelection"));
    EXPECT_FALSE(active("UICanvas/MainMenuPanel"));
    EXPECT_EQ(sounds(), std::vector<std::string>{"click"});
    // The loading panel is up as soon as the pick returns, while the scene itself changes only in
    // the next frame.
    frame();
    EXPECT_EQ(scene(), "Gameplay");
}

TEST_F(MissionList, ShortLockListsAreReportedNotReadPastTheirEnd) {
    // openList is not used here because the lock list has to be cut after the menu is built and
    // before it is opened.
    menuScene = [](Engine& e) {
        buildMissionList(e, {});
        e.findObjectOfType<LevelSelection>(true)->LevelLocks.resize(2);
    };
    load(0);
    markLog();
    // Set after the scene load, so the count has to be read when the list opens, not when the
    // scene starts.
    store().setInt(StoreKeys::Unlocked, 4);
    menu().OnPlayButtonClicked();
    EXPECT_TRUE(logged("LevelSelection: LevelLocks has no entry 4", LogLevel::Error));
    // The absent lock entry costs only the lock mark; the level's button is still made usable.
    EXPECT_TRUE(find("UICanvas/LevelSelection/Level4")->getComponent<Button>()->interactable);
}

// The gameplay scene's player selection, beside a gameplay manager and a minimap.
class PlayerPick : public FrontendTest {
  protected:
    void loadGameplay(int look) {
        // The look is stored before the load, since the selection applies it while its scene
        // starts. The builder goes into the menu slot because load(0) loads whatever scene that
        // slot describes.
        store().setInt(StoreKeys::SelectedTexture, look);
        menuScene = [](Engine& e) {
            Object* ui = e.createObject("UICanvas");
            ui->addComponent<GameManager_KT70>();
            Object* map = e.createObject("MiniMap");
            map->addComponent<Minimap>();
            e.createObject("Missions")->addComponent<MissionController>();
            auto* pick = e.createObject("Selection")->addComponent<PlayerSelection>();
            for (int i = 0; i < 4; ++i)
                pick->Players.emplace_back(e.createObject("Model" + std::to_string(i)));
            pick->MiniMap = map;
            pick->UICanvas = ui;
        };
        load(0);
    }
};

TEST_F(PlayerPick, TheSavedLookShowsItsModelAndMakesItThePlayer) {
    // Starts at a value other than the expected 1, so the result must come from the saved look.
    GlobalScripts::CurrPlayer = 2;
    loadGameplay(6);
    EXPECT_EQ(GlobalScripts::CurrPlayer, 1);
    EXPECT_EQ(logCount("playerselect"), 1);
    // Exactly one of the four models may stay visible; the minimap and the gameplay manager must
    // then point at that same object.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(active("Model" + std::to_string(i)), i == 1) << i;
    EXPECT_EQ(engine().findObjectOfType<Minimap>()->target.get(), find("Model1"));
    EXPECT_EQ(GameManager_KT70::instance->player.get(), find("Model1"));
    EXPECT_EQ(PlayerSelection::Instance.get(), engine().findObjectOfType<PlayerSelection>());

    // The mission controller gets its player through this separate call, made here once the model
    // has been chosen.
    PlayerSelection::Instance->SetPlayer();
    EXPECT_EQ(MissionController::instance->Player.get(), find("Model1"));

    // CurrPlayer is static and survives the scene load, so the new scene's Model1 is shown from
    // the value the first load left behind.
    loadGameplay(9);  // no such look: the model chosen before stays
    EXPECT_EQ(GlobalScripts::CurrPlayer, 1);
    EXPECT_TRUE(active("Model1"));
}

}  // namespace
}  // namespace cbtest
