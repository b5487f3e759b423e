/*
 * Runs a Bullet simulation for the engine's objects and reports what touches what. Colliders and
 * rigid bodies enroll into one binding per object; changes mark it dirty, and flush() rebuilds its
 * proxies, the Bullet objects standing for it. A fixed step pushes poses and fields into Bullet,
 * simulates, writes dynamic bodies back, compares the touching pairs with those already known and
 * sends enter, stay and exit messages. Ray queries use the same proxies after a pose sync made
 * once per frame. Bindings, proxies and colliders point at each other raw, so a proxy must leave
 * the world before it is freed.
 */
#include "platform/physics/BulletWorld.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/physics/Overlap.h"

namespace cb::physics {
namespace {

// Two solids begin touching within kTouch and stop once no contact point is within kKeep (Bullet
// keeps points up to 0.02 apart): the gap between the two keeps resting contacts from flickering.
constexpr btScalar kTouch = btScalar(0.005);
constexpr btScalar kKeep = btScalar(0.02);
// Used in place of a mass that is zero, negative or NaN: Bullet takes a body of mass 0 for a
// static one, and a dynamic proxy has to stay movable.
constexpr float kMinMass = 1e-3f;

// Relies on makeProxy() storing the proxy as user pointer before it adds the collision object to
// the world.
const Proxy* proxyOf(const btCollisionObject* co) {
    return static_cast<const Proxy*>(co->getUserPointer());
}
const Proxy* proxyOf(const btBroadphaseProxy* bp) {
    return proxyOf(static_cast<const btCollisionObject*>(bp->m_clientObject));
}

// The per-step loops over bodies and colliders wait on memory, not on work: they ask for what a few
// entries ahead will read.
constexpr std::size_t kAhead = 6;
// Asks for one address in every 64 bytes, so a 128-byte range takes two prefetches. A prefetch is
// only a hint and does not fault, even on an address that is no longer valid.
void fetch(const void* at, std::size_t bytes) {
    for (std::size_t k = 0; k < bytes; k += 64) __builtin_prefetch(static_cast<const char*>(at) + k);
}

// The smaller serial goes into the high half, so (7, 3) and (3, 7) both give 3 << 32 | 7 and a
// pair has one key whichever way round Bullet reports it.
std::uint64_t pairKey(std::uint32_t x, std::uint32_t y) {
    return x < y ? (std::uint64_t{x} << 32) | y : (std::uint64_t{y} << 32) | x;
}

// Pairs with a trigger never reach the contact narrowphase: they get an exact overlap test instead.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    // Only triggers lack contact response; the flag sits on the object Bullet reads next anyway.
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!a->hasContactResponse() || !b->hasContactResponse()) {
        // The constructor installs this callback on the world's own Dispatcher, which is why the
        // downcast to reach the owner holds.
        static_cast<Dispatcher&>(dispatcher).owner->triggerPair(*proxyOf(a), *proxyOf(b));
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// The velocity is divided by (1 + drag * dt) per step; Bullet multiplies it by (1 - damping)^dt.
btScalar damping(float drag, float dt) {
    // The negated comparisons also catch NaN, which then means no damping.
    if (!(drag > 0) || !(dt > 0)) return 0;
    // Solving (1 - d)^dt = 1 / (1 + drag * dt) for d. With drag 1 and dt 0.02 the factor per step
    // is 1 / 1.02; its 50th power is about 0.37, so d comes out near 0.63.
    const double perSecond = std::pow(1.0 / (1.0 + static_cast<double>(drag) * dt), 1.0 / dt);
    return static_cast<btScalar>(std::clamp(1.0 - perSecond, 0.0, 1.0));
}

// Expects sizes that already include the object's scale. The shape's centre is not applied here:
// makeProxy() puts it into the proxy's offset or the compound's child transform.
std::unique_ptr<btCollisionShape> makeShape(const ColliderShape& s, bool trigger) {
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            auto box = std::make_unique<btBoxShape>(bt(s.halfExtents));
            // A trigger is exactly its box; solid boxes keep Bullet's rounded margin for stable contacts.
            if (trigger) box->setMargin(0);
            return box;
        }
        case ColliderShape::Kind::Sphere:
            return std::make_unique<btSphereShape>(s.radius);
        case ColliderShape::Kind::Capsule: {
            // Bullet's capsule height covers just the straight part between the two cap centres:
            // height 2 with radius 0.5 leaves 1. A height below twice the radius gives 0, which is
            // a sphere.
            const btScalar core = std::max(s.height - 2 * s.radius, 0.0f);
            if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, core);
            if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, core);
            return std::make_unique<btCapsuleShape>(s.radius, core);
        }
    }
    return nullptr;
}

// Activates the movable bodies among the boxes a broadphase query meets. Returning true keeps the
// query going past the first one.
struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* bp) override {
        auto* co = static_cast<btCollisionObject*>(bp->m_clientObject);
        if (btRigidBody* r = btRigidBody::upcast(co); r && !r->isStaticOrKinematicObject()) r->activate(true);
        return true;
    }
};

// Filters ray candidates by layer and trigger setting and collects raw hits in the caller's
// vector: every hit in no particular order, or with nearest set just one, replaced whenever a
// closer one arrives.
struct RayCollector : btCollisionWorld::RayResultCallback {
    RayCollector(LayerMask m, bool triggers, bool nearestOnly, std::vector<RawHit>& sink)
        : mask(m), hitTriggers(triggers), nearest(nearestOnly), out(sink) {}
    LayerMask mask;
    bool hitTriggers, nearest;
    std::vector<RawHit>& out;

    bool needsCollision(btBroadphaseProxy* bp) const override {
        const Proxy* p = proxyOf(bp);
        // A body without colliders has no slot a hit could be reported for.
        if (p->slots.empty() || (!hitTriggers && p->kind == ProxyKind::Trigger)) return false;
        return mask.contains(p->object->layer());
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const Proxy* p = proxyOf(r.m_collisionObject);
        // For a compound, Bullet passes the child's index as the triangle index, and children were
        // added in slot order. A proxy with one shape has no child index, so its slot is 0.
        const int slot = p->slots.size() > 1 && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_collisionObject = r.m_collisionObject;
        if (nearest) {
            out.clear();
            out.push_back({p, slot, r.m_hitFraction, n});
            // Lowering the closest fraction makes Bullet discard what lies farther along the ray,
            // so a later call brings a closer hit.
            m_closestHitFraction = r.m_hitFraction;
            return r.m_hitFraction;
        }
        out.push_back({p, slot, r.m_hitFraction, n});
        // Still the initial 1, so hits anywhere on the segment continue to arrive.
        return m_closestHitFraction;
    }
};

}  // namespace

// Position and rotation only; scale is baked into the shapes when a proxy is built.
btTransform poseOf(const Object& o) {
    return btTransform(bt(o.rotation()), bt(o.position()));
}

