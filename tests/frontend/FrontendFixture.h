/*
 * Gives each test its own engine and store directory, and resets the static game state that
 * outlives an engine. A test may replace a scene builder, then calls load(), advances time with
 * frame() or seconds(), and inspects objects by path. Log lines and sounds are read from a mark
 * onwards, so a test can limit its checks to what followed one action. buildMenu() wires the menu
 * component by hand to the objects it creates.
 */
#pragma once
// The engine with a fresh store, the headless presentation and tweens, and a build list of scenes
// built in code (0 the menu, 1 a stand-in gameplay scene, 2 the consent screen), for the front end's
// tests. Web addresses are caught instead of opened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "core/GlobalScripts.h"
#include "frontend/Doom_Tweener.h"
#include "frontend/MainMenu.h"
#include "frontend/MainScene_PP.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/backend/Presentation.h"
#include "platform/consent/ConsentDialog.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Store.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace cbtest {

// Pairs a path with a clip made in code: "click" gives sounds/click.wav, half a second long unless
// told otherwise.
inline cb::AssetRef<cb::AudioClip> frontClip(const std::string& name, float length = 0.5f) {
    return {"sounds/" + name + ".wav", cb::AudioClip::make(name, length)};
}

// Children added later stay inactive in the hierarchy until this object is switched on, whatever
// their own flag says.
inline cb::Object* inactiveObject(cb::Engine& e, const std::string& name, cb::Object* parent = nullptr) {
    cb::Object* o = e.createObject(name, parent);
    o->setActive(false);
    return o;
}

// With playOnAwake off, the source stays silent until something plays it, so loading a scene adds
// no start of its own to the recorded sounds.
inline cb::AudioSource* soundSource(cb::Engine& e, const std::string& name, const std::string& clip) {
    auto* s = e.createObject(name)->addComponent<cb::AudioSource>();
    s->clip = frontClip(clip);
    s->playOnAwake = false;
    return s;
}

// The main menu's objects as the tests look them up: its panels, the main panel's buttons, the sound
// button's faces and the loading panel with its bar, percentage and circle.
inline cb::MainScene_PP* buildMenu(cb::Engine& e) {
    using namespace cb;
    soundSource(e, "ButtonClickSound", "click");
    auto* menu = e.createObject("Menu")->addComponent<MainScene_PP>();
    Object* ui = e.createObject("UICanvas");
    menu->MainMenuPanel = e.createObject("MainMenuPanel", ui);
    menu->PlayPanel = inactiveObject(e, "PlayPanel", ui);
    menu->LevelSelection = inactiveObject(e, "LevelSelection", ui);
    menu->RateUsPanal = inactiveObject(e, "RateUsPanal", ui);
    menu->ExitPanel = inactiveObject(e, "ExitPanel", ui);
    menu->PrivacySubPanel = inactiveObject(e, "PrivacySubPanel", ui);
    Object* main = menu->MainMenuPanel.get();
    // The buttons are children of the main panel, so hiding the panel makes them inactive too.
    menu->Playbtn = e.createObject("Playbtn", main);
    menu->RateBtn = e.createObject("RateBtn", main);
    menu->Morebtn = e.createObject("Morebtn", main);
    menu->ExitBtn = e.createObject("ExitBtn", main);
    menu->PrivacyBtn = e.createObject("PrivacyBtn", main);
    // The faces start in the sound-on state, matching the unpaused listener that SetUp() leaves.
    menu->sound_On = e.createObject("SoundOn", ui);
    menu->sound_Off = inactiveObject(e, "SoundOff", ui);

    Object* loading = inactiveObject(e, "Loading", ui);
    menu->loading = loading;
    menu->loadingslider = e.createObject("Bar", loading)->addComponent<Slider>();
    menu->loadingtext = e.createObject("Percent", loading)->addComponent<Text>();
    auto* circle = e.createObject("Circle", loading)->addComponent<Image>();
    // A filled image can be drawn in part, which lets the circle show progress.
    circle->imageType = ImageType::Filled;
    auto* tweener = loading->addComponent<Doom_Tweener>();
    tweener->OnStart = true;
    tweener->ImageCircle = circle;
    menu->Tweener = tweener;
    menu->storePageURL = "https://cellblock.example/more";
    return menu;
}

