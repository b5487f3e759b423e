#pragma once
// The base of everything objects collide with: box, sphere and capsule colliders and the character
// controller. A collider joins its engine's physics world when enabled and leaves it at once when it
// is disabled, its object deactivated or destroyed. It follows its object's world transform and scale,
// also when a parent moves. On an object with a Rigidbody its solid colliders make up the body; a
// trigger never pushes anything, it only reports overlaps (see PhysicsWorld.h for the messages).
//
// Fields are plain: a change made at run time (size, isTrigger, ...) takes effect at the next fixed step
// (or PhysicsWorld::syncTransforms()).
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace cb {

class PhysicsWorld;
class Rigidbody;
template <class T>
class Type;
namespace physics {
struct Proxy;
struct BulletWorld;
}  // namespace physics

// A collider's geometry in its object's frame at the object's scale.
struct ColliderShape {
    enum class Kind : std::uint8_t { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vec3 center;
    Vec3 halfExtents;  // box
    float radius = 0;  // sphere, capsule
    float height = 0;  // capsule, end to end
    int axis = 1;      // capsule: 0 x, 1 y, 2 z
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
  public:
    Vec3 center;  // in the object's frame
    bool isTrigger = false;

    Collider() = default;
    // A copy (template copies, instantiate) starts outside any world with the same settings.
    Collider(const Collider& other) : Component(other), center(other.center), isTrigger(other.isTrigger) {}
    Collider& operator=(const Collider& other) {
        center = other.center;
        isTrigger = other.isTrigger;
        return *this;
    }
    static void describe(Type<Collider>& t);

    // The geometry at a given object scale.
    virtual ColliderShape shape(Vec3 scale) const = 0;
    // Whether it reports overlaps instead of colliding (a controller is always solid).
    virtual bool trigger() const { return isTrigger; }
    // The enabled rigid body on the same object that this collider belongs to, if any.
    Rigidbody* attachedRigidbody() const;
    bool inWorld() const { return world_ != nullptr; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  protected:
    physics::BulletWorld* physicsWorld() const { return world_; }

  private:
    friend struct physics::BulletWorld;
    physics::BulletWorld* world_ = nullptr;
    physics::Proxy* proxy_ = nullptr;  // where it sits in the world, once built
    int slot_ = 0;
    std::uint32_t serial_ = 0;  // names it in the world's pair table while it is in the world
};

}  // namespace cb