// Both sides must accept the other's group, so a mask of 0 on either one keeps an object out of
// all pairs.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask)) {
        return false;
    }
    // Proxies of one object, such as its body and its own trigger, are not paired with each other.
    return proxyOf(a)->object != proxyOf(b)->object;
}

BulletWorld* worldOf(Engine& engine) {
    PhysicsWorld* w = engine.subsystem<PhysicsWorld>();
    return w ? &w->bullet() : nullptr;
}

BulletWorld::BulletWorld(Engine& e)
    : engine(e), dispatcher(&config, this), world(&dispatcher, &broadphase, &solver, &config) {
    world.setGravity(btVector3(0, btScalar(-9.81), 0));
    // Bodies that sleep or never move keep their boxes; the world updates the ones it moves itself.
    world.setForceUpdateAllAabbs(false);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.setNearCallback(&nearCallback);
    // Message names are interned once here, so that later lookups and sends pass ids instead of
    // text.
    opTriggerEnter = intern("OnTriggerEnter");
    opTriggerStay = intern("OnTriggerStay");
    opTriggerExit = intern("OnTriggerExit");
    opCollisionEnter = intern("OnCollisionEnter");
    opCollisionExit = intern("OnCollisionExit");
    opControllerHit = intern("OnControllerColliderHit");
}

BulletWorld::~BulletWorld() {
    // The proxies leave Bullet while the world and the broadphase still exist, and the bound
    // colliders and bodies lose their pointers into this world. Pairs that are still touching end
    // without an exit message.
    for (auto& b : bindings) {
        removeProxies(*b);
        for (Collider* c : b->colliders) {
            c->world_ = nullptr;
            c->proxy_ = nullptr;
        }
        if (b->body) {
            b->body->world_ = nullptr;
            b->body->proxy_ = nullptr;
        }
    }
    bindings.clear();
}

// ---- joining and leaving ------------------------------------------------------------------------

Binding& BulletWorld::bindingFor(Object& o) {
    // Both containers refer to the same heap object, owned by bindings. It stays in place when
    // that vector grows or reorders, so the returned reference holds until eraseBinding().
    if (auto it = byObject.find(&o); it != byObject.end()) return *it->second;
    auto b = std::make_unique<Binding>();
    b->object = &o;
    b->index = bindings.size();
    Binding& ref = *b;
    byObject[&o] = b.get();
    bindings.push_back(std::move(b));
    return ref;
}

void BulletWorld::markDirty(Binding& b) {
    // The flag keeps a binding from being queued twice, however many changes it sees before the
    // next flush.
    if (b.dirty) return;
    b.dirty = true;
    dirty.push_back(&b);
}

void BulletWorld::enroll(Collider& c) {
    // Without this check a collider enrolled twice would be listed twice and get two proxies.
    if (c.world_ == this) return;
    Binding& b = bindingFor(c.object());
    c.world_ = this;
    c.proxy_ = nullptr;
    c.slot_ = 0;
    // Serials grow in order of enrollment. They form the pair keys, decide which collider of a
    // pair is a, and break ties between equally distant ray hits. A collider that leaves and
    // returns gets a new one.
    c.serial_ = nextSerial++;
    b.colliders.push_back(&c);
    markDirty(b);
}

void BulletWorld::withdraw(Collider& c) {
    if (c.world_ != this) return;
    // Ends the pairs while the collider is still enrolled. The exit events only go into pending
    // here; the next dispatchEvents() sends them.
    endPairs(c);
    auto it = byObject.find(&c.object());
    if (it != byObject.end()) {
        Binding& b = *it->second;
        b.colliders.erase(std::remove(b.colliders.begin(), b.colliders.end(), &c), b.colliders.end());
        release(b);
    }
    if (auto* cc = dynamic_cast<CharacterController*>(&c)) {
        // Touches left in these lists would count as contacts again in the first step after the
        // controller is enrolled anew.
        cc->touches_.clear();
        cc->lastTouches_.clear();
        cc->movedSinceStep_ = false;
    }
    c.world_ = nullptr;
    c.proxy_ = nullptr;
    c.serial_ = 0;
}

void BulletWorld::enroll(Rigidbody& rb) {
    if (rb.world_ == this) return;
    Binding& b = bindingFor(rb.object());
    rb.world_ = this;
    rb.proxy_ = nullptr;
    if (b.body) {
        Log::warning(rb.object().path() + " has two rigid bodies; the second is ignored");
        return;
    }
    b.body = &rb;
    // Until now the solid colliders stood as static proxies. They leave at once, and the next
    // flush merges them into the body's shape.
    removeProxies(b);
    markDirty(b);
}

void BulletWorld::withdraw(Rigidbody& rb) {
    if (rb.world_ != this) return;
    rb.world_ = nullptr;
    auto it = byObject.find(&rb.object());
    if (it == byObject.end()) return;
    Binding& b = *it->second;
    // A second body that enroll() ignored goes without disturbing the proxies of the bound one.
    if (b.body != &rb) return;
    b.body = nullptr;
    rb.proxy_ = nullptr;
    release(b);
}

void BulletWorld::release(Binding& b) {
    // Done before anything else, since the slots still point at the collider or body that is
    // leaving; it must therefore still exist when release() runs.
    removeProxies(b);
    if (!b.colliders.empty() || b.body) {
        markDirty(b);
        return;
    }
    // Gone at once, not at the next build: the table is keyed by the object's address, which an object
    // made before then may take, and it would inherit this binding's place in the build order.
    if (b.dirty) dirty.erase(std::find(dirty.begin(), dirty.end(), &b));
    eraseBinding(b);
}

// ---- building -----------------------------------------------------------------------------------

void BulletWorld::flush() {
    while (!dirty.empty()) {
        // The list is swapped out because a rebuild may mark further bindings. Those land in the
        // emptied member and get another pass of the outer loop.
        std::vector<Binding*> list;
        list.swap(dirty);
        for (Binding* b : list) {
            if (!b->dirty) continue;
            b->dirty = false;
            rebuild(*b);
        }
    }
}

void BulletWorld::removeProxies(Binding& b) {
    for (auto& p : b.proxies) {
        // A body asleep on a solid that disappears would stay hanging in the air unless woken.
        // Triggers hold nothing up, so they wake nobody.
        if (p->kind != ProxyKind::Trigger) wakeAround(p->co.get());
        world.removeCollisionObject(p->co.get());
        for (Slot& s : p->slots) {
            if (s.collider->proxy_ == p.get()) s.collider->proxy_ = nullptr;
        }
        if (p->body && p->body->proxy_ == p.get()) p->body->proxy_ = nullptr;
    }
    // The cached lists hold raw proxy pointers, so they may not be walked again before
    // ensureLists() has refilled them.
    if (!b.proxies.empty()) listsStale = true;
    b.proxies.clear();
}

