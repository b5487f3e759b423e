#pragma once
// The engine with a fresh store and a gameplay scene built in code, for the game's tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "autoplay/AutoplayTypes.h"
#include "combat/CharacterHooks.h"
#include "combat/CombatTypes.h"
#include "core/CoreTypes.h"
#include "core/GlobalScripts.h"
#include "frontend/FrontendTypes.h"
#include "gameplay/GameDialogs_KT70.h"
#include "gameplay/GameManager_KT70.h"
#include "gameplay/GameplayTypes.h"
#include "graphs/GraphTypes.h"
#include "missions/MissionController.h"
#include "missions/MissionTypes.h"
#include "missions/ObjectiveHandler.h"
#include "options/OptionsTypes.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/backend/Presentation.h"
#include "platform/character/AIController.h"
#include "platform/character/CharacterHealth.h"
#include "platform/character/CharacterMotor.h"
#include "platform/character/CharacterTypes.h"
#include "platform/character/PlayerController.h"
#include "platform/engine/Binding.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Store.h"
#include "platform/minimap/Minimap.h"
#include "platform/minimap/MinimapTypes.h"
#include "platform/nav/NavTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTypes.h"
#include "platform/visualscript/VisualScriptTypes.h"

namespace cbtest {

// The types the gameplay scenes here are made of, floor by floor in the game's own order (no physics:
// these scenes have no colliders).
inline void registerGameplaySceneTypes() {
    cb::registerEngineTypes();
    cb::registerPhysicsTypes();
    cb::registerRenderTypes();
    cb::registerUiTypes();
    cb::registerAudioTypes();
    cb::registerAnimTypes();
    cb::registerCharacterTypes();
    cb::registerMinimapTypes();
    cb::registerNavTypes();
    cb::registerVisualScriptTypes();
    cb::registerCoreTypes();
    cb::registerMissionTypes();
    cb::registerCombatTypes();
    // The gameplay scene's rating panel is the front end's star panel.
    cb::registerFrontendTypes();
    // The shipped gameplay scene's lifts (and, above, its navigation mesh).
    cb::registerGraphTypes();
    // Its pause panel carries the options screen, its HUD the HUD scale and the subtitles.
    cb::registerOptionsTypes();
    // Its manager and dialogs, on top of the missions, combat and options they drive.
    cb::registerGameplayTypes();
    // Its autoplay goals.
    cb::registerAutoplayTypes();
}

// What the gameplay scene is made of; tests change what they need before loading it.
struct GameplaySetup {
    int missions = 5;
    std::vector<std::int32_t> order = {0, 1, 2, 3, 4};
    // Fills in the authored missions once the scene's objects stand; by default each mission has three
    // plain objectives.
    std::function<void(cb::Engine&, cb::ObjectiveHandler&)> author;
    bool missionControllerOnMissionhandler = true;
    bool playerControllers = true;
    // The main camera plays music from an audio source of its own.
    bool cameraMusic = true;
};

inline cb::AssetRef<cb::AudioClip> clip(const std::string& name, float length = 1) {
    return {"sounds/" + name + ".wav", cb::AudioClip::make(name, length)};
}

// A copy source for spawned characters: a soldier carries an AI controller, a crate does not.
inline std::shared_ptr<cb::Template> objectTemplate(const std::string& name, bool soldier) {
    auto tpl = std::make_shared<cb::CodeTemplate>([name, soldier](cb::Engine& e, cb::Object* parent) {
        cb::Object* o = e.createObject(name, parent);
        if (soldier) {
            o->addComponent<cb::AIController>();
            o->addComponent<cb::CharacterMotor>();
        }
        return o;
    });
    tpl->name = name;
    return tpl;
}

inline cb::TemplateRef templateRef(const std::string& name, bool soldier) {
    cb::TemplateRef ref;
    ref.name = name;
    ref.tpl = objectTemplate(name, soldier);
    return ref;
}

inline cb::Level plainMission(const std::string& name, int objectives = 3) {
    cb::Level level;
    level.Name = name;
    level.All.resize(static_cast<std::size_t>(objectives));
    return level;
}

// The objects of the gameplay scene, by the names the tests look them up with.
inline void buildGameplay(cb::Engine& e, const GameplaySetup& setup) {
    using namespace cb;
    auto inactive = [&](const std::string& name, Object* parent = nullptr) {
        Object* o = e.createObject(name, parent);
        o->setActive(false);
        return o;
    };
    // Created first: the handler reads the controller's player when it is created.
    Object* missions = e.createObject("Missionhandler");
    auto* mc =
        setup.missionControllerOnMissionhandler ? missions->addComponent<MissionController>() : nullptr;
    Object* handlerObject = e.createObject("ObjectiveHandler");
    auto* handler = handlerObject->addComponent<ObjectiveHandler>();

    Object* ui = e.createObject("UICanvas");
    ui->setTag("UI");
    auto* manager = ui->addComponent<GameManager_KT70>();
    Object* camera = e.createObject("MainCamera");
    camera->setTag("MainCamera");
    auto* dialogs = camera->addComponent<GameDialogs_KT70>();
    if (setup.cameraMusic) {
        auto* music = camera->addComponent<AudioSource>();
        music->clip = clip("music", 120);
        music->loop = true;
    }
    dialogs->lvlComplete = clip("complete");
    dialogs->lvlFail = clip("fail");
    dialogs->buttonSound = clip("button", 0.2f);
    Object* touch = e.createObject("MobileControls");
    auto* touchCanvas = touch->addComponent<Canvas>();
    dialogs->mobileControls = touchCanvas;
    manager->MobileControls = touchCanvas;

    dialogs->successPanel = inactive("SuccessPanel", ui);
    dialogs->failedPanel = inactive("FailedPanel", ui);
    dialogs->pausedPanel = inactive("PausedPanel", ui);
    dialogs->RateUsPanel = inactive("RateUsPanel", ui);
    dialogs->PauseBtn = e.createObject("PauseBtn", ui);
    Object* controls = e.createObject("GameControls", ui);
    dialogs->GameControls = controls;
    manager->GameControls = controls;
    manager->PlayButton = e.createObject("PlayButton", ui);
    manager->ContinueBtn = e.createObject("ContinueBtn", dialogs->successPanel.get());
    manager->Tutorial = inactive("Tutorial", ui);
    manager->CAdd = e.createObject("CAdd", ui);
    manager->Missionhandler = missions;
    manager->OnSuccesTxt = e.createObject("SuccessText", dialogs->successPanel.get())->addComponent<Text>();

    Object* map = e.createObject("MiniMap");
    map->addComponent<Minimap>();
    if (mc) {
        mc->MiniMap = map;
        mc->UICanvas = ui;
        mc->MH = handler;
        auto* statement = e.createObject("MissionStatement", ui)->addComponent<Text>();
        statement->text = "as authored";
        mc->missionstatement = statement;
        mc->sound_On = e.createObject("SoundOn", ui);
        mc->sound_Off = inactive("SoundOff", ui);
        for (int i = 0; i < 4; ++i) {
            Object* p = e.createObject("Player" + std::to_string(i));
            p->setTag("Player");
            if (setup.playerControllers) p->addComponent<PlayerController>();
            p->addComponent<CharacterMotor>();
            p->addComponent<CharacterHealth>()->healthBar =
                e.createObject("HealthBar" + std::to_string(i), ui)->addComponent<Image>();
            mc->Players.emplace_back(p);
        }
        for (int m = 0; m < setup.missions; ++m) {
            mc->EnemyinLevels.emplace_back(inactive("Enemies" + std::to_string(m)));
            mc->IntroLevels.emplace_back(inactive("Intro" + std::to_string(m)));
            mc->Levels.push_back("Statement " + std::to_string(m));
        }
    }
    handler->LevelsOrder = setup.order;
    if (setup.author) {
        setup.author(e, *handler);
    } else {
        for (int m = 0; m < setup.missions; ++m)
            handler->AllObjectives.push_back(plainMission("M" + std::to_string(m)));
    }
}

class GameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cb::Log::setEcho(false);
        registerGameplaySceneTypes();
        static int serial = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("cellblock-game-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::remove_all(dir_);
        engine_ = std::make_unique<cb::Engine>();
        std::string error;
        auto s = cb::Store::open(dir_, &error);
        ASSERT_TRUE(s) << error;
        engine_->setStore(std::move(s));
        cb::installNullPresentation(*engine_);
        cb::installCharacterHooks(*engine_);
        cb::GlobalScripts::CurrLevelIndex = 0;
        cb::GlobalScripts::CurrPlayer = 0;
        cb::GameDialogs_KT70::rateUsFlag = false;
        cb::GameDialogs_KT70::isGameOver = false;
        markLog();
    }
    void TearDown() override {
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }

