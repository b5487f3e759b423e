/*
 * Passes the public calls on to the BulletWorld that each PhysicsWorld owns, converting vectors
 * where gravity crosses over. The single, collect-all and buffer ray casts share one
 * BulletWorld::raycast() and differ only in the buffer, capacity and final flag they give it.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/BulletWorld.h"

namespace cb {

PhysicsWorld::PhysicsWorld(Engine& engine) : world_(std::make_unique<physics::BulletWorld>(engine)) {}

// Defined here because unique_ptr needs the complete BulletWorld to delete it, and the header only
// declares it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::fixedStep(float dt) {
    world_->fixedStep(dt);
}

Vec3 PhysicsWorld::gravity() const {
    return physics::cbv(world_->world.getGravity());
}

void PhysicsWorld::setGravity(Vec3 g) {
    world_->world.setGravity(physics::bt(g));
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, LayerMask mask,
                           QueryTriggers triggers) {
    // Stands in for a null `hit`, so the call below has somewhere to write its one result.
    RaycastHit scratch;
    return world_->raycast(origin, direction, maxDistance, mask, triggers, hit ? hit : &scratch, 1, true) > 0;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 LayerMask mask, int maxHits, QueryTriggers triggers) {
    // A negative maxHits becomes 0, since casting it to size_t would ask for a huge vector. The
    // vector is sized first because the cast writes through data(), then cut to the count: 64
    // slots with 3 hits end as 3.
    std::vector<RaycastHit> hits(static_cast<std::size_t>(std::max(maxHits, 0)));
    hits.resize(static_cast<std::size_t>(
        world_->raycast(origin, direction, maxDistance, mask, triggers, hits.data(), maxHits, false)));
    return hits;
}

int PhysicsWorld::raycastNonAlloc(Vec3 origin, Vec3 direction, RaycastHit* hits, int capacity,
                                  float maxDistance, LayerMask mask, QueryTriggers triggers) {
    return world_->raycast(origin, direction, maxDistance, mask, triggers, hits, capacity, false);
}

int PhysicsWorld::raycastUntil(Vec3 origin, Vec3 direction, RaycastHit* hits, int capacity,
                               const std::function<bool(const RaycastHit&)>& stop, float maxDistance,
                               LayerMask mask, QueryTriggers triggers) {
    // `stop` is only used during this call's search, after the capacity in the argument order
    // here.
    return world_->raycastUntil(origin, direction, maxDistance, mask, triggers, hits, capacity, stop);
}

void PhysicsWorld::syncTransforms() {
    world_->syncTransforms();
}

int PhysicsWorld::objectCount() const {
    return world_->world.getNumCollisionObjects();
}

}  // namespace cb