void BulletWorld::eraseBinding(Binding& b) {
    // The key is read from b here because the lines below destroy it.
    byObject.erase(b.object);
    const std::size_t i = b.index;
    if (i + 1 != bindings.size()) {
        // Fills the gap with the last binding, so erasing takes constant time: with four bindings,
        // erasing index 1 moves the one at 3 there and its index has to follow. The assignment
        // frees b, which may not be used afterwards.
        bindings[i] = std::move(bindings.back());
        bindings[i]->index = i;
    }
    bindings.pop_back();
    listsStale = true;
}

void BulletWorld::rebuild(Binding& b) {
    removeProxies(b);
    // The body joins Bullet first, then the other colliders in the order they were enabled.
    std::vector<std::unique_ptr<Proxy>> made;
    // With a rigid body, all solid colliders share one proxy that the body moves. Without one,
    // each solid gets a static proxy of its own. Triggers and controllers have separate proxies in
    // either case.
    if (b.body) {
        std::vector<Collider*> solids;
        for (Collider* c : b.colliders) {
            if (!dynamic_cast<CharacterController*>(c) && !c->trigger()) solids.push_back(c);
        }
        // Made even when solids is empty, so that a body without colliders still falls and keeps
        // its velocity.
        made.push_back(makeProxy(b, ProxyKind::Body, std::move(solids)));
    }
    for (Collider* c : b.colliders) {
        if (dynamic_cast<CharacterController*>(c)) {
            made.push_back(makeProxy(b, ProxyKind::Controller, {c}));
        } else if (c->trigger()) {
            made.push_back(makeProxy(b, ProxyKind::Trigger, {c}));
        } else if (!b.body) {
            made.push_back(makeProxy(b, ProxyKind::Static, {c}));
        }
    }
    b.proxies = std::move(made);
    listsStale = true;
}

// Bakes the object's scale into the shapes and records scale, transform version and parent. From
// these syncAll() later tells a plain move, which place() handles, from a change of scale, which
// needs a new proxy. The binding must outlive the proxy.
std::unique_ptr<Proxy> BulletWorld::makeProxy(Binding& b, ProxyKind kind, std::vector<Collider*> colliders) {
    auto p = std::make_unique<Proxy>();
    Object& o = *b.object;
    p->kind = kind;
    p->binding = &b;
    p->object = &o;
    p->scale = o.lossyScale();
    p->version = o.transformVersion();
    p->parent = o.parent();
    for (Collider* c : colliders) {
        Slot s;
        s.collider = c;
        s.shape = c->shape(p->scale);
        s.trigger = c->trigger();
        s.bullet = makeShape(s.shape, s.trigger);
        p->slots.push_back(std::move(s));
    }
    btCollisionShape* shape = nullptr;
    if (p->slots.size() == 1) {
        // A lone shape is handed to Bullet directly, with its centre moved into the offset: the
        // Bullet pose is the object's pose times this offset, and writeBack() undoes it with
        // offsetInverse.
        p->offset = btTransform(btQuaternion::getIdentity(), bt(p->slots[0].shape.center));
        shape = p->slots[0].bullet.get();
    } else if (p->slots.empty()) {
        // Bullet needs a shape on every collision object, and this one collides with nothing.
        p->holder = std::make_unique<btEmptyShape>();
        shape = p->holder.get();
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(p->slots.size()));
        for (Slot& s : p->slots) {
            s.local = btTransform(btQuaternion::getIdentity(), bt(s.shape.center));
            // The compound keeps only a raw pointer to each child; the slots own them and the
            // holder owns the compound.
            compound->addChildShape(s.local, s.bullet.get());
        }
        shape = compound.get();
        p->holder = std::move(compound);
    }
    p->offsetInverse = p->offset.inverse();
    btTransform t = poseOf(o) * p->offset;

    // Mass 0 with the kinematic flag gives a body that the solver does not move but that still
    // pushes dynamic ones. It may not fall asleep, as its object can move it in any step. The user
    // pointer is set before addRigidBody(), because adding a box can form pairs at once and
    // PairFilter reads that pointer.
    auto kinematicBody = [&](int group, int mask) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape, btVector3(0, 0, 0));
        info.m_startWorldTransform = t;
        auto body = std::make_unique<btRigidBody>(info);
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setActivationState(DISABLE_DEACTIVATION);
        body->setUserPointer(p.get());
        world.addRigidBody(body.get(), group, mask);
        p->co = std::move(body);
    };

    switch (kind) {
        case ProxyKind::Static:
        case ProxyKind::Trigger: {
            auto co = std::make_unique<btCollisionObject>();
            co->setCollisionShape(shape);
            co->setWorldTransform(t);
            co->setUserPointer(p.get());
            // Static colliders pair with dynamic bodies and with triggers carried by a rigid body.
            // Kinematic bodies, controllers and fixed triggers are left out.
            int group = kStatic, mask = kDynamic | kMoverTrigger;
            int flags = btCollisionObject::CF_STATIC_OBJECT;
            if (kind == ProxyKind::Trigger) {
                flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
                // A trigger counts as mobile when its object has a rigid body, and then meets
                // every group. A fixed one skips static colliders and other fixed triggers.
                const bool mobile = b.body != nullptr;
                group = mobile ? kMoverTrigger : kStaticTrigger;
                mask = mobile ? kAllGroups : (kDynamic | kMover | kMoverTrigger);
            }
            co->setCollisionFlags(flags);
            // Asleep, as Bullet keeps static bodies: it leaves their boxes alone, the world moves them.
            co->setActivationState(ISLAND_SLEEPING);
            world.addCollisionObject(co.get(), group, mask);
            p->co = std::move(co);
            break;
        }
        case ProxyKind::Body: {
            Rigidbody& rb = *b.body;
            p->body = &rb;
            p->kinematic = rb.isKinematic;
            if (rb.isKinematic) {
                kinematicBody(kMover, p->slots.empty() ? 0 : kDynamic | kStaticTrigger | kMoverTrigger);
            } else {
                p->dynamic = true;
                // Mass and inertia are placeholders above 0, so that Bullet does not set the body
                // up as static. syncBody() puts in the real values a few lines down.
                btRigidBody::btRigidBodyConstructionInfo info(kMinMass, nullptr, shape, btVector3(1, 1, 1));
                info.m_startWorldTransform = t;
                auto body = std::make_unique<btRigidBody>(info);
                body->setUserPointer(p.get());
                body->setLinearVelocity(bt(rb.velocity));
                body->setAngularVelocity(bt(rb.angularVelocity));
                // Recorded as already sent, so syncBody() does not take the starting velocities
                // for a new change.
                rb.sentVelocity_ = rb.velocity;
                rb.sentAngular_ = rb.angularVelocity;
                p->co = std::move(body);
                p->mass = -1;  // applies every setting below
                // Has to come before addRigidBody(), which gives the body the world's gravity
                // unless the flag set in here disables it. Passing false leaves a pending force
                // for the next real step.
                syncBody(*p, false);
                world.addRigidBody(p->rigid(), kDynamic, p->slots.empty() ? 0 : kAllGroups);
            }
            rb.proxy_ = p.get();
            break;
        }
        case ProxyKind::Controller: {
            auto* cc = static_cast<CharacterController*>(colliders[0]);
            p->controller = cc;
            // The capsule stands upright however the object is turned. Rotation still decides
            // where an offset centre ends up, since only the basis is reset.
            p->upright = true;
            t.setBasis(btMatrix3x3::getIdentity());
            const ColliderShape& s = p->slots[0].shape;
            const btScalar core = std::max(s.height - 2 * s.radius, 0.0f);
            p->skin = std::max(cc->skinWidth, 0.0f);
            // Grows the capsule by the skin on all sides while the core keeps its length: radius
            // 0.5 and skin 0.08 sweep with 0.58. The probe borrows this shape and is not added to
            // the world here.
            p->sweepShape = std::make_unique<btCapsuleShape>(s.radius + p->skin, core);
            p->probe = std::make_unique<btCollisionObject>();
            p->probe->setCollisionShape(p->sweepShape.get());
            kinematicBody(kMover, kDynamic | kStaticTrigger | kMoverTrigger);
            break;
        }
    }
    for (std::size_t i = 0; i < p->slots.size(); ++i) {
        p->slots[i].collider->proxy_ = p.get();
        p->slots[i].collider->slot_ = static_cast<int>(i);
    }
    return p;
}

