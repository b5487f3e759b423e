// How a character controller moves: sweep the capsule (grown by its skin) along the motion, stop at
// what it hits and slide along it, in passes: up, a lift by the step offset, across, and down again.
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/physics/BulletWorld.h"

namespace cb::physics {
namespace {

constexpr btScalar kGap = btScalar(0.001);  // air left between the grown capsule and what it touches

const Proxy* proxyOf(const btCollisionObject* co) {
    return static_cast<const Proxy*>(co->getUserPointer());
}

// What blocks a controller: solid colliders of other objects.
bool blocks(const Proxy* p, const Proxy* self) {
    return p && p != self && p->kind != ProxyKind::Trigger && p->object != self->object && !p->slots.empty();
}

struct SweepHit {
    bool hit = false;
    btScalar fraction = 1;
    btVector3 point{0, 0, 0}, normal{0, 0, 0};
    const Proxy* proxy = nullptr;
    int slot = 0;
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    const Proxy* self = nullptr;
    btVector3 dir{0, 0, 0};
    SweepHit best;

    bool needsCollision(btBroadphaseProxy* bp) const override {
        return blocks(proxyOf(static_cast<const btCollisionObject*>(bp->m_clientObject)), self);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.length2() < btScalar(1e-12)) return m_closestHitFraction;
        n.normalize();
        // A surface the motion runs along or leaves is not in the way.
        if (n.dot(dir) >= btScalar(-1e-4)) return m_closestHitFraction;
        const Proxy* p = proxyOf(r.m_hitCollisionObject);
        const int slot = p->slots.size() > 1 && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        m_closestHitFraction = r.m_hitFraction;
        best = {true, r.m_hitFraction, r.m_hitPointLocal, n, p, slot};
        return r.m_hitFraction;
    }
};

struct RecoverCallback : btCollisionWorld::ContactResultCallback {
    const Proxy* self = nullptr;
    const btCollisionObject* probe = nullptr;
    btScalar deepest = 0;
    btVector3 push{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* bp) const override {
        const Proxy* p = proxyOf(static_cast<const btCollisionObject*>(bp->m_clientObject));
        // Dynamic bodies do not shove the controller; it only steps out of the static world.
        return blocks(p, self) && !p->dynamic;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const btScalar d = cp.getDistance();
        if (d < deepest) {
            deepest = d;
            const btVector3 n =
                w0->getCollisionObject() == probe ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
            push = n * -d;
        }
        return 0;
    }
};

enum class Pass { Up, Lift, Side, Down };

struct Motion {
    BulletWorld* w = nullptr;
    const Proxy* self = nullptr;
    CharacterController* cc = nullptr;
    btScalar core = 0;       // half the distance between the two cap centres
    btScalar cosSlope = 1;   // walkable ground has a normal at least this upright
    btScalar footStart = 0;  // the lowest point of the grown capsule when the move began
    btVector3 pos{0, 0, 0};
    int flags = 0;
    btScalar travelled = 0;
    bool landedSteep = false;
    std::vector<ControllerHit> hits;

    SweepHit sweep(const btVector3& from, const btVector3& to) {
        SweepCallback cb;
        cb.self = self;
        cb.dir = (to - from).normalized();
        const btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
        w->world.convexSweepTest(static_cast<const btConvexShape*>(self->sweepShape.get()), a, b, cb);
        return cb.best;
    }

    void record(const SweepHit& h, const btVector3& dir) {
        const btScalar lower = pos.y() - core, upper = pos.y() + core;
        if (h.normal.y() > btScalar(0.01) && h.point.y() <= lower + btScalar(1e-4))
            flags |= CollisionFlags::Below;
        else if (h.normal.y() < btScalar(-0.01) && h.point.y() >= upper - btScalar(1e-4))
            flags |= CollisionFlags::Above;
        else
            flags |= CollisionFlags::Sides;
        ControllerHit hit;
        hit.controller = cc;
        hit.collider = h.proxy->colliderAt(h.slot);
        hit.object = h.proxy->object;
        hit.rigidbody = h.proxy->kind == ProxyKind::Body ? h.proxy->binding->body : nullptr;
        hit.point = cbv(h.point);
        hit.normal = cbv(h.normal);
        hit.moveDirection = cbv(dir);
        hit.moveLength = travelled;
        hits.push_back(hit);
    }

    void slide(btVector3 remaining, Pass pass) {
        for (int i = 0; i < 4; ++i) {
            const btScalar len = remaining.length();
            if (len < btScalar(1e-6)) return;
            const btVector3 dir = remaining / len;
            const SweepHit h = sweep(pos, pos + remaining);
            if (!h.hit) {
                pos += remaining;
                if (pass != Pass::Lift) travelled += len;
                return;
            }
            const btScalar facing = std::max(-dir.dot(h.normal), btScalar(0.1));
            const btScalar go = std::max(h.fraction * len - kGap / facing, btScalar(0));
            pos += dir * go;
            if (pass == Pass::Lift) return;
            travelled += go;
            record(h, dir);
            if (pass == Pass::Up) return;
            btVector3 n = h.normal;
            if (pass == Pass::Down) {
                landedSteep = n.y() < cosSlope && !flatUnder(h);
                if (!landedSteep) return;  // on walkable ground: the fall ends here
            }
            if (pass == Pass::Side && n.y() < cosSlope) {
                // Too steep to walk up: treat it as a wall and keep the motion level.
                n.setY(0);
                if (n.length2() < btScalar(1e-8)) return;
                n.normalize();
            }
            remaining = dir * (len - go);
            remaining -= n * remaining.dot(n);
            if (pass == Pass::Down && remaining.y() >= 0) return;
        }
    }

