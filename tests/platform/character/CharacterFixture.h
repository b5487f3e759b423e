#pragma once
// An engine with physics, the headless presentation (UI input, animators) and the character pack, with
// short ways to lay out ground, walls and player-sized characters.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animator.h"
#include "platform/backend/Presentation.h"
#include "platform/character/CharacterHealth.h"
#include "platform/character/CharacterMotor.h"
#include "platform/character/CharacterPack.h"
#include "platform/character/CharacterTypes.h"
#include "platform/character/HitInfo.h"
#include "platform/character/PlayerController.h"
#include "platform/character/ThirdPersonCamera.h"
#include "platform/engine/Binding.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"

namespace cbtest {

// Hooks a test can open and close, counting what the pack asks of them.
struct TestHooks : cb::CharacterPack {
    bool closed = false;
    mutable int deaths = 0, motorDeaths = 0;
    bool gateClosed(const cb::Engine&) const override { return closed; }
    void died(cb::Object& who, const cb::HitInfo& hit) const override {
        ++deaths;
        CharacterPack::died(who, hit);
    }
    void motorDied(cb::CharacterMotor&) const override { ++motorDeaths; }
};

// A weapon that keeps a journal of what the motor asks of it.
struct TestWeapon : cb::Weapon {
    bool ready = true;
    int shots = 0;
    std::vector<bool> held;
    cb::Vec3 lastTarget;
    bool fire(const cb::Vec3& target) override {
        if (!ready) return false;
        ++shots;
        lastTarget = target;
        return true;
    }
    void setHeld(bool h) override { held.push_back(h); }
};

// Feet on the ground at y 0: a 1.8 m capsule of radius 0.4 with 0.08 of skin stands at 0.98.
constexpr float kStandY = 0.98f;

class CharacterTest : public ::testing::Test {
  public:
    void SetUp() override {
        cb::Log::setEcho(false);
        cb::registerEngineTypes();
        cb::registerPhysicsTypes();
        cb::registerRenderTypes();
        cb::registerUiTypes();
        cb::registerAnimTypes();
        cb::registerCharacterTypes();
        cb::registry().add<TestWeapon>("TestWeapon");
        engine = std::make_unique<cb::Engine>();
        cb::installPhysics(*engine);
        cb::installNullPresentation(*engine);
        hooks = &static_cast<TestHooks&>(cb::installCharacterPack(*engine, std::make_unique<TestHooks>()));
        mark = cb::Log::written();
    }
    void TearDown() override { engine.reset(); }

    void frames(int n) { engine->runFrames(n); }

    cb::Object* box(const std::string& name, cb::Vec3 at, cb::Vec3 size) {
        cb::Object* o = engine->createObject(name);
        o->setPosition(at);
        o->addComponent<cb::BoxCollider>()->size = size;
        return o;
    }
    cb::Object* ground() { return box("Ground", {0, -0.5f, 0}, {200, 1, 200}); }

    // A character standing with its feet at `feet`, looking along +z.
    cb::CharacterMotor* character(const std::string& name, cb::Vec3 feet = {}) {
        cb::Object* o = engine->createObject(name);
        o->setPosition(feet + cb::Vec3{0, kStandY, 0});
        auto* cc = o->addComponent<cb::CharacterController>();
        cc->height = 1.8f;
        cc->radius = 0.4f;
        auto* motor = o->addComponent<cb::CharacterMotor>();
        o->addComponent<cb::CharacterHealth>();
        o->addComponent<cb::Animator>();
        return motor;
    }
    // Drives the motor with the same input every frame, as a controller would.
    void drive(cb::CharacterMotor* m, cb::Vec3 dir, float magnitude, int n) {
        for (int i = 0; i < n; ++i) {
            m->inputMovement(dir, magnitude);
            frames(1);
        }
    }
    int warnings() const {
        int n = 0;
        for (const cb::LogLine& l : cb::Log::since(mark)) n += l.level == cb::LogLevel::Warning;
        return n;
    }

    std::unique_ptr<cb::Engine> engine;
    TestHooks* hooks = nullptr;
    std::size_t mark = 0;
};

}  // namespace cbtest