// SetUp() leaves an engine with a build list but no scene loaded; the test picks one with load().
// Helpers that look into a scene need that call first.
class FrontendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cb::Log::setEcho(false);
        registerGameplaySceneTypes();
        cb::registerConsentTypes();
        static int serial = 0;
        // The process id keeps test programs running side by side apart, and the serial separates
        // tests within one: process 4321 uses cellblock-front-4321-1, then -2.
        dir_ = std::filesystem::temp_directory_path() /
               ("cellblock-front-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        // Process ids come round again, so a directory left by an earlier run could otherwise hand
        // its stored values to this test.
        std::filesystem::remove_all(dir_);
        engine_ = std::make_unique<cb::Engine>();
        std::string error;
        auto s = cb::Store::open(dir_, &error);
        // A fatal failure in SetUp() makes the framework skip the test body, so no test runs
        // without a store.
        ASSERT_TRUE(s) << error;
        engine_->setStore(std::move(s));
        cb::installNullPresentation(*engine_);
        cb::installTweens(*engine_);
        cb::AudioListener::setPause(*engine_, false);
        // These are static and would carry over from the test before, making results depend on the
        // order of tests.
        cb::GlobalScripts::CurrLevelIndex = 4;
        cb::GlobalScripts::CurrPlayer = 0;
        cb::MainMenu::ads = false;
        cb::MainMenu::mainmenufirst = true;
        // Records the command even when it then reports failure, so a test with openerThere false
        // can still see what was tried.
        cb::Application::setLauncher([this](const std::vector<std::string>& argv, std::string* why) {
            opened.push_back(argv);
            if (!openerThere) *why = "no xdg-open on this system";
            return openerThere;
        });
        // The builders read menuScene and consentScene when the scene is built, so a replacement
        // assigned after SetUp() still takes effect.
        engine_->setBuildList({scene("init", [this](cb::Engine& e) { menuScene(e); }),
                               scene("Gameplay", [](cb::Engine& e) { e.createObject("GameplayStandIn"); }),
                               scene("Consent", [this](cb::Engine& e) { consentScene(e); })});
        // Marked last, so that lines logged during the set-up are not counted.
        markLog();
    }
    void TearDown() override {
        // The launcher holds a pointer to this fixture and must be gone before the fixture is.
        cb::Application::resetLauncher();
        // The engine owns the store, so it goes before the directory that holds the store's files.
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }

    // Preparing never fails here: it ignores the engine and the error text and returns its copy of
    // the builder.
    static cb::SceneSource scene(const std::string& name, std::function<void(cb::Engine&)> build) {
        cb::SceneSource s;
        s.name = name;
        s.prepare = [build](cb::Engine&, std::string*) { return cb::SceneSource::Builder(build); };
        return s;
    }

    cb::Engine& engine() { return *engine_; }
    cb::Store& store() { return engine_->store(); }
    // The scenes of the build list; tests replace them before loading.
    std::function<void(cb::Engine&)> menuScene = [](cb::Engine& e) { buildMenu(e); };
    std::function<void(cb::Engine&)> consentScene = [](cb::Engine&) {};

    // A failed assertion leaves only this helper; the calling test goes on, with the failure
    // recorded.
    void load(int index) { ASSERT_TRUE(engine_->loadSceneNow(index)); }
    // Valid only once a scene with a MainScene_PP has been loaded, as the instance is dereferenced
    // unchecked.
    cb::MainScene_PP& menu() { return *cb::MainScene_PP::instance.get(); }
    cb::Object* find(const std::string& path) { return engine_->findIncludingInactive(path); }
    // A missing object reads as inactive, so a mistyped path would satisfy a check for false.
    bool active(const std::string& path) {
        cb::Object* o = find(path);
        return o && o->activeInHierarchy();
    }
    std::string scene() const { return engine_->activeSceneName(); }

    void markLog() { mark_ = cb::Log::written(); }
    // Counts lines whose whole text matches; a line that merely contains the text does not count.
    int logCount(const std::string& text) const {
        int n = 0;
        for (const cb::LogLine& l : cb::Log::since(mark_)) n += l.text == text;
        return n;
    }
    bool logged(const std::string& text, cb::LogLevel level) const {
        for (const cb::LogLine& l : cb::Log::since(mark_))
            if (l.text == text && l.level == level) return true;
        return false;
    }

    // SetUp() takes no sound mark, so it stays 0 until a test calls this.
    void markSounds() { soundMark_ = cb::AudioSystem::of(*engine_)->mark(); }
    std::vector<cb::SoundStart> soundsSince() const {
        return cb::AudioSystem::of(*engine_)->since(soundMark_);
    }
    // Names come in the recorded order, and a sound started twice is listed twice.
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        for (const cb::SoundStart& s : soundsSince()) out.push_back(s.name);
        return out;
    }

    void frame() { engine_->frame(1.0 / 60); }
    // Game time at the headless frame rate.
    void seconds(double s) { engine_->runFrames(static_cast<int>(std::lround(s * 60))); }

    std::vector<std::vector<std::string>> opened;
    bool openerThere = true;

  private:
    std::filesystem::path dir_;
    std::unique_ptr<cb::Engine> engine_;
    std::size_t mark_ = 0;
    std::size_t soundMark_ = 0;
};

}  // namespace cbtest