    cb::Engine& engine() { return *engine_; }
    cb::Store& store() { return engine_->store(); }

    // Loads the gameplay scene now; a reload builds it again from the same setup.
    void loadGameplay(GameplaySetup setup = {}) {
        loadScene([setup](cb::Engine& e) { buildGameplay(e, setup); });
    }
    void loadScene(std::function<void(cb::Engine&)> build, const std::string& name = "gameplay") {
        cb::SceneSource source;
        source.name = name;
        source.prepare = [build](cb::Engine&, std::string*) { return cb::SceneSource::Builder(build); };
        ASSERT_TRUE(engine_->loadSceneNow(source));
    }

    cb::GameManager_KT70& manager() { return *cb::GameManager_KT70::instance.get(); }
    cb::GameDialogs_KT70& dialogs() { return *cb::GameDialogs_KT70::instance.get(); }
    cb::ObjectiveHandler& handler() { return *cb::ObjectiveHandler::instance.get(); }
    cb::MissionController& controller() { return *cb::MissionController::instance.get(); }
    cb::Object* find(const std::string& path) { return engine_->findIncludingInactive(path); }
    bool active(const std::string& path) {
        cb::Object* o = find(path);
        return o && o->activeInHierarchy();
    }

    void markLog() { mark_ = cb::Log::written(); }
    int logCount(const std::string& text, cb::LogLevel level = cb::LogLevel::Info) const {
        int n = 0;
        for (const cb::LogLine& l : cb::Log::since(mark_)) n += l.level == level && l.text == text;
        return n;
    }
    int countLevel(cb::LogLevel level) const {
        int n = 0;
        for (const cb::LogLine& l : cb::Log::since(mark_)) n += l.level == level;
        return n;
    }
    std::vector<std::string> logTexts() const {
        std::vector<std::string> out;
        for (const cb::LogLine& l : cb::Log::since(mark_)) out.push_back(l.text);
        return out;
    }

    // Names of the sounds started since the last sound mark.
    void markSounds() { soundMark_ = cb::AudioSystem::of(*engine_)->mark(); }
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        for (const cb::SoundStart& s : cb::AudioSystem::of(*engine_)->since(soundMark_))
            out.push_back(s.name);
        return out;
    }

    // Game time at the headless frame rate.
    void seconds(double s) { engine_->runFrames(static_cast<int>(s * 60 + 0.5)); }

  private:
    std::filesystem::path dir_;
    std::unique_ptr<cb::Engine> engine_;
    std::size_t mark_ = 0;
    std::size_t soundMark_ = 0;
};

}  // namespace cbtest
