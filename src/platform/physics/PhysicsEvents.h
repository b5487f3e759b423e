#pragma once
// The records physics hands to game code: a collision as one of its two objects sees it, a hit of a
// character controller's move, and a ray hit. They carry checked references, so a record kept past the
// call reads the other side as gone once it is destroyed.
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace cb {

class CharacterController;
class Collider;
class Object;
class Rigidbody;
template <class T>
class Type;

// Passed by reference to OnCollisionEnter / OnCollisionExit(const cb::Collision&).
struct Collision {
    Ref<Collider> collider;    // the other collider
    Ref<Object> object;        // its object
    Ref<Rigidbody> rigidbody;  // its rigid body, when it has one
    Vec3 point;                // the deepest contact point
    Vec3 normal;               // from the other collider towards this one
    Vec3 relativeVelocity;     // this object's velocity minus the other's, at the contact
    static void describe(Type<Collision>& t);
};

// Passed by reference to OnControllerColliderHit(const cb::ControllerHit&), once per collision of a move.
struct ControllerHit {
    Ref<CharacterController> controller;
    Ref<Collider> collider;  // what the controller ran into
    Ref<Object> object;
    Ref<Rigidbody> rigidbody;
    Vec3 point;
    Vec3 normal;           // of the surface hit, pointing towards the controller
    Vec3 moveDirection;    // the direction of the part of the move that hit (across, up or down)
    float moveLength = 0;  // how far the move had gone when it hit
    static void describe(Type<ControllerHit>& t);
};

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;  // from the ray's origin
    Ref<Collider> collider;
    Ref<Object> object;
    Ref<Rigidbody> rigidbody;
    bool isTrigger = false;
    static void describe(Type<RaycastHit>& t);
};

}  // namespace cb