void BulletWorld::ensureLists() {
    if (!listsStale) return;
    listsStale = false;
    proxies.clear();
    watched.clear();
    dynamics.clear();
    controllers.clear();
    for (auto& b : bindings) {
        for (auto& p : b->proxies) {
            proxies.push_back(p.get());
            // Runs parallel to proxies, index for index, so that syncAll() can prefetch the object
            // and first collider without first loading the proxy that names them.
            watched.push_back({p.get(), p->object, p->slots.empty() ? nullptr : p->slots[0].collider});
            if (p->dynamic) dynamics.push_back(p.get());
            if (p->kind == ProxyKind::Controller) controllers.push_back(p.get());
        }
    }
}

// ---- following the objects ------------------------------------------------------------------------

void BulletWorld::place(Proxy& p) {
    btTransform t = poseOf(*p.object) * p.offset;
    if (p.upright) t.setBasis(btMatrix3x3::getIdentity());
    btCollisionObject* co = p.co.get();
    // A static collider wakes its surroundings twice: here at the old place, for bodies that
    // rested on it, and after the move at the new one, for bodies it now reaches.
    if (p.kind == ProxyKind::Static) wakeAround(co);
    if (p.dynamic) {
        // Unlike setWorldTransform(), this also resets Bullet's interpolation pose and recomputes
        // the world inertia tensor for the new rotation.
        p.rigid()->setCenterOfMassTransform(t);
        p.rigid()->activate(true);
    } else {
        co->setWorldTransform(t);
    }
    // With forced box updates turned off, Bullet skips objects that are not active, so a moved one
    // needs its box refreshed by hand or pairs and rays would use the old place.
    world.updateSingleAabb(co);
    if (p.kind == ProxyKind::Static) wakeAround(co);
}

// Brings Bullet in line with the objects' poses. With fields set it also compares collider and
// body settings with what the proxies were built from; with stepping set it also sends rigid body
// state and notes the velocities before the solver runs.
void BulletWorld::syncAll(bool stepping, bool fields) {
    flush();
    ensureLists();
    for (std::size_t i = 0; i < proxies.size(); ++i) {
        if (i + kAhead < watched.size()) {
            const Watched& w = watched[i + kAhead];
            fetch(w.proxy, sizeof(Proxy));
            fetch(w.object, sizeof(Object));
            if (fields && w.collider) fetch(w.collider, 128);
        }
        Proxy* p = proxies[i];
        Object* o = p->object;
        const std::uint64_t v = o->transformVersion();
        // The parent is compared along with the version, so that attaching an object elsewhere
        // also counts as a change.
        if (v != p->version || o->parent() != p->parent) {
            p->version = v;
            p->parent = o->parent();
            if (o->lossyScale() != p->scale) {
                // The scale is part of the shapes, so moving the proxy is not enough. The rebuild
                // waits for the flush after the loop, since doing it here would free proxies this
                // loop is walking over.
                markDirty(*p->binding);
                continue;
            }
            place(*p);
        }
        if (!fields) continue;
        for (const Slot& s : p->slots) {
            // Asks the collider for its shape at the recorded scale, so a difference can only come
            // from the collider's own fields.
            if (s.collider->trigger() != s.trigger || s.collider->shape(p->scale) != s.shape) {
                markDirty(*p->binding);
                break;
            }
        }
        if (p->kind == ProxyKind::Body && p->body->isKinematic != p->kinematic) markDirty(*p->binding);
        // The sweep capsule was built with the old skin width and cannot follow the field by
        // itself.
        if (p->controller && std::max(p->controller->skinWidth, 0.0f) != p->skin) markDirty(*p->binding);
    }
    flush();
    if (stepping) {
        // The flush may have replaced proxies, which leaves dynamics with pointers to freed ones
        // until the lists are refilled.
        ensureLists();
        for (std::size_t i = 0; i < dynamics.size(); ++i) {
            if (i + kAhead < dynamics.size()) {
                const Proxy* ahead = dynamics[i + kAhead];
                fetch(ahead->body, sizeof(Rigidbody));
                fetch(ahead->co.get(), sizeof(btRigidBody));
            }
            Proxy* p = dynamics[i];
            syncBody(*p, true);
            // Read after syncBody(), so a velocity assigned since the last step counts towards the
            // impact that collectContacts() reports.
            p->velocityBefore = p->rigid()->getLinearVelocity();
            p->spinBefore = p->rigid()->getAngularVelocity();
        }
    }
}

