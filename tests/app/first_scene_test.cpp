// Which scene a run starts with when the command line names none: the consent screen until it has been
// answered, then the menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/FirstScene.h"
#include "app/Options.h"
#include "app/Subsystems.h"
#include "app/Types.h"
#include "platform/engine/Asset.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/Store.h"

using namespace cb;
namespace fs = std::filesystem;

namespace {

class FirstScene : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        registerAllTypes();
        data = fs::temp_directory_path() / ("cb_first_scene_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
    }
    void TearDown() override { fs::remove_all(data); }

    // A fresh process on the game's own scenes and this test's data folder: the scene after `frames`.
    std::string start(int frames) {
        Engine engine;
        engine.assets().setRoot(CELLBLOCK_SOURCE_DIR "/assets");
        std::string error;
        auto store = Store::open(data, &error);
        EXPECT_TRUE(store) << error;
        engine.setStore(std::move(store));
        engine.setBuildList(loadBuildList(engine, CELLBLOCK_SOURCE_DIR "/assets", &error));
        Options headless;
        headless.headless = true;
        installSubsystems(engine, headless);
        EXPECT_EQ(engine.buildList()[static_cast<std::size_t>(firstSceneIndex(engine))].name, "Consent");
        EXPECT_TRUE(engine.loadSceneNow(firstSceneIndex(engine)));
        engine.runFrames(frames);
        return engine.activeSceneName();
    }
    // The consent question answered in an earlier run.
    void answered() {
        std::string error;
        auto store = Store::open(data, &error);
        ASSERT_TRUE(store) << error;
        store->setInt("firstTime", 1);
    }

    fs::path data;
};

TEST_F(FirstScene, AFreshStoreStartsAtTheConsentScreenAndAnAnsweredOneAtTheMenu) {
    EXPECT_EQ(start(30), "Consent");
    answered();
    // Loaded before the first frame is drawn, so the consent screen is never seen again.
    EXPECT_EQ(start(1), "init");
}

TEST_F(FirstScene, ABuildListWithoutTheConsentScreenStartsAtTheMenu) {
    Engine engine;
    SceneSource menu, gameplay;
    menu.name = "init";
    gameplay.name = "Gameplay";
    engine.setBuildList({menu, gameplay});
    EXPECT_EQ(firstSceneIndex(engine), 0);
}

}  // namespace
