#pragma once
// The physics world of one engine, on Bullet; installPhysics(engine) (PhysicsTypes.h) puts one on it.
//
// Each fixed step (0.02 s, right after the components' onPhysicsStep) it brings colliders and kinematic
// bodies to their objects' transforms, steps the simulation once, writes rigid-body poses and velocities
// back to their objects, then sends these messages by name to every component of both objects:
//   OnTriggerExit, OnTriggerEnter, OnTriggerStay (cb::Collider* other): one of the two is a trigger;
//       stay comes once per step while they overlap, from the step after the enter
//   OnCollisionExit, OnCollisionEnter (const cb::Collision&): two solid colliders touch
// Exits go first, then enters, then stays. A trigger operation may take (cb::Object*) or nothing instead.
// CharacterController::move() sends OnControllerColliderHit(const cb::ControllerHit&) to its own object.
//
// Overlaps are exact for boxes, spheres and capsules, not bounding boxes. Events are collected during
// the step and sent after it from a copy, so handlers may deactivate, destroy or re-activate objects.
// A collider that leaves the world (disabled, deactivated, destroyed) ends its overlaps and contacts at
// once; the other side gets the exit with the next dispatch, unless the leaver is destroyed by then.
// Two colliders report to each other only when at least one sits on an object with a rigid body
// (kinematic counts) or is a character controller; solid contacts need a non-kinematic body, or a
// controller that moved into the other.
//
// Queries (ray casts, controller moves) see transforms as of the last step or the first query of the
// frame, whichever came later, and collider fields as of the last step; syncTransforms() brings both
// up to date at once.
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsEvents.h"

namespace cb {

namespace physics {
struct BulletWorld;
}

enum class QueryTriggers { Hit, Ignore };

class PhysicsWorld : public Subsystem {
  public:
    // Every layer but "Ignore Raycast" (2).
    static constexpr LayerMask defaultRaycastLayers{~(1u << 2)};
    static constexpr float infinity = std::numeric_limits<float>::infinity();

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    void fixedStep(float dt) override;

    Vec3 gravity() const;
    void setGravity(Vec3 g);

    // The nearest hit along the ray, if any.
    bool raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance = infinity,
                 LayerMask mask = defaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Hit);
    // Up to maxHits hits, nearest first (one per collider).
    std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = infinity,
                                       LayerMask mask = defaultRaycastLayers, int maxHits = 64,
                                       QueryTriggers triggers = QueryTriggers::Hit);
    // The same into a caller's buffer; returns how many were written.
    int raycastNonAlloc(Vec3 origin, Vec3 direction, RaycastHit* hits, int capacity,
                        float maxDistance = infinity, LayerMask mask = defaultRaycastLayers,
                        QueryTriggers triggers = QueryTriggers::Hit);
    // The hits raycastNonAlloc would write, nearest first, but only up to and including the first that
    // `stop` accepts: colliders beyond it are never tested, which spares a long ray most of its work
    // when only the first hit of some kind matters. Returns how many were written.
    int raycastUntil(Vec3 origin, Vec3 direction, RaycastHit* hits, int capacity,
                     const std::function<bool(const RaycastHit&)>& stop, float maxDistance = infinity,
                     LayerMask mask = defaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Hit);
    // The colliders touching a ball (its surface counts), each once, nearest object first; returns how
    // many were written to `out` (cleared first).
    int overlapSphere(Vec3 center, float radius, std::vector<Collider*>* out,
                      LayerMask mask = defaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Ignore);
    // The nearest thing a ball of `radius` swept from `origin` along `direction` touches within
    // maxDistance (finite), skipping `ignore` and its children; `distance` is how far the ball's centre
    // got. What the ball already overlaps at the start is not reported.
    bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit* hit, float maxDistance,
                    LayerMask mask = defaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Hit,
                    const Object* ignore = nullptr);
    void syncTransforms();

    // Bullet collision objects in the world right now (tests and tools).
    int objectCount() const;
    physics::BulletWorld& bullet() { return *world_; }

  private:
    std::unique_ptr<physics::BulletWorld> world_;
};

}  // namespace cb