    // A capsule landing on the edge of a step touches it at a slant; what counts is the surface just
    // inside the edge, under the capsule.
    bool flatUnder(const SweepHit& h) {
        // Only a step it could have walked up: no higher than the step offset above where its feet were.
        if (h.point.y() > footStart + btScalar(std::max(cc->stepOffset, 0.0f)) + btScalar(1e-3)) return false;
        // The normal leans back toward the capsule; the top of the step lies the other way.
        btVector3 in(-h.normal.x(), 0, -h.normal.z());
        if (in.length2() < btScalar(1e-8)) return false;
        in.normalize();
        const btVector3 from = h.point + in * btScalar(0.02) + btVector3(0, btScalar(0.05), 0);
        const btVector3 to = from - btVector3(0, btScalar(0.1), 0);
        struct Below : btCollisionWorld::ClosestRayResultCallback {
            using ClosestRayResultCallback::ClosestRayResultCallback;
            const Proxy* self = nullptr;
            bool needsCollision(btBroadphaseProxy* bp) const override {
                return blocks(proxyOf(static_cast<const btCollisionObject*>(bp->m_clientObject)), self);
            }
        } ray(from, to);
        ray.self = self;
        w->world.rayTest(from, to, ray);
        return ray.hasHit() && ray.m_hitNormalWorld.normalized().y() >= cosSlope;
    }

    void recover() {
        btCollisionObject* probe = self->probe.get();
        for (int i = 0; i < 4; ++i) {
            probe->setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
            RecoverCallback cb;
            cb.self = self;
            cb.probe = probe;
            w->world.contactTest(probe, cb);
            if (cb.deepest >= -kGap) return;
            pos += cb.push + cb.push.normalized() * kGap;
        }
    }
};

}  // namespace

int BulletWorld::move(CharacterController& cc, Vec3 motion) {
    prepareQuery();
    Object& o = cc.object();
    Proxy* p = cc.proxy_;
    if (!p || p->kind != ProxyKind::Controller) {
        o.setPosition(o.position() + motion);
        return cc.flags_ = 0;
    }
    if (motion.length() < cc.minMoveDistance) return 0;
    // Moved by code since the world last looked: start from where the object is now.
    if (o.transformVersion() != p->version || o.parent() != p->parent) {
        place(*p);
        p->version = o.transformVersion();
        p->parent = o.parent();
    }

    const ColliderShape& shape = p->slots[0].shape;
    Motion m;
    m.w = this;
    m.self = p;
    m.cc = &cc;
    m.core = std::max(shape.height * 0.5f - shape.radius, 0.0f);
    m.cosSlope = std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * kDeg2Rad);
    m.pos = p->co->getWorldTransform().getOrigin();
    const btVector3 start = m.pos;
    m.footStart = m.pos.y() - m.core - (shape.radius + p->skin);
    const bool wasGrounded = cc.isGrounded();
    // Every query of the move looks within reach of the capsule: the boxes there, gathered once.
    btVector3 lo, hi;
    p->sweepShape->getAabb(btTransform(btQuaternion::getIdentity(), m.pos), lo, hi);
    const btScalar reach = motion.length() + std::max(cc.stepOffset, 0.0f) + btScalar(0.5);
    std::optional<RegionScope> region;
    if (regionQueries)
        region.emplace(broadphase, lo - btVector3(reach, reach, reach), hi + btVector3(reach, reach, reach));
    m.recover();
    if (motion.y > 0) m.slide(btVector3(0, motion.y, 0), Pass::Up);

    const btVector3 across(motion.x, 0, motion.z);
    const btScalar fall = std::min(motion.y, 0.0f);
    const Motion before = m;
    btScalar lift = 0;
    if (wasGrounded && cc.stepOffset > 0 && across.length2() > btScalar(1e-12)) {
        const btScalar y0 = m.pos.y();
        m.slide(btVector3(0, cc.stepOffset, 0), Pass::Lift);
        lift = m.pos.y() - y0;
    }
    m.slide(across, Pass::Side);
    if (fall - lift < 0) m.slide(btVector3(0, fall - lift, 0), Pass::Down);
    if (lift > 0 && m.landedSteep && m.pos.y() > before.pos.y() + btScalar(1e-4)) {
        // The step put it on ground too steep to stand on: walk without stepping instead.
        m = before;
        m.slide(across, Pass::Side);
        if (fall < 0) m.slide(btVector3(0, fall, 0), Pass::Down);
    }

    region.reset();
    cc.flags_ = m.flags;
    const btVector3 shift = m.pos - start;
    const TimeState& time = engine.time();
    const float dt = time.inFixedStep ? time.fixedDeltaTime * time.timeScale : time.deltaTime;
    cc.velocity_ = dt > 0 ? cbv(shift) / dt : Vec3{};
    o.setPosition(o.position() + cbv(shift));
    p->co->setWorldTransform(btTransform(btQuaternion::getIdentity(), m.pos));
    world.updateSingleAabb(p->co.get());
    p->version = o.transformVersion();
    p->parent = o.parent();

    for (const ControllerHit& h : m.hits) cc.touches_.push_back({h.collider, h.point, h.normal});
    cc.movedSinceStep_ = true;

    // The hits go out once the move is done, from this copy: a handler may move or remove anything.
    if (listens(o) & kListenControllerHit) {
        const Ref<Object> self(&o);
        for (const ControllerHit& h : m.hits) {
            if (!self || !o.activeInHierarchy()) break;
            engine.sendMessage(&o, opControllerHit, Value::ofData(h));
        }
    }
    return m.flags;
}

}  // namespace cb::physics
