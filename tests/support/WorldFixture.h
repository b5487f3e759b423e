#pragma once
// An engine with a physics world, short ways to put objects, volumes and bodies in it, frames of one
// physics step each, and the log read back since a mark: for tests of components that live in the
// world (props, graphs, the node library). A test registers the types it uses in registerTypes().
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace cbtest {

class WorldTest : public ::testing::Test {
  public:
    void SetUp() override {
        cb::Log::setEcho(false);
        cb::registerPhysicsTypes();
        registerTypes();
        engine = std::make_unique<cb::Engine>();
        world = &cb::installPhysics(*engine);
        markLog();
    }
    void TearDown() override { engine.reset(); }
    virtual void registerTypes() {}

    // One fixed step per frame.
    void steps(int n) { engine->runFrames(n, 0.02); }
    void seconds(double s) { steps(static_cast<int>(s * 50 + 0.5)); }

    cb::Object* make(const std::string& name, cb::Vec3 at, cb::Object* parent = nullptr) {
        cb::Object* o = engine->createObject(name, parent);
        o->setPosition(at);
        return o;
    }
    cb::Object* box(const std::string& name, cb::Vec3 at, cb::Vec3 size, bool trigger = false) {
        cb::Object* o = make(name, at);
        auto* c = o->addComponent<cb::BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return o;
    }
    cb::Object* ground(float top = 0) { return box("Ground", {0, top - 0.5f, 0}, {100, 1, 100}); }
    static cb::Rigidbody* body(cb::Object* o, bool gravity = true) {
        auto* rb = o->addComponent<cb::Rigidbody>();
        rb->useGravity = gravity;
        return rb;
    }

    void markLog() { mark = cb::Log::written(); }
    std::vector<std::string> lines(cb::LogLevel level) const {
        std::vector<std::string> out;
        for (const cb::LogLine& l : cb::Log::since(mark)) {
            if (l.level == level) out.push_back(l.text);
        }
        return out;
    }
    int logged(cb::LogLevel level) const { return static_cast<int>(lines(level).size()); }
    int count(const std::string& text) const {
        int n = 0;
        for (const cb::LogLine& l : cb::Log::since(mark)) n += l.text == text;
        return n;
    }

    std::unique_ptr<cb::Engine> engine;
    cb::PhysicsWorld* world = nullptr;
    std::size_t mark = 0;
};

}  // namespace cbtest
