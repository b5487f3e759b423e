// Sphere casts: a ball swept along a line, for what a ray is too thin to find (a camera keeping out of
// walls, a shot with some width).
#include <cmath>

#include "platform/physics/BulletWorld.h"

namespace cb {
namespace {

using physics::Proxy;
using physics::ProxyKind;

const Proxy* proxyOf(const btCollisionObject* co) {
    return static_cast<const Proxy*>(co->getUserPointer());
}

// Keeps the nearest hit and remembers whose it was: needsCollision() drops unwanted objects before
// their shapes are swept, and addSingleResult() notes the proxy and slot of what remains.
struct SweepFilter : btCollisionWorld::ClosestConvexResultCallback {
    SweepFilter(const btVector3& from, const btVector3& to, LayerMask m, bool triggers, const Object* skip)
        : ClosestConvexResultCallback(from, to), mask(m), hitTriggers(triggers), ignore(skip) {}
    LayerMask mask;
    bool hitTriggers;
    const Object* ignore;
    const Proxy* proxy = nullptr;
    int slot = 0;

    bool needsCollision(btBroadphaseProxy* bp) const override {
        const Proxy* p = proxyOf(static_cast<const btCollisionObject*>(bp->m_clientObject));
        if (!p || p->slots.empty() || (!hitTriggers && p->kind == ProxyKind::Trigger)) return false;
        // Skips the ignored object and everything below it, so a caster does not hit its own child
        // colliders.
        if (ignore && (p->object == ignore || p->object->isChildOf(ignore))) return false;
        return mask.contains(p->object->layer());
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // Bullet reports a hit only if it is nearer than the last one accepted, so overwriting the
        // proxy and slot leaves those of the closest hit.
        proxy = proxyOf(r.m_hitCollisionObject);
        // For a compound shape Bullet passes the child's index as the triangle index. With a
        // single slot the index would not name a slot, so 0 is used.
        slot = proxy->slots.size() > 1 && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

}  // namespace

bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit* hit, float maxDistance,
                              LayerMask mask, QueryTriggers triggers, const Object* ignore) {
    physics::BulletWorld& w = *world_;
    w.prepareQuery();
    const float len = direction.length();
    // The comparisons are negated so that NaN fails them too. An infinite distance is refused
    // because the sweep needs a finite end point.
    if (!(len > 1e-9f) || !(maxDistance > 0) || !std::isfinite(maxDistance) || !(radius > 0)) return false;
    const btVector3 from = physics::bt(origin);
    // Dividing by the length lets callers pass a direction of any length; the sweep always spans
    // maxDistance.
    const btVector3 to = from + physics::bt(direction / len) * maxDistance;
    btSphereShape ball(radius);
    SweepFilter cb(from, to, mask, triggers == QueryTriggers::Hit, ignore);
    w.world.convexSweepTest(&ball, btTransform(btQuaternion::getIdentity(), from),
                            btTransform(btQuaternion::getIdentity(), to), cb);
    // From here a hit is certain; `hit` may be null when the caller only wants a yes or no.
    if (!cb.hasHit() || !cb.proxy) return false;
    if (hit) {
        btVector3 n = cb.m_hitNormalWorld;
        if (n.length2() > 0) n.normalize();
        hit->point = physics::cbv(cb.m_hitPointWorld);
        hit->normal = physics::cbv(n);
        // The fraction runs along the path of the ball's centre, so 0.25 of a 20 unit cast gives
        // 5: how far the centre travelled, not the distance from the origin to the contact point.
        hit->distance = cb.m_closestHitFraction * maxDistance;
        hit->collider = cb.proxy->colliderAt(cb.slot);
        hit->object = cb.proxy->object;
        // A controller reports no rigidbody, and its binding is not read.
        hit->rigidbody = cb.proxy->kind == ProxyKind::Controller ? nullptr : cb.proxy->binding->body;
        hit->isTrigger = cb.proxy->kind == ProxyKind::Trigger;
    }
    return true;
}

}  // namespace cb
