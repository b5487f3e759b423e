#pragma once
// For the weapons and models: an engine with physics and the null presentation, the character and
// minimap packs' types, the repository's assets and templates, small builders for colliders and guns,
// and a component that records the hit records and integer damage it receives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/backend/Presentation.h"
#include "platform/character/CharacterTypes.h"
#include "platform/character/HitInfo.h"
#include "platform/character/HitScanGun.h"
#include "platform/engine/Binding.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneFile.h"
#include "platform/minimap/MinimapTypes.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"

namespace cbtest {

struct HitLog : cb::Component {
    std::vector<cb::HitInfo> hits;
    std::vector<int> damage;
    void OnHit(const cb::HitInfo& h) { hits.push_back(h); }
    void ApplyDamage(int amount) { damage.push_back(amount); }
    static void describe(cb::Type<HitLog>& t) {
        t.op("OnHit", &HitLog::OnHit).op("ApplyDamage", &HitLog::ApplyDamage);
    }
};

class ArmsTest : public ::testing::Test {
  public:
    void SetUp() override {
        cb::Log::setEcho(false);
        cb::registerEngineTypes();
        cb::registerRenderTypes();
        cb::registerUiTypes();
        cb::registerAudioTypes();
        cb::registerAnimTypes();
        cb::registerPhysicsTypes();
        cb::registerCharacterTypes();
        cb::registerMinimapTypes();
        if (!cb::registry().find<HitLog>()) cb::registry().add<HitLog>("CharacterTestHitLog");
        engine = std::make_unique<cb::Engine>();
        engine->assets().setRoot(CELLBLOCK_SOURCE_DIR "/assets");
        cb::setTemplateFolder(*engine, CELLBLOCK_SOURCE_DIR "/assets/templates");
        world = &cb::installPhysics(*engine);
        cb::installNullPresentation(*engine);
    }
    void TearDown() override { engine.reset(); }

    void frames(int n) { engine->runFrames(n); }
    void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }

    cb::Object* make(const std::string& name, cb::Vec3 at, cb::Object* parent = nullptr) {
        cb::Object* o = engine->createObject(name, parent);
        o->setPosition(at);
        return o;
    }
    cb::Object* box(const std::string& name, cb::Vec3 at, cb::Vec3 size, bool trigger = false,
                    cb::Object* parent = nullptr) {
        cb::Object* o = make(name, at, parent);
        auto* c = o->addComponent<cb::BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return o;
    }
    HitLog* target(const std::string& name, cb::Vec3 at, cb::Vec3 size = {1, 1, 1}) {
        return box(name, at, size)->addComponent<HitLog>();
    }
    // A character-sized capsule standing at `at`.
    cb::Object* person(const std::string& name, cb::Vec3 at) {
        cb::Object* o = make(name, at);
        auto* cc = o->addComponent<cb::CharacterController>();
        cc->height = 1.8f;
        cc->radius = 0.4f;
        cc->center = {0, 0.9f, 0};
        return o;
    }
    // A gun that fires as often as asked, straight where it is aimed, held by `holder` (or nobody).
    cb::HitScanGun* gun(cb::Object* holder, cb::Vec3 at) {
        cb::Object* o = make("Gun", at, holder);
        auto* g = o->addComponent<cb::HitScanGun>();
        g->fireRate = 0;
        g->spread = 0;
        g->magazineSize = g->ammo = 1000;
        g->holder = holder;
        return g;
    }
    // Loads a scene from JSON text now; fails the test when it is refused.
    void scene(const std::string& json) {
        ASSERT_TRUE(engine->loadSceneNow(cb::sceneFromText("Test", json, "test.json")))
            << engine->sceneLoadError();
    }
    cb::Object* find(const std::string& path) const { return engine->findIncludingInactive(path); }

    std::unique_ptr<cb::Engine> engine;
    cb::PhysicsWorld* world = nullptr;
};

inline float angleDegrees(cb::Vec3 a, cb::Vec3 b) {
    const float c = std::clamp(cb::dot(a.normalized(), b.normalized()), -1.0f, 1.0f);
    return std::acos(c) * cb::kRad2Deg;
}

}  // namespace cbtest