// Sends only what differs from the values applied last, which the proxy and the rigid body
// remember. An unchanged body is thus neither woken nor given needless Bullet calls.
void BulletWorld::syncBody(Proxy& p, bool stepping) {
    Rigidbody& rb = *p.body;
    btRigidBody* r = p.rigid();
    const float dt = engine.time().fixedDeltaTime;
    if (rb.mass != p.mass) {
        p.mass = rb.mass;
        float m = rb.mass;
        if (!(m > 0)) {
            Log::warning("Rigidbody on " + rb.object().path() + ": mass must be above 0; using 0.001");
            m = kMinMass;
        }
        btVector3 inertia(0, 0, 0);
        // An empty shape has no extent to compute an inertia from, so each axis gets a tenth of
        // the mass: mass 10 gives 1. With zero inertia the body could not be turned at all.
        if (p.slots.empty())
            inertia = btVector3(1, 1, 1) * (m * btScalar(0.1));
        else
            r->getCollisionShape()->calculateLocalInertia(m, inertia);
        r->setMassProps(m, inertia);
        r->updateInertiaTensor();
        p.drag = -1;  // damping depends on nothing else, but re-apply the rest after a mass change
        // Storing the opposite of the wanted value makes the two comparisons below find a
        // difference, so both settings are applied again.
        p.freezeRotation = !rb.freezeRotation;
        p.useGravity = !rb.useGravity;
    }
    if (rb.drag != p.drag || rb.angularDrag != p.angularDrag) {
        p.drag = rb.drag;
        p.angularDrag = rb.angularDrag;
        r->setDamping(damping(rb.drag, dt), damping(rb.angularDrag, dt));
    }
    if (rb.useGravity != p.useGravity) {
        p.useGravity = rb.useGravity;
        if (rb.useGravity) {
            // The flag governs what the body gets when it is added to the world, and setGravity()
            // changes the value it already holds; switching gravity takes both.
            r->setFlags(r->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            r->setGravity(world.getGravity());
        } else {
            r->setFlags(r->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            r->setGravity(btVector3(0, 0, 0));
        }
    }
    if (rb.freezeRotation != p.freezeRotation) {
        p.freezeRotation = rb.freezeRotation;
        r->setAngularFactor(rb.freezeRotation ? 0 : 1);
        // Zeroed before the angular velocity is compared below, so that the stop is also sent to
        // Bullet.
        if (rb.freezeRotation) rb.angularVelocity = Vec3{};
    }
    // sentVelocity_ holds what Bullet was last given or last returned, so any difference means the
    // field was assigned since then. The angular velocity works the same way.
    if (rb.velocity != rb.sentVelocity_) {
        r->setLinearVelocity(bt(rb.velocity));
        rb.sentVelocity_ = rb.velocity;
        r->activate(true);
    }
    if (rb.angularVelocity != rb.sentAngular_) {
        r->setAngularVelocity(bt(rb.angularVelocity));
        rb.sentAngular_ = rb.angularVelocity;
        r->activate(true);
    }
    // Comes after the velocity changes, which it overrides, and before the wake: if both are
    // pending, the body ends up awake but at rest.
    if (rb.pendingSleep_) {
        rb.pendingSleep_ = false;
        r->setLinearVelocity(btVector3(0, 0, 0));
        r->setAngularVelocity(btVector3(0, 0, 0));
        // The sent copies are zeroed too; otherwise the next sync would see a change and wake the
        // body again.
        rb.velocity = rb.sentVelocity_ = rb.angularVelocity = rb.sentAngular_ = Vec3{};
        r->setActivationState(ISLAND_SLEEPING);
    }
    if (rb.pendingWake_) {
        rb.pendingWake_ = false;
        r->activate(true);
    }
    // Forces are handed over only when a step follows. The call from makeProxy() leaves them
    // pending, so a rebuild does not lose them.
    if (stepping && rb.pendingForce_ != Vec3{}) {
        r->applyCentralForce(bt(rb.pendingForce_));
        rb.pendingForce_ = Vec3{};
        r->activate(true);
    }
}

// Uses the pose the collision object has now, so a caller that moves or removes it must call this
// first. The margin of 0.05 reaches bodies that rest against the shape without their boxes
// overlapping its own.
void BulletWorld::wakeAround(const btCollisionObject* co) {
    btVector3 lo, hi;
    co->getCollisionShape()->getAabb(co->getWorldTransform(), lo, hi);
    const btVector3 margin(btScalar(0.05), btScalar(0.05), btScalar(0.05));
    Waker waker;
    broadphase.aabbTest(lo - margin, hi + margin, waker);
}

void BulletWorld::writeBack() {
    ensureLists();
    for (std::size_t i = 0; i < dynamics.size(); ++i) {
        if (i + kAhead < dynamics.size()) {
            const Proxy* ahead = dynamics[i + kAhead];
            fetch(ahead, sizeof(Proxy));
            fetch(ahead->object, sizeof(Object));
            fetch(ahead->body, sizeof(Rigidbody));
        }
        Proxy* p = dynamics[i];
        btRigidBody* r = p->rigid();
        const bool active = r->isActive();
        // wasActive gives a body one more write in the step it falls asleep, so its final pose and
        // velocity reach the object. After that a sleeping body leaves its object alone.
        if (active || p->wasActive) {
            // Takes the collider's centre back out: with an offset of (0, 1, 0) and no rotation, a
            // body at height 3 puts its object at height 2.
            const btTransform t = r->getWorldTransform() * p->offsetInverse;
            Object* o = p->object;
            o->setPosition(cbv(t.getOrigin()));
            o->setRotation(cbq(t.getRotation()));
            // Adopting the version this write produced keeps the next syncAll() from mistaking it
            // for an outside move and placing the body again, which would keep it awake.
            p->version = o->transformVersion();
            p->parent = o->parent();
            Rigidbody& rb = *p->body;
            rb.velocity = rb.sentVelocity_ = cbv(r->getLinearVelocity());
            rb.angularVelocity = rb.sentAngular_ = cbv(r->getAngularVelocity());
        }
        p->wasActive = active;
    }
}

// ---- stepping -----------------------------------------------------------------------------------

void BulletWorld::fixedStep(float dt) {
    // The counter stamps pairs and listener masks, so it must advance before anything in this step
    // compares against it.
    ++step;
    syncAll(true, true);
    // Emptied before the simulation, because triggerPair() fills it from inside stepSimulation().
    touching.clear();
    // At most one substep, as long as the whole dt, so each call advances the world by a single
    // step.
    world.stepSimulation(dt, 1, dt);
    // Runs before the events go out, so handlers find the objects at their new poses.
    writeBack();
    collectContacts();
    collectControllerTouches();
    mergePairs();
    dispatchEvents();
}

// Called by nearCallback() for each close pair that involves a trigger. Every collider of a
// compound body is tested by itself, so one trigger can yield several pairs with the same object.
void BulletWorld::triggerPair(const Proxy& p, const Proxy& q) {
    for (const Slot& s : p.slots) {
        const PlacedShape x = physics::place(s.shape, p.co->getWorldTransform() * s.local);
        for (const Slot& t : q.slots) {
            if (!s.trigger && !t.trigger) continue;
            if (!overlaps(x, physics::place(t.shape, q.co->getWorldTransform() * t.local))) continue;
            Collider* a = s.collider;
            Collider* b = t.collider;
            // The lower serial becomes a, as in the key, so the record does not depend on the
            // order in which Bullet passed the two proxies.
            if (a->serial_ > b->serial_) std::swap(a, b);
            touching.push_back({pairKey(a->serial_, b->serial_), a, b, true, 0, {}, {}, {}});
        }
    }
}

void BulletWorld::collectContacts() {
    const int n = dispatcher.getNumManifolds();
    // What an object listens to, looked up once a step and kept on its collision object, which the
    // step has just touched: most manifolds are then passed over without reading anything else.
    auto heard = [this](const btCollisionObject* co) {
        auto* o = const_cast<btCollisionObject*>(co);
        if (o->getUserIndex2() != static_cast<int>(step)) {
            o->setUserIndex2(static_cast<int>(step));
            o->setUserIndex3(stepListens(*proxyOf(co)->binding));
        }
        return o->getUserIndex3();
    };
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0) continue;
        // Contacts nobody listens to are not even tracked. A listener added while two objects
        // already touch therefore gets its enter message in a later step, as if the contact had
        // just begun.
        if (!((heard(m->getBody0()) | heard(m->getBody1())) & (kListenCollisionEnter | kListenCollisionExit)))
            continue;
        const Proxy* p = proxyOf(m->getBody0());
        const Proxy* q = proxyOf(m->getBody1());
        // Velocities from before the solver, so an impact shows how hard it was.
        auto velocityAt = [](const Proxy* x, const btVector3& point) {
            // Static, kinematic and controller proxies count as standing still here.
            if (!x->dynamic) return btVector3(0, 0, 0);
            // Velocity of the touched point, not of the centre: a spin of 2 with the point 0.5
            // from the axis adds 1 to the linear speed.
            return x->velocityBefore + x->spinBefore.cross(point - x->rigid()->getCenterOfMassPosition());
        };
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& cp = m->getContactPoint(j);
            if (cp.getDistance() > kKeep) continue;
            Collider* a = p->colliderAt(cp.m_index0);
            Collider* b = q->colliderAt(cp.m_index1);
            if (!a || !b) continue;
            const btVector3 point = (cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * btScalar(0.5);
            btVector3 normal = cp.m_normalWorldOnB;
            btVector3 rel = velocityAt(p, point) - velocityAt(q, point);
            // The normal points from b to a, and rel is a's velocity minus b's, so swapping the
            // two colliders has to flip both.
            if (a->serial_ > b->serial_) {
                std::swap(a, b);
                normal = -normal;
                rel = -rel;
            }
            // Adds one entry for each contact point; mergePairs() reduces them to one state per
            // pair.
            touching.push_back(
                {pairKey(a->serial_, b->serial_), a, b, false, cp.getDistance(), point, normal, rel});
        }
    }
}

