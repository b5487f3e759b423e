// The play button of the shipped gameplay scene, pressed as a player presses it: through the UI's hit
// test at its place on screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "GameFixture.h"
#include "core/GlobalScripts.h"
#include "gameplay/GameDialogs_KT70.h"
#include "gameplay/GameManager_KT70.h"
#include "platform/backend/Presentation.h"
#include "platform/character/CharacterHealth.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/Store.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"

using namespace cb;
namespace fs = std::filesystem;

namespace {

TEST(PlayButton, StartsPlayOnceAndLeavesTheScreen) {
    Log::setEcho(false);
    cbtest::registerGameplaySceneTypes();
    const std::string assets = CELLBLOCK_SOURCE_DIR "/assets";
    const fs::path data = fs::temp_directory_path() / ("cb_play_button_" + std::to_string(::getpid()));
    fs::remove_all(data);
    std::string error;
    Engine engine;
    engine.assets().setRoot(assets);
    auto store = Store::open(data, &error);
    ASSERT_TRUE(store) << error;
    engine.setStore(std::move(store));
    installNullPresentation(engine);
    engine.setBuildList(loadBuildList(engine, assets, &error));
    ASSERT_TRUE(error.empty()) << error;
    // Mission 2 gives the player 1500 hit points when play starts.
    GlobalScripts::CurrLevelIndex = 2;
    ASSERT_TRUE(engine.loadSceneNow(1)) << engine.sceneLoadError();
    GameManager_KT70& manager = *GameManager_KT70::instance.get();
    Object* button = manager.PlayButton.get();
    ASSERT_NE(button, nullptr);
    // The camera tour ends by showing the play button with time frozen.
    for (int i = 0; i < 30 && (i == 0 || engine.time().timeScale > 0); ++i) engine.frame(1.0 / 60);
    ASSERT_TRUE(button->activeInHierarchy());
    ASSERT_EQ(engine.time().timeScale, 0);
    UiRect r;
    ASSERT_TRUE(uiScreenRect(*button, &r));
    UiSystem& ui = *UiSystem::of(engine);

    EXPECT_EQ(ui.tap(r.centerX(), r.centerY()), button->getComponent<Selectable>());
    EXPECT_FALSE(button->activeInHierarchy());
    EXPECT_EQ(manager.State, GameStates::Start);
    EXPECT_EQ(engine.time().timeScale, 1);
    EXPECT_TRUE(GameDialogs_KT70::instance->PauseBtn->activeInHierarchy());
    CharacterHealth* health = manager.player->getComponent<CharacterHealth>();
    ASSERT_NE(health, nullptr);
    EXPECT_FLOAT_EQ(health->health, 1500);

    // Wounded, the player taps where the button was: nothing there starts play again or heals.
    health->health = 400;
    engine.frame(1.0 / 60);
    EXPECT_EQ(ui.tap(r.centerX(), r.centerY()), nullptr);
    EXPECT_FLOAT_EQ(health->health, 400);
    engine.setStore(nullptr);
    fs::remove_all(data);
}

}  // namespace
