/*
 * Turns calls from game code into velocity changes or pending requests, which BulletWorld reaches
 * as a friend of the class. Only impulses and velocity changes act on the public fields here;
 * forces and sleep or wake requests stay in private members. Enabling enrolls the body with the
 * engine's physics world, if it has one, and disabling or destroying withdraws it.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include "platform/physics/BulletWorld.h"

namespace cb {

void Rigidbody::describe(Type<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("freezeRotation", &Rigidbody::freezeRotation)
        .field("velocity", &Rigidbody::velocity)
        .field("angularVelocity", &Rigidbody::angularVelocity);
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
    if (isKinematic) return;
    // A mass of zero or less counts as 0.001, which keeps the impulse division finite: an impulse
    // of 2 then adds 2000 to the velocity.
    const float m = mass > 0 ? mass : 1e-3f;
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += force;
            break;
        case ForceMode::Acceleration:
            // Multiplied by the mass so the sum stays in newtons: 3 on a mass of 2 adds 6, which
            // moves the body as 3 would.
            pendingForce_ += force * m;
            break;
        case ForceMode::Impulse:
            velocity += force / m;
            break;
        case ForceMode::VelocityChange:
            velocity += force;
            break;
    }
    pendingWake_ = true;
}

// Reads Bullet's activation state, so a body without a proxy or collision object counts as awake,
// and sleep() alone does not change the answer.
bool Rigidbody::isSleeping() const {
    return proxy_ && proxy_->co && proxy_->co->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::wakeUp() {
    // Each of wakeUp() and sleep() clears the other's request, so the later call wins.
    pendingSleep_ = false;
    pendingWake_ = true;
}

void Rigidbody::sleep() {
    pendingWake_ = false;
    pendingSleep_ = true;
}

namespace {
// Said once per engine.
struct RigidbodyWithoutWorld {
    bool told = false;
};
}  // namespace

void Rigidbody::onEnable() {
    if (physics::BulletWorld* w = physics::worldOf(engine())) {
        w->enroll(*this);
    } else {
        bool& told = engine().context<RigidbodyWithoutWorld>().told;
        if (!told) Log::warning("Rigidbody on " + object().path() + ": the engine has no physics world");
        told = true;
    }
}

void Rigidbody::onDisable() {
    if (world_) world_->withdraw(*this);
}

void Rigidbody::onDestroy() {
    if (world_) world_->withdraw(*this);
}

}  // namespace cb
