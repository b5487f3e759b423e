/*
 * Forwards static calls to the PhysicsWorld of the given engine, which is looked up anew on each
 * call. On an engine without one, ray queries find nothing, gravity() returns a fixed vector, and
 * setGravity() and syncTransforms() do nothing, so only callers of world() itself have a null to
 * check.
 */
#include "platform/physics/Physics.h"

namespace cb {

PhysicsWorld* Physics::world(const Engine& engine) {
    return engine.subsystem<PhysicsWorld>();
}

bool Physics::raycast(const Engine& engine, Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance,
                      LayerMask mask, QueryTriggers triggers) {
    PhysicsWorld* w = world(engine);
    // Without a world this is false and `hit` is left untouched.
    return w && w->raycast(origin, direction, hit, maxDistance, mask, triggers);
}

std::vector<RaycastHit> Physics::raycastAll(const Engine& engine, Vec3 origin, Vec3 direction,
                                            float maxDistance, LayerMask mask, int maxHits,
                                            QueryTriggers triggers) {
    PhysicsWorld* w = world(engine);
    return w ? w->raycastAll(origin, direction, maxDistance, mask, maxHits, triggers)
             : std::vector<RaycastHit>{};
}

int Physics::raycastNonAlloc(const Engine& engine, Vec3 origin, Vec3 direction, RaycastHit* hits,
                             int capacity, float maxDistance, LayerMask mask, QueryTriggers triggers) {
    PhysicsWorld* w = world(engine);
    return w ? w->raycastNonAlloc(origin, direction, hits, capacity, maxDistance, mask, triggers) : 0;
}

Vec3 Physics::gravity(const Engine& engine) {
    PhysicsWorld* w = world(engine);
    // This fallback is not stored anywhere: after setGravity() on an engine without a world, it is
    // still what comes back.
    return w ? w->gravity() : Vec3{0, -9.81f, 0};
}

void Physics::setGravity(const Engine& engine, Vec3 g) {
    if (PhysicsWorld* w = world(engine)) w->setGravity(g);
}

void Physics::syncTransforms(const Engine& engine) {
    if (PhysicsWorld* w = world(engine)) w->syncTransforms();
}

}  // namespace cb
