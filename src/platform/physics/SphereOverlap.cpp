/*
 * Finds the colliders that touch a ball in two passes. The broadphase first collects each proxy
 * whose box meets the box around the ball; then the slots of the proxies that pass the filters are
 * tested against the ball itself. The caller's list is cleared at the start, so it holds this
 * call's results alone.
 */
#include <algorithm>
#include <cmath>

#include "platform/physics/BulletWorld.h"
#include "platform/physics/Overlap.h"
#include "platform/physics/PhysicsWorld.h"

namespace cb {

namespace {
struct Candidates : btBroadphaseAabbCallback {
    std::vector<const physics::Proxy*> found;
    bool process(const btBroadphaseProxy* bp) override {
        const auto* co = static_cast<const btCollisionObject*>(bp->m_clientObject);
        // Stored unchecked, even when null; the loop in overlapSphere() does the filtering.
        found.push_back(static_cast<const physics::Proxy*>(co->getUserPointer()));
        return true;
    }
};
}  // namespace

int PhysicsWorld::overlapSphere(Vec3 center, float radius, std::vector<Collider*>* out, LayerMask mask,
                                QueryTriggers triggers) {
    out->clear();
    // A zero, negative, NaN or infinite radius finds nothing and leaves the list empty.
    if (!(radius > 0) || !std::isfinite(radius)) return 0;
    physics::BulletWorld& w = *world_;
    w.prepareQuery();
    ColliderShape ballShape;
    ballShape.kind = ColliderShape::Kind::Sphere;
    ballShape.radius = radius;
    const physics::PlacedShape ball =
        physics::place(ballShape, btTransform(btQuaternion::getIdentity(), physics::bt(center)));
    const btVector3 reach(radius, radius, radius);
    Candidates candidates;
    w.broadphase.aabbTest(physics::bt(center) - reach, physics::bt(center) + reach, candidates);
    for (const physics::Proxy* p : candidates.found) {
        if (!p || !p->co || p->slots.empty() || !mask.contains(p->object->layer())) continue;
        if (triggers == QueryTriggers::Ignore && p->kind == physics::ProxyKind::Trigger) continue;
        for (const physics::Slot& s : p->slots) {
            // A slot is placed by its own offset first and then by the body's pose, so the order
            // of this product matters.
            if (!physics::overlaps(physics::place(s.shape, p->co->getWorldTransform() * s.local), ball))
                continue;
            // A collider met through several slots is listed once.
            if (std::find(out->begin(), out->end(), s.collider) == out->end()) out->push_back(s.collider);
        }
    }
    // The broadphase's order depends on its tree; the caller gets a stable one.
    std::sort(out->begin(), out->end(), [&](const Collider* a, const Collider* b) {
        // Nearest first, measured to the object's position and not to the collider's surface.
        // Squared lengths sort the same without a root, and colliders on one object tie here, so
        // the handle index decides.
        const float da = (a->object().position() - center).lengthSquared();
        const float db = (b->object().position() - center).lengthSquared();
        if (da != db) return da < db;
        return a->handleIndex() < b->handleIndex();
    });
    return static_cast<int>(out->size());
}

}  // namespace cb
