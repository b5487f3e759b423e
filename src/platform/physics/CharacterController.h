#pragma once
// A capsule moved by code rather than by forces: move() slides along what it runs into, climbs steps
// up to stepOffset and slopes up to slopeLimit, and reports every collision of the move to its object's
// components as OnControllerColliderHit(const cb::ControllerHit&) once the move is done. Gravity is the
// caller's business. The capsule stays upright and keeps skinWidth of air between itself and what it
// touches. Other bodies, triggers and ray casts see it as a solid capsule collider.
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsEvents.h"

namespace cb {

struct CollisionFlags {
    enum : int { None = 0, Sides = 1, Above = 2, Below = 4 };
};

class CharacterController : public Collider {
  public:
    float height = 2;  // end to end, at least the diameter
    float radius = 0.5f;
    float slopeLimit = 45;  // degrees
    float stepOffset = 0.3f;
    float skinWidth = 0.08f;
    float minMoveDistance = 0.001f;  // shorter moves do nothing

    CharacterController() = default;
    CharacterController(const CharacterController& o)
        : Collider(o),
          height(o.height),
          radius(o.radius),
          slopeLimit(o.slopeLimit),
          stepOffset(o.stepOffset),
          skinWidth(o.skinWidth),
          minMoveDistance(o.minMoveDistance) {}
    CharacterController& operator=(const CharacterController&) = delete;
    static void describe(Type<CharacterController>& t);

    // Moves by `motion` in world units; returns the CollisionFlags of this move.
    int move(Vec3 motion);
    // Touched ground during the last move.
    bool isGrounded() const { return (flags_ & CollisionFlags::Below) != 0; }
    int collisionFlags() const { return flags_; }
    // Distance actually travelled by the last move over the frame time.
    Vec3 velocity() const { return velocity_; }

    ColliderShape shape(Vec3 scale) const override;
    bool trigger() const override { return false; }

  private:
    friend struct physics::BulletWorld;
    struct Touch {
        Ref<Collider> collider;
        Vec3 point, normal;
    };
    int flags_ = 0;
    Vec3 velocity_;
    // What moves since the last fixed step ran into: the world turns these into collision events.
    std::vector<Touch> touches_, lastTouches_;
    bool movedSinceStep_ = false;
};

}  // namespace cb
