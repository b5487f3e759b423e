/*
 * Gives game code the ray queries and gravity of PhysicsWorld as static functions that take the
 * engine, so that callers need not hold a world pointer. The default arguments repeat those of
 * PhysicsWorld and must be kept in step with them by hand.
 */
#pragma once
#include "platform/physics/PhysicsWorld.h"

namespace cb {

// The physics world of an engine, for game code: Physics::raycast(engine(), ...).
struct Physics {
    // Null when the engine has none.
    static PhysicsWorld* world(const Engine& engine);
    // `hit` may be null when only the yes or no matters.
    static bool raycast(const Engine& engine, Vec3 origin, Vec3 direction, RaycastHit* hit,
                        float maxDistance = PhysicsWorld::infinity,
                        LayerMask mask = PhysicsWorld::defaultRaycastLayers,
                        QueryTriggers triggers = QueryTriggers::Hit);
    static std::vector<RaycastHit> raycastAll(const Engine& engine, Vec3 origin, Vec3 direction,
                                              float maxDistance = PhysicsWorld::infinity,
                                              LayerMask mask = PhysicsWorld::defaultRaycastLayers,
                                              int maxHits = 64, QueryTriggers triggers = QueryTriggers::Hit);
    // The caller owns `hits`, which must have room for `capacity` entries; use only those below
    // the returned count.
    static int raycastNonAlloc(const Engine& engine, Vec3 origin, Vec3 direction, RaycastHit* hits,
                               int capacity, float maxDistance = PhysicsWorld::infinity,
                               LayerMask mask = PhysicsWorld::defaultRaycastLayers,
                               QueryTriggers triggers = QueryTriggers::Hit);
    static Vec3 gravity(const Engine& engine);
    static void setGravity(const Engine& engine, Vec3 g);
    // Call it when a query must see a move or collider change made since the last update.
    static void syncTransforms(const Engine& engine);
};

}  // namespace cb
