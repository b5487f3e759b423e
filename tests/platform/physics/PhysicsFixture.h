/*
 * Runs each test on a fresh engine and turns the physics calls its objects receive into lines of
 * text that can be compared. A test builds its objects with the fixture's helpers and advances
 * time with steps(); the engine then calls the handlers that Probe registers, and these write to
 * one journal shared by the whole process. takeFolded() reads that journal and empties it, so each
 * call covers what happened since the last. Because the journal outlives the engine, it is cleared
 * both before and after a test.
 */
#pragma once
// An engine with a physics world, short ways to build bodies and volumes, and a probe component that
// writes every physics call it gets into a journal ("Volume:enter Ball").
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace cbtest {

// A static inside an inline function is one object for the whole program, so components declared
// in a test file write to the same journal as Probe.
inline std::vector<std::string>& physicsJournal() {
    static std::vector<std::string> j;
    return j;
}

inline std::string nameOf(const cb::Collider* c) {
    return c ? c->object().name() : "none";
}

// The journal keeps only names and order; the collisions and hits are stored as well, so a test
// can check points, normals and velocities. There is no handler for a lasting solid contact, so a
// ball at rest on the ground adds nothing after its "touch".
struct Probe : cb::Component {
    std::vector<cb::Collision> collisions;
    std::vector<cb::ControllerHit> hits;
    void OnTriggerEnter(cb::Collider* other) { note("enter " + nameOf(other)); }
    void OnTriggerStay(cb::Collider* other) { note("stay " + nameOf(other)); }
    void OnTriggerExit(cb::Collider* other) { note("exit " + nameOf(other)); }
    void OnCollisionEnter(const cb::Collision& c) {
        collisions.push_back(c);
        note("touch " + nameOf(c.collider.get()));
    }
    void OnCollisionExit(const cb::Collision& c) { note("part " + nameOf(c.collider.get())); }
    void OnControllerColliderHit(const cb::ControllerHit& h) {
        hits.push_back(h);
        note("hit " + nameOf(h.collider.get()));
    }
    void note(const std::string& what) { physicsJournal().push_back(object().name() + ":" + what); }
    static void describe(cb::Type<Probe>& t) {
        t.op("OnTriggerEnter", &Probe::OnTriggerEnter)
            .op("OnTriggerStay", &Probe::OnTriggerStay)
            .op("OnTriggerExit", &Probe::OnTriggerExit)
            .op("OnCollisionEnter", &Probe::OnCollisionEnter)
            .op("OnCollisionExit", &Probe::OnCollisionExit)
            .op("OnControllerColliderHit", &Probe::OnControllerColliderHit);
    }
};

// Takes the journal, folding runs of the same line into "line*" so a table can state a sequence.
inline std::string takeFolded() {
    // For example, the lines "A:enter B", "A:stay B", "A:stay B", "A:stay B", "A:exit B" give
    // "A:enter B | A:stay B* | A:exit B". Only neighbouring lines fold: two probes that take turns
    // writing "stay" are listed in full.
    std::string out;
    std::string last;
    bool starred = false;
    for (const std::string& line : physicsJournal()) {
        if (line == last) {
            // One star however long the run is, so the expected text doesn't depend on the number
            // of steps.
            if (!starred) out += "*";
            starred = true;
            continue;
        }
        if (!out.empty()) out += " | ";
        out += line;
        last = line;
        starred = false;
    }
    physicsJournal().clear();
    return out;
}

class PhysicsTest : public ::testing::Test {
  public:
    // A test may call TearDown() and SetUp() again to start afresh in mid-test, so everything here
    // has to bear being repeated.
    void SetUp() override {
        cb::registerPhysicsTypes();
        cb::registry().add<Probe>("Probe");
        cb::Log::setEcho(false);
        physicsJournal().clear();
        engine = std::make_unique<cb::Engine>();
        world = &cb::installPhysics(*engine);
    }
    void TearDown() override {
        // The engine goes first, so that lines written while its objects are destroyed are cleared
        // too.
        engine.reset();
        physicsJournal().clear();
    }

    // One fixed step per frame.
    void steps(int n) { engine->runFrames(n, 0.02); }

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
    cb::Object* sphere(const std::string& name, cb::Vec3 at, float radius, bool trigger = false) {
        cb::Object* o = make(name, at);
        auto* c = o->addComponent<cb::SphereCollider>();
        c->radius = radius;
        c->isTrigger = trigger;
        return o;
    }
    // The slab is 1 m thick, so its centre goes half a metre below the wanted surface: top = 0
    // puts it at y = -0.5.
    cb::Object* ground(float top = 0) { return box("Ground", {0, top - 0.5f, 0}, {100, 1, 100}); }
    static cb::Rigidbody* body(cb::Object* o, bool gravity = true, bool kinematic = false) {
        auto* rb = o->addComponent<cb::Rigidbody>();
        rb->useGravity = gravity;
        rb->isKinematic = kinematic;
        return rb;
    }
    static Probe* probe(cb::Object* o) { return o->addComponent<Probe>(); }

    std::unique_ptr<cb::Engine> engine;
    cb::PhysicsWorld* world = nullptr;
};

}  // namespace cbtest
