#pragma once
// A stand-in for the player's legs in fixture scenes: it walks its object's character controller to a
// destination at a steady speed, falls under gravity, and rides what it stands on (a lift's car moves
// it along). Scenarios steer it with `set PATH FixtureWalker destination [x, y, z]` and `walking true`;
// it writes "NAME arrived" and stops when it gets there. Only tests use it.
#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsEvents.h"

namespace cb {

class FixtureWalker : public Component {
  public:
    Vec3 destination;  // only x and z count
    bool walking = false;
    float speed = 2;  // units per second
    float gravity = 9.81f;

    static void describe(Type<FixtureWalker>& t);
    void onPhysicsStep() override;
    void OnControllerColliderHit(const ControllerHit& hit);

  private:
    float fall_ = 0;  // vertical speed, down negative
    Ref<Object> ground_;
    Vec3 groundAt_;  // where the ground was when last stood on
};

}  // namespace cb
