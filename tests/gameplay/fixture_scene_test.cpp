/*
 * Loads a gameplay scene from its JSON description and plays the first mission from the play
 * button to success and into the next one. Buttons are pressed by scene path, so the wiring in the
 * description is exercised too, while the objective and the success are triggered by direct calls
 * on the handler and the manager.
 */
#include "GameFixture.h"
#include "core/StoreKeys.h"
#include "platform/engine/SceneFile.h"
#include "platform/ui/Button.h"

using namespace cb;

namespace cbtest {
namespace {

using FixtureScene = GameTest;

const char* const kFixture = CELLBLOCK_SOURCE_DIR "/tests/scenarios/game/scenes/gameplay_fixture.json";

// A failed ASSERT leaves only this helper, so the calling test goes on after it.
void tap(Engine& e, const std::string& path) {
    Object* o = e.find(path);
    ASSERT_TRUE(o) << path;
    ASSERT_TRUE(o->getComponent<Button>()->press()) << path;
}

TEST_F(FixtureScene, PlaysFromThePlayButtonToSuccessAndOn) {
    // Missions are numbered in play order, so index 0 is the first one played, not the first one
    // authored.
    GlobalScripts::CurrLevelIndex = 0;
    engine().assets().setRoot(CELLBLOCK_SOURCE_DIR "/assets");
    ASSERT_TRUE(engine().loadSceneNow(sceneFromFile(kFixture))) << engine().sceneLoadError();
    engine().frame(1.0 / 60);
    // Play number 0 is the authored "Tower" (LevelsOrder 2, 0, 1, 4, 3).
    EXPECT_EQ(handler().AllObjectives[0].Name, "Tower");
    EXPECT_TRUE(active("IntroTower"));
    EXPECT_FALSE(active("TowerGate"));
    EXPECT_TRUE(active("TowerMarker"));
    EXPECT_EQ(find("MissionStatement")->getComponent<Text>()->text, "Break out of the tower");

    tap(engine(), "/UICanvas/PlayButton");
    EXPECT_TRUE(find("MobileControls")->getComponent<Canvas>()->enabled());
    EXPECT_EQ(manager().State, GameStates::Start);
    EXPECT_TRUE(active("EnemiesTower"));
    handler().InitObjeiveMech();
    EXPECT_EQ(handler().Enemies, 1);
    EXPECT_EQ(find("Player0")->position(), find("TowerCheckpoint")->position());
    manager().StartPlay();
    EXPECT_FALSE(active("PlayButton"));

    manager().OnSuccessAfter();
    // Just past the five seconds between the report of success and its dialog.
    seconds(5.1);
    EXPECT_TRUE(active("SuccessPanel"));
    EXPECT_FALSE(find("MobileControls")->getComponent<Canvas>()->enabled());
    EXPECT_FALSE(find("SuccessText")->getComponent<Text>()->text.empty());
    EXPECT_EQ(store().getInt(StoreKeys::CurrentMission), 1);
    EXPECT_EQ(store().getInt(StoreKeys::Unlocked), 1);
    tap(engine(), "/UICanvas/SuccessPanel/NextButton");
    // One frame performs the reload, the second starts the new scene.
    engine().runFrames(2);
    EXPECT_EQ(handler().currentLevel, 1);
    EXPECT_EQ(handler().AllObjectives[1].Name, "Yard");
    EXPECT_TRUE(active("IntroYard"));
    EXPECT_EQ(countLevel(LogLevel::Error), 0);
}

}  // namespace
}  // namespace cbtest
