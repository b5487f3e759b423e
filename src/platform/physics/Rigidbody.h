#pragma once
// A simulated body made of the solid colliders on its own object (none: a point mass that only falls).
// It writes its pose back to the object after every fixed step; moving the object in code teleports it.
// A kinematic body instead follows its object, pushing dynamic bodies out of its way.
// Adding one at run time to an object that already has colliders works: they become the body.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace cb {

template <class T>
class Type;
namespace physics {
struct BulletWorld;
struct Proxy;
}  // namespace physics

enum class ForceMode {
    Force,          // newtons, spread over the next fixed step (the default)
    Acceleration,   // the same, ignoring mass
    Impulse,        // newton-seconds: the momentum changes at once
    VelocityChange  // the velocity changes at once, ignoring mass
};

class Rigidbody : public Component {
  public:
    float mass = 1;
    float drag = 0;  // per step the velocity is divided by (1 + drag * step)
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;
    // The simulation writes these after every step and reads them before the next, so setting one
    // from code takes effect at the next step. Angular velocity in radians per second, world axes.
    Vec3 velocity;
    Vec3 angularVelocity;

    Rigidbody() = default;
    // A copy starts outside any world, at rest, with the same settings.
    Rigidbody(const Rigidbody& o)
        : Component(o),
          mass(o.mass),
          drag(o.drag),
          angularDrag(o.angularDrag),
          useGravity(o.useGravity),
          isKinematic(o.isKinematic),
          freezeRotation(o.freezeRotation) {}
    Rigidbody& operator=(const Rigidbody&) = delete;
    static void describe(Type<Rigidbody>& t);

    // Ignored by kinematic bodies. A sleeping body wakes up.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    bool isSleeping() const;
    void wakeUp();
    void sleep();
    bool inWorld() const { return world_ != nullptr; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend struct physics::BulletWorld;
    physics::BulletWorld* world_ = nullptr;
    physics::Proxy* proxy_ = nullptr;
    Vec3 pendingForce_;  // newtons for the next step
    bool pendingWake_ = false;
    bool pendingSleep_ = false;
    Vec3 sentVelocity_, sentAngular_;  // the velocities the world last exchanged with the body
};

}  // namespace cb
