#include "platform/physics/Physics.h"

namespace cb {

PhysicsWorld* Physics::world() {
    return Engine::exists() ? Engine::current().subsystem<PhysicsWorld>() : nullptr;
}

bool Physics::raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, LayerMask mask,
                      QueryTriggers triggers) {
    PhysicsWorld* w = world();
    return w && w->raycast(origin, direction, hit, maxDistance, mask, triggers);
}

std::vector<RaycastHit> Physics::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                            int maxHits, QueryTriggers triggers) {
    PhysicsWorld* w = world();
    return w ? w->raycastAll(origin, direction, maxDistance, mask, maxHits, triggers)
             : std::vector<RaycastHit>{};
}

int Physics::raycastNonAlloc(Vec3 origin, Vec3 direction, RaycastHit* hits, int capacity, float maxDistance,
                             LayerMask mask, QueryTriggers triggers) {
    PhysicsWorld* w = world();
    return w ? w->raycastNonAlloc(origin, direction, hits, capacity, maxDistance, mask, triggers) : 0;
}

Vec3 Physics::gravity() {
    PhysicsWorld* w = world();
    return w ? w->gravity() : Vec3{0, -9.81f, 0};
}

void Physics::setGravity(Vec3 g) {
    if (PhysicsWorld* w = world()) w->setGravity(g);
}

void Physics::syncTransforms() {
    if (PhysicsWorld* w = world()) w->syncTransforms();
}

}  // namespace cb