// Controllers do not pair with static colliders in the broadphase, so their contacts come from the
// touches their own moves recorded, in the same form as Bullet's contacts.
void BulletWorld::collectControllerTouches() {
    ensureLists();
    for (Proxy* p : controllers) {
        CharacterController& cc = *p->controller;
        // A controller keeps touching what its last moves ran into until it moves again.
        if (cc.movedSinceStep_) {
            cc.lastTouches_.swap(cc.touches_);
            cc.touches_.clear();
            cc.movedSinceStep_ = false;
        }
        if (cc.lastTouches_.empty()) continue;
        const std::uint8_t self = listens(cc.object());
        for (const CharacterController::Touch& t : cc.lastTouches_) {
            Collider* other = t.collider.get();
            // The list can be older than this step, so the other collider may since have been
            // destroyed, left this world or turned into a trigger.
            if (!other || other->world_ != this || other->trigger()) continue;
            if (!((self | listens(other->object())) & (kListenCollisionEnter | kListenCollisionExit)))
                continue;
            Collider* a = &cc;
            Collider* b = other;
            btVector3 normal = bt(t.normal);  // from the other towards the controller
            btVector3 rel = bt(cc.velocity());
            if (a->serial_ > b->serial_) {
                std::swap(a, b);
                normal = -normal;
                rel = -rel;
            }
            // Depth 0 is below kTouch, so a recorded touch starts a contact at once.
            touching.push_back({pairKey(a->serial_, b->serial_), a, b, false, 0, bt(t.point), normal, rel});
        }
    }
}

// Turns this step's touches into changes of state. The first loop stamps each pair seen; the
// second reads the stamps: first equal to step means new, last not equal to step means gone.
void BulletWorld::mergePairs() {
    for (const Touching& t : touching) {
        auto it = pairs.find(t.key);
        bool inserted = false;
        if (it == pairs.end()) {
            // Only a new pair is held to kTouch. At a gap of 0.01 no contact begins, but one that
            // exists goes on, since collectContacts() passes points up to kKeep.
            if (!t.trigger && t.depth > kTouch) continue;  // near, not yet touching
            it = pairs.emplace(t.key, PairState{}).first;
            inserted = true;
        }
        PairState& s = it->second;
        if (!inserted && s.trigger != t.trigger) {
            // A collider turned trigger (or back): the old kind of contact ends, the new one begins.
            if (s.last != step) {
                emit(s.trigger ? EventKind::TriggerExit : EventKind::CollisionExit, t.key, s, true);
                s = PairState{};
                inserted = true;
            } else {
                continue;
            }
        }
        if (inserted) {
            s.a = t.a;
            s.b = t.b;
            s.trigger = t.trigger;
            s.first = step;
        }
        // The first touch of the step replaces the old data, then the deepest one wins. depth is
        // Bullet's distance, negative when shapes overlap, so -0.01 beats 0.002.
        if (s.last != step || t.depth < s.depth) {
            s.last = step;
            s.depth = t.depth;
            s.point = cbv(t.point);
            s.normal = cbv(t.normal);
            s.relativeVelocity = cbv(t.relativeVelocity);
        }
    }
    touching.clear();
    for (auto it = pairs.begin(); it != pairs.end();) {
        PairState& s = it->second;
        if (s.last != step) {
            emit(s.trigger ? EventKind::TriggerExit : EventKind::CollisionExit, it->first, s, true);
            it = pairs.erase(it);
            continue;
        }
        if (s.first == step)
            emit(s.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, it->first, s, true);
        else if (s.trigger)
            emit(EventKind::TriggerStay, it->first, s, true);
        ++it;
    }
    // Sorting by kind and then key makes the order of delivery independent of how pairs is
    // iterated.
    std::sort(fresh.begin(), fresh.end(), [](const Event& x, const Event& y) {
        return x.kind != y.kind ? x.kind < y.kind : x.key < y.key;
    });
    pending.insert(pending.end(), fresh.begin(), fresh.end());
    fresh.clear();
}

