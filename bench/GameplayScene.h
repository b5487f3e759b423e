#pragma once
// The shipped gameplay scene on an engine set up as the game sets one up (every type, the physics,
// tweens, the character hooks, the ads, a store in a folder of its own), brought to play the way a
// player gets there: the scene loads, the camera tour runs, the play button is pressed and the intro
// sets up the mission's first objective. Then every mission's soldiers can be put in at once.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/Types.h"
#include "combat/DamageManager.h"
#include "core/GlobalScripts.h"
#include "gameplay/GameManager_KT70.h"
#include "missions/MissionController.h"
#include "missions/MissionTuning.h"
#include "missions/ObjectiveHandler.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/character/AIController.h"
#include "platform/character/CharacterHealth.h"
#include "platform/character/HitScanGun.h"
#include "platform/engine/Binding.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/Store.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiTypes.h"

// The value of a "--NAME=value" option of ours, taken out of argv before the benchmark library reads
// the rest; null when it is not given.
inline const char* takeOption(int& argc, char** argv, const char* prefix) {
    const std::size_t n = std::char_traits<char>::length(prefix);
    for (int i = 1; i < argc; ++i) {
        if (std::char_traits<char>::compare(argv[i], prefix, n) == 0) {
            const char* value = argv[i] + n;
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            return value;
        }
    }
    return nullptr;
}

// The type registry's order splits the engine's own floors from the packages and the game above them.
inline int engineTypeCount() {
    static const int count = [] {
        cb::Log::setEcho(false);
        cb::registerEngineTypes();
        cb::registerPhysicsTypes();
        cb::registerRenderTypes();
        cb::registerUiTypes();
        cb::registerAudioTypes();
        cb::registerAnimTypes();
        const int n = static_cast<int>(cb::registry().components().size());
        cb::registerAllTypes();
        return n;
    }();
    return count;
}

