#pragma once
#include "platform/physics/PhysicsWorld.h"

namespace cb {

// The physics world of the current engine, for game code.
struct Physics {
    // Null when the current engine has none.
    static PhysicsWorld* world();
    static bool raycast(Vec3 origin, Vec3 direction, RaycastHit* hit,
                        float maxDistance = PhysicsWorld::infinity,
                        LayerMask mask = PhysicsWorld::defaultRaycastLayers,
                        QueryTriggers triggers = QueryTriggers::Hit);
    static std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction,
                                              float maxDistance = PhysicsWorld::infinity,
                                              LayerMask mask = PhysicsWorld::defaultRaycastLayers,
                                              int maxHits = 64, QueryTriggers triggers = QueryTriggers::Hit);
    static int raycastNonAlloc(Vec3 origin, Vec3 direction, RaycastHit* hits, int capacity,
                               float maxDistance = PhysicsWorld::infinity,
                               LayerMask mask = PhysicsWorld::defaultRaycastLayers,
                               QueryTriggers triggers = QueryTriggers::Hit);
    static Vec3 gravity();
    static void setGravity(Vec3 g);
    static void syncTransforms();
};

}  // namespace cb