void BulletWorld::endPairs(Collider& c) {
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (it->second.a == &c || it->second.b == &c) {
            // Passes false because a collider can leave at any time, also from inside a handler,
            // when the masks cached for the step may no longer fit.
            emit(it->second.trigger ? EventKind::TriggerExit : EventKind::CollisionExit, it->first,
                 it->second, false);
            it = pairs.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(fresh.begin(), fresh.end(), [](const Event& x, const Event& y) { return x.key < y.key; });
    pending.insert(pending.end(), fresh.begin(), fresh.end());
    fresh.clear();
}

// ---- events -------------------------------------------------------------------------------------

std::uint8_t BulletWorld::typeMask(const TypeInfo& t) {
    const auto i = static_cast<std::size_t>(t.order);
    // -1 marks a type not looked at yet, because 0 is a valid result for a type that handles none
    // of the messages. The answer is kept for good, so each type is examined once.
    if (i >= typeMasks.size()) typeMasks.resize(i + 1, -1);
    if (typeMasks[i] < 0) {
        std::uint8_t m = 0;
        if (t.hasOp(opTriggerEnter)) m |= kListenTriggerEnter;
        if (t.hasOp(opTriggerStay)) m |= kListenTriggerStay;
        if (t.hasOp(opTriggerExit)) m |= kListenTriggerExit;
        if (t.hasOp(opCollisionEnter)) m |= kListenCollisionEnter;
        if (t.hasOp(opCollisionExit)) m |= kListenCollisionExit;
        if (t.hasOp(opControllerHit)) m |= kListenControllerHit;
        typeMasks[i] = m;
    }
    return static_cast<std::uint8_t>(typeMasks[i]);
}

std::uint8_t BulletWorld::stepListens(Binding& b) {
    // Computes the mask once per step for each object, however many contacts it has.
    if (b.listensStep != step) {
        b.listensStep = step;
        b.listens = listens(*b.object);
    }
    return b.listens;
}

std::uint8_t BulletWorld::listens(const Object& o) {
    std::uint8_t m = 0;
    for (const Component* c : o.components()) {
        // Components on their way out no longer count as listeners.
        if (!c->destroying()) m |= typeMask(c->type());
    }
    return m;
}

namespace {
std::uint8_t bitOf(EventKind k) {
    switch (k) {
        case EventKind::TriggerEnter:
            return kListenTriggerEnter;
        case EventKind::TriggerStay:
            return kListenTriggerStay;
        case EventKind::TriggerExit:
            return kListenTriggerExit;
        case EventKind::CollisionEnter:
            return kListenCollisionEnter;
        case EventKind::CollisionExit:
            return kListenCollisionExit;
    }
    return 0;
}
}  // namespace

void BulletWorld::emit(EventKind kind, std::uint64_t key, const PairState& s, bool inStepNow) {
    // Within the step nothing has run since the listeners were looked at; outside it, look again.
    auto heard = [&](Collider* c) {
        // A collider without a proxy has no binding to reach the cached mask through, so its
        // object is asked directly.
        return inStepNow && c->proxy_ ? stepListens(*c->proxy_->binding) : listens(c->object());
    };
    // An event is queued if either side listens; deliver() then checks each side for itself.
    if (!((heard(s.a) | heard(s.b)) & bitOf(kind))) return;
    // Holds Refs instead of plain pointers, since a handler may destroy a collider before this
    // event is delivered.
    fresh.push_back(
        {kind, key, Ref<Collider>(s.a), Ref<Collider>(s.b), s.point, s.normal, s.relativeVelocity});
}

void BulletWorld::dispatchEvents() {
    // A call from within a handler returns at once; the running loop picks up whatever is pending
    // in its next round.
    if (dispatchDepth > 0) return;
    ++dispatchDepth;
    // Handlers may end pairs (deactivating something); those exits go out in the next round.
    for (int round = 0; round < 8 && !pending.empty(); ++round) {
        std::vector<Event> batch;
        // Handlers may append to pending while the batch is being delivered, which would
        // invalidate a loop running over it directly.
        batch.swap(pending);
        for (const Event& e : batch) deliver(e);
    }
    --dispatchDepth;
}

void BulletWorld::deliver(const Event& e) {
    NameId op = kNoName;
    switch (e.kind) {
        case EventKind::TriggerEnter:
            op = opTriggerEnter;
            break;
        case EventKind::TriggerStay:
            op = opTriggerStay;
            break;
        case EventKind::TriggerExit:
            op = opTriggerExit;
            break;
        case EventKind::CollisionEnter:
            op = opCollisionEnter;
            break;
        case EventKind::CollisionExit:
            op = opCollisionExit;
            break;
    }
    const bool collision = e.kind == EventKind::CollisionEnter || e.kind == EventKind::CollisionExit;
    const std::uint8_t bit = bitOf(e.kind);
    for (int side = 0; side < 2; ++side) {
        // Either side may be gone by now: a handler of the first may have destroyed it.
        Collider* self = (side == 0 ? e.a : e.b).get();
        Collider* other = (side == 0 ? e.b : e.a).get();
        if (!self || !other) return;
        Object& o = self->object();
        // Looked up afresh for every delivery, because an earlier handler may have added or
        // removed a listening component.
        if (!(listens(o) & bit)) continue;
        if (collision) {
            Collision c;
            c.collider = other;
            c.object = &other->object();
            c.rigidbody = other->attachedRigidbody();
            c.point = e.point;
            // Each receiver gets the normal pointing towards itself and the velocity as its own
            // relative to the other: side 0 is a, for which the values were stored, and side 1
            // gets them negated.
            c.normal = side == 0 ? e.normal : -e.normal;
            c.relativeVelocity = side == 0 ? e.relativeVelocity : -e.relativeVelocity;
            engine.sendMessage(&o, op, Value::ofData(c));
        } else {
            engine.sendMessage(&o, op, Value::of(static_cast<const Component*>(other)));
        }
    }
}

// ---- queries ------------------------------------------------------------------------------------

void BulletWorld::prepareQuery() {
    flush();
    const long long frame = engine.time().frameCount;
    // Poses are synced by the first query of a frame. An object moved later in that frame is found
    // at its earlier place until syncTransforms() or a step runs, while newly enrolled colliders
    // appear at once through flush().
    if (frame != querySyncFrame) {
        querySyncFrame = frame;
        syncAll(false, false);  // field changes wait for the next step or syncTransforms()
    }
}

void BulletWorld::syncTransforms() {
    // Marks the frame as synced, so the next query does not repeat the work.
    querySyncFrame = engine.time().frameCount;
    syncAll(false, true);
}

namespace {

// The ray as every query of this world casts it: a finite segment that ends where the world does.
bool raySegment(const btDbvtBroadphase& broadphase, Vec3 origin, Vec3 direction, float maxDistance,
                btVector3* from, btVector3* to, btScalar* length) {
    const float len = direction.length();
    // Written as negated comparisons so that NaN fails too. A direction of almost no length gives
    // no ray.
    if (!(len > 1e-9f) || !(maxDistance > 0) || std::isnan(maxDistance)) return false;
    *from = bt(origin);
    // Normalized, so that distances come out in world units whatever the length of the given
    // direction.
    const btVector3 dir = bt(direction / len);
    btVector3 lo, hi;
    broadphase.getBroadphaseAabb(lo, hi);
    btScalar reach = 0;
    for (int i = 0; i < 8; ++i) {
        const btVector3 corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(),
                               (i & 4) ? hi.z() : lo.z());
        // No hit can lie beyond the farthest corner of the box around everything, so an infinite
        // maxDistance still gives a finite segment: with that corner 50 away, the ray is cut at
        // 51.
        reach = std::max(reach, (corner - *from).length());
    }
    *length = std::min<btScalar>(maxDistance, reach + 1);
    if (!(*length > 0) || !std::isfinite(*length)) return false;
    *to = *from + dir * *length;
    return true;
}

void writeHit(const RawHit& h, const btVector3& from, const btVector3& to, btScalar length, RaycastHit& r) {
    r.point = cbv(from + (to - from) * h.fraction);
    r.normal = cbv(h.normal.length2() > 0 ? h.normal.normalized() : h.normal);
    // The fraction runs from 0 to 1 over the shortened segment: 0.25 of a length of 40 is a
    // distance of 10.
    r.distance = h.fraction * length;
    r.collider = h.proxy->colliderAt(h.slot);
    r.object = h.proxy->object;
    // A controller is not part of its object's body, so no body is reported for it. A trigger does
    // report the body on its object.
    r.rigidbody = h.proxy->kind == ProxyKind::Controller ? nullptr : h.proxy->binding->body;
    r.isTrigger = h.proxy->kind == ProxyKind::Trigger;
}

// The collision objects whose boxes a ray crosses, with where along it (0 to 1) it enters each.
struct RayLeaves : btBroadphaseRayCallback {
    using Leaf = BulletWorld::RayLeaf;
    const RayCollector& filter;
    btVector3 from, to;
    std::vector<Leaf>& out;
    RayLeaves(const RayCollector& f, const btVector3& a, const btVector3& b, std::vector<Leaf>& sink)
        : filter(f), from(a), to(b), out(sink) {
        // As Bullet's own ray test sets them up, so that the same boxes are crossed.
        const btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < btScalar(0);
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!filter.needsCollision(co->getBroadphaseHandle())) return true;
        // Only a collider without a body keeps its box exactly around it; a body the step moved may
        // stand a little outside its box until the next step, so bodies and controllers go first.
        const ProxyKind kind = proxyOf(co)->kind;
        // Puts bodies and controllers at the front of the order and, being below any hit fraction,
        // keeps them from ending the search early.
        btScalar enter = -1;
        if (kind == ProxyKind::Static || kind == ProxyKind::Trigger) {
            enter = 1;
            btVector3 normal;
            // A box the tree reported but this test misses counts as entered at the start, so it
            // is examined early and not lost.
            if (!btRayAabb(from, to, proxy->m_aabbMin, proxy->m_aabbMax, enter, normal)) enter = 0;
        }
        out.push_back({co, enter});
        return true;
    }
};

}  // namespace