class GameplayScene {
  public:
    // `install` puts the subsystems on the engine (headless or with a window).
    template <class Install>
    explicit GameplayScene(Install&& install, int mission = 0) {
        engineTypeCount();
        cb::GlobalScripts::CurrLevelIndex = mission;
        char folder[] = "/tmp/cellblock-bench-XXXXXX";
        if (mkdtemp(folder)) dataDir_ = folder;
        std::string error;
        engine.assets().setRoot(CELLBLOCK_ASSET_DIR);
        engine.setStore(cb::Store::open(dataDir_, &error));
        engine.setBuildList(cb::loadBuildList(engine, CELLBLOCK_ASSET_DIR, &error));
        install(engine);
    }
    ~GameplayScene() {
        if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_);
    }

    // Loads the scene and plays up to the first objective in force, as the scenarios do; false with
    // the reason when the scene does not get there.
    bool toPlay(std::string* why) {
        if (!engine.loadSceneNow(1))
            return fail(why, "the gameplay scene did not load: " + engine.sceneLoadError());
        // The full-screen ad and the camera tour, which ends at the play button with time frozen.
        auto playButton = [&]() -> cb::Button* {
            cb::GameManager_KT70* manager = cb::GameManager_KT70::instance.get();
            cb::Object* play = manager ? manager->PlayButton.get() : nullptr;
            cb::Button* button = play ? play->getComponent<cb::Button>() : nullptr;
            return button && button->isActiveAndEnabled() && engine.time().timeScale == 0 ? button : nullptr;
        };
        if (!runUntil(playButton, 60) || !playButton()->press()) return fail(why, "no play button to press");
        // The intro, whose end sets up objective 0.
        auto started = [] {
            cb::ObjectiveHandler* handler = cb::ObjectiveHandler::instance.get();
            return handler && handler->Started;
        };
        if (!runUntil(started, 60)) return fail(why, "the first objective was not set up");
        if (cb::GameManager_KT70::instance->State != cb::GameStates::Start)
            return fail(why, "play did not start");
        return true;
    }

    // Frames until `done` holds, for at most `seconds` of frames; whether it came to hold.
    template <class Done>
    bool runUntil(Done&& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            engine.frame(1.0 / 60);
        }
        return static_cast<bool>(done());
    }

    // Every mission's enemy group and every objective's characters and objects at once: the copies an
    // objective spawns (tuned as the mission handler tunes them) and the placed objects it shows.
    // Returns the soldiers (AI controllers) now in the scene.
    int spawnEveryMission() {
        cb::ObjectiveHandler* handler = cb::ObjectiveHandler::instance.get();
        cb::MissionController* controller = cb::MissionController::instance.get();
        if (controller) {
            for (const cb::Ref<cb::Object>& group : controller->EnemyinLevels) {
                if (cb::Object* g = group.get()) g->setActive(true);
            }
        }
        if (handler) {
            for (std::size_t m = 0; m < handler->AllObjectives.size(); ++m) {
                const auto mission = static_cast<std::int32_t>(m);
                std::vector<cb::Objective>& all = handler->AllObjectives[m].All;
                for (std::size_t k = 0; k < all.size(); ++k) {
                    const auto progress = static_cast<std::int32_t>(k);
                    spawnObjective(
                        all[k],
                        k == 0 ? cb::missionStartDistances(mission) : cb::objectiveChangeDistances(mission),
                        k == 0 ? cb::missionStartTuning(mission)
                               : cb::objectiveChangeTuning(mission, progress));
                }
            }
        }
        engine.frame(1.0 / 60);  // the copies start
        return static_cast<int>(engine.findObjectsOfType<cb::AIController>().size());
    }

    // Every soldier knows where the player is, as if it had been shot at.
    void alertEveryone() {
        for (cb::AIController* ai : engine.findObjectsOfType<cb::AIController>()) ai->OnHit();
    }

    // The player lives through any amount of fire.
    void keepPlayerAlive() {
        cb::DamageManager::plHP = 1'000'000'000;
        if (cb::MissionController* mc = cb::MissionController::instance.get()) {
            if (cb::Object* player = mc->Player.get()) {
                if (auto* health = player->getComponent<cb::CharacterHealth>())
                    health->health = health->maxHealth = 1e9f;
            }
        }
    }

    // Rounds fired by every gun in the scene so far.
    long long shotsFired() {
        long long n = 0;
        for (cb::HitScanGun* gun : engine.findObjectsOfType<cb::HitScanGun>(true)) n += gun->shotsFired();
        return n;
    }

    int aware() {
        int n = 0;
        for (cb::AIController* ai : engine.findObjectsOfType<cb::AIController>()) n += ai->isAware() ? 1 : 0;
        return n;
    }

    // Switches off every component of the packages and the game (everything but the engine's own:
    // transforms, colliders, bodies, renderers, widgets, sound, animators). Returns how many.
    int switchOffGame() {
        const int engineTypes = engineTypeCount();
        std::vector<cb::Ref<cb::Component>> game;
        for (cb::Object* o : engine.objects()) {
            for (cb::Component* c : o->components()) {
                if (c->type().order >= engineTypes && c->enabled()) game.emplace_back(c);
            }
        }
        int off = 0;
        for (const cb::Ref<cb::Component>& c : game) {
            if (cb::Component* live = c.get()) {
                live->setEnabled(false);
                ++off;
            }
        }
        return off;
    }

    void run(double seconds) {
        const int frames = static_cast<int>(seconds * 60 + 0.5);
        for (int i = 0; i < frames; ++i) engine.frame(1.0 / 60);
    }

    cb::Engine engine;

  private:
    static bool fail(std::string* why, std::string text) {
        if (why) *why = std::move(text);
        return false;
    }

    void spawnObjective(cb::Objective& o, const cb::AiDistances& common,
                        std::span<const cb::TuningRow> rows) {
        std::vector<cb::Object*> copies;
        for (cb::AssociatedObject& a : o.AsociatedObjects) {
            cb::Object* anchor = a.AObject.get();
            cb::Object* copy = a.Instanced.get();
            if (!a.Prefab) {
                if (anchor) anchor->setActive(true);
            } else if (!copy && anchor) {
                copy = engine.instantiate(*a.Prefab.get(), anchor->position(), anchor->rotation(), nullptr);
                if (auto* ai = copy->getComponent<cb::AIController>()) cb::applyDistances(*ai, common);
            }
            copies.push_back(copy);
        }
        cb::tuneCharacters(copies, rows, "every mission at once");
        for (const cb::Ref<cb::Object>& shown : o.AsociatedObjectsToEnable) {
            if (cb::Object* s = shown.get()) s->setActive(true);
        }
    }

    std::string dataDir_;
};
