#pragma once
// The shipped gameplay scene on an engine set up as the game sets one up headless, in a throw-away data
// and settings folder, with taps that go through the UI's hit test as a finger's would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/Options.h"
#include "app/Subsystems.h"
#include "app/Types.h"
#include "core/GlobalScripts.h"
#include "gameplay/GameManager_KT70.h"
#include "options/OptionsMenu.h"
#include "options/PlayerSettings.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/Store.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"

namespace cbtest {

class ShippedGameplay : public ::testing::Test {
  protected:
    void SetUp() override {
        cb::Log::setEcho(false);
        cb::registerAllTypes();
        static int serial = 0;
        dir = std::filesystem::temp_directory_path() /
              ("cb_options_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        std::filesystem::remove_all(dir);
        engine = std::make_unique<cb::Engine>();
        const std::string assets = CELLBLOCK_SOURCE_DIR "/assets";
        engine->assets().setRoot(assets);
        std::string error;
        auto store = cb::Store::open(dir / "data", &error);
        ASSERT_TRUE(store) << error;
        engine->setStore(std::move(store));
        engine->setBuildList(cb::loadBuildList(*engine, assets, &error));
        ASSERT_TRUE(error.empty()) << error;
        cb::PlayerSettings::of(*engine).load(dir / "config", nullptr);
        cb::Options o;
        o.headless = true;
        o.assetDir = assets;
        cb::installSubsystems(*engine, o);
        cb::PlayerSettings::of(*engine).apply(*engine);
        cb::GlobalScripts::CurrLevelIndex = 0;
        cb::GlobalScripts::CurrPlayer = 0;
    }
    void TearDown() override {
        engine.reset();
        std::filesystem::remove_all(dir);
    }

    // The gameplay scene, past its camera tour and its play button: the player in control.
    void play() {
        ASSERT_TRUE(engine->loadSceneNow(1)) << engine->sceneLoadError();
        frames(5);
        ASSERT_TRUE(tap(manager().PlayButton.get()));
        frames(2);
        ASSERT_EQ(manager().State, cb::GameStates::Start);
    }
    void frames(int n) { engine->runFrames(n); }
    void press(cb::Key k) {
        engine->input().press(k);
        frames(2);
    }
    // A tap at the middle of the object's rectangle; false when something else takes it there.
    bool tap(const cb::Object* o) {
        cb::UiRect r;
        if (!o || !cb::uiScreenRect(*o, &r)) return false;
        return tapAt(*o, r.centerX(), r.centerY());
    }
    bool tapAt(const cb::Object& o, float x, float y) {
        const cb::Selectable* hit = cb::uiHitTest(*engine, x, y);
        if (!hit || &hit->object() != &o) return false;
        cb::UiSystem::of(*engine)->tap(x, y);
        return true;
    }
    cb::GameManager_KT70& manager() { return *cb::GameManager_KT70::instance.get(); }
    cb::OptionsMenu& options() { return *engine->findObjectOfType<cb::OptionsMenu>(true); }
    // Below the options screen, by path from its root ("Panel/Frame/Back").
    cb::Object* inOptions(const std::string& path) { return options().object().findChild(path); }
    const cb::GameSettings& settings() { return cb::PlayerSettings::of(*engine).values(); }

    std::filesystem::path dir;
    std::unique_ptr<cb::Engine> engine;
};

}  // namespace cbtest