bool BulletWorld::nearer(const RawHit& x, const RawHit& y) {
    if (x.fraction != y.fraction) return x.fraction < y.fraction;
    // Equal fractions are settled by serial, which gives hits at the same distance a repeatable
    // order.
    return x.proxy->colliderAt(x.slot)->serial_ < y.proxy->colliderAt(y.slot)->serial_;
}

// Writes up to capacity hits to out, nearest first, and returns how many. Returns 0 for an
// unusable ray or a capacity of 0 or less.
int BulletWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                         QueryTriggers triggers, RaycastHit* out, int capacity, bool nearestOnly) {
    if (capacity <= 0) return 0;
    prepareQuery();
    btVector3 from, to;
    btScalar length = 0;
    if (!raySegment(broadphase, origin, direction, maxDistance, &from, &to, &length)) return 0;
    rayScratch.clear();
    RayCollector collector(mask, triggers == QueryTriggers::Hit, nearestOnly, rayScratch);
    world.rayTest(from, to, collector);
    const int n = std::min<int>(capacity, static_cast<int>(rayScratch.size()));
    // With more hits than room, only the nearest n need to be in order: for 200 hits and a
    // capacity of 4, the other 196 stay unsorted.
    if (n < static_cast<int>(rayScratch.size())) {
        std::partial_sort(rayScratch.begin(), rayScratch.begin() + n, rayScratch.end(), nearer);
    } else {
        std::sort(rayScratch.begin(), rayScratch.end(), nearer);
    }
    for (int i = 0; i < n; ++i) writeHit(rayScratch[static_cast<std::size_t>(i)], from, to, length, out[i]);
    return n;
}

// Returns the hits up to and including the nearest one that stop() accepts, without testing
// objects that lie beyond it. stop() can see hits out of order and some that are dropped later, so
// its answer should depend on the hit alone. It must not cast rays in this world, as the scratch
// vectors are shared.
int BulletWorld::raycastUntil(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                              QueryTriggers triggers, RaycastHit* out, int capacity,
                              const std::function<bool(const RaycastHit&)>& stop) {
    if (capacity <= 0) return 0;
    prepareQuery();
    btVector3 from, to;
    btScalar length = 0;
    if (!raySegment(broadphase, origin, direction, maxDistance, &from, &to, &length)) return 0;
    rayScratch.clear();
    RayCollector collector(mask, triggers == QueryTriggers::Hit, false, rayScratch);
    std::vector<RayLeaf>& leaves = rayLeaves;
    leaves.clear();
    RayLeaves crossing(collector, from, to, leaves);
    broadphase.rayTest(from, to, crossing);
    // Nearest box first; each object is tested exactly as the world's own ray test tests it.
    std::sort(leaves.begin(), leaves.end(),
              [](const RayLeaf& a, const RayLeaf& b) { return a.enter < b.enter; });
    btTransform rayFrom = btTransform::getIdentity(), rayTo = btTransform::getIdentity();
    rayFrom.setOrigin(from);
    rayTo.setOrigin(to);
    // A hit lies inside its object's box, which Bullet grows by its contact threshold; this much more
    // covers the ray test's own tolerance, so a box entered farther than the accepted hit holds nothing
    // nearer.
    const btScalar slack = btScalar(0.05) / length;
    bool found = false;
    RawHit accepted{};
    RaycastHit probe;
    for (const RayLeaf& leaf : leaves) {
        // Leaves are sorted by where they are entered, so once one starts too far away all the
        // rest do as well.
        if (found && leaf.enter > accepted.fraction + slack) break;
        const std::size_t before = rayScratch.size();
        btCollisionWorld::rayTestSingle(rayFrom, rayTo, leaf.object, leaf.object->getCollisionShape(),
                                        leaf.object->getWorldTransform(), collector);
        // The collector appends to rayScratch, so the entries from before onwards belong to this
        // object. A compound can add several.
        for (std::size_t i = before; i < rayScratch.size(); ++i) {
            // A hit behind the accepted one cannot change the result, which spares a call to
            // stop().
            if (found && !nearer(rayScratch[i], accepted)) continue;
            writeHit(rayScratch[i], from, to, length, probe);
            if (stop(probe)) {
                accepted = rayScratch[i];
                found = true;
            }
        }
    }
    std::sort(rayScratch.begin(), rayScratch.end(), nearer);
    // Every hit nearer than the accepted one is in; the hits up to it are what the whole ray's first
    // `capacity` hits begin with.
    int n = std::min<int>(capacity, static_cast<int>(rayScratch.size()));
    if (found) {
        // Sorting has moved the accepted hit, so it is searched for by the same ordering. Found at
        // index 2, it makes three results, unless capacity is smaller and cuts the list before it.
        const auto at =
            std::lower_bound(rayScratch.begin(), rayScratch.end(), accepted, nearer) - rayScratch.begin();
        n = std::min<int>(n, static_cast<int>(at) + 1);
    }
    for (int i = 0; i < n; ++i) writeHit(rayScratch[static_cast<std::size_t>(i)], from, to, length, out[i]);
    return n;
}

}  // namespace cb::physics
