#pragma once
// Inside the physics world: the Bullet objects behind colliders and bodies, the table of touching pairs
// and the queue of events. Only the physics folder includes this header, and so Bullet.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsEvents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RegionBroadphase.h"
#include "platform/physics/Rigidbody.h"

namespace cb::physics {

inline btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vec3 cbv(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat cbq(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
btTransform poseOf(const Object& o);

enum class ProxyKind : std::uint8_t { Static, Trigger, Body, Controller };

// Broadphase groups. A pair is looked at only when each side's group is in the other's mask: two
// body-less colliders never meet, solid pairs need a dynamic body, triggers need something that moves.
enum : int {
    kDynamic = 1 << 6,        // a non-kinematic body
    kMover = 1 << 7,          // a kinematic body or a controller
    kStatic = 1 << 8,         // a solid collider without a body
    kStaticTrigger = 1 << 9,  // a trigger on an object without a body
    kMoverTrigger = 1 << 10,  // a trigger on an object with a body
    kAllGroups = kDynamic | kMover | kStatic | kStaticTrigger | kMoverTrigger,
};

struct Binding;

// One collider of a proxy and its Bullet shape.
struct Slot {
    Collider* collider = nullptr;
    ColliderShape shape;                             // as built
    bool trigger = false;                            // as built
    btTransform local = btTransform::getIdentity();  // from the collision object
    std::unique_ptr<btCollisionShape> bullet;
};

// One Bullet collision object: a body with its solid colliders, a trigger, a body-less solid collider
// or a controller's capsule.
struct Proxy {
    ProxyKind kind = ProxyKind::Static;
    Binding* binding = nullptr;
    Object* object = nullptr;
    Rigidbody* body = nullptr;
    CharacterController* controller = nullptr;
    std::vector<Slot> slots;
    std::unique_ptr<btCollisionShape> holder;         // compound or empty shape of a body
    std::unique_ptr<btCollisionShape> sweepShape;     // a controller's capsule grown by its skin
    std::unique_ptr<btCollisionObject> probe;         // ... on a collision object outside the world
    std::unique_ptr<btCollisionObject> co;            // a btRigidBody for bodies and controllers
    btTransform offset = btTransform::getIdentity();  // object frame to collision object
    btTransform offsetInverse = btTransform::getIdentity();
    bool upright = false;  // a controller ignores its object's rotation
    float skin = 0;        // a controller's skin width, as built
    std::uint64_t version = 0;
    const Object* parent = nullptr;
    Vec3 scale = Vec3::one();
    bool dynamic = false;
    bool wasActive = true;
    btVector3 velocityBefore{0, 0, 0}, spinBefore{0, 0, 0};  // at the start of the step, for contacts
    // The body settings as applied.
    float mass = 0, drag = -1, angularDrag = -1;
    bool useGravity = true, freezeRotation = false, kinematic = false;

    btRigidBody* rigid() const { return static_cast<btRigidBody*>(co.get()); }
    Collider* colliderAt(int index) const {
        if (slots.empty()) return nullptr;
        return slots[index >= 0 && index < static_cast<int>(slots.size()) ? index : 0].collider;
    }
};

// Everything of one object that is in the world.
struct Binding {
    Object* object = nullptr;
    std::vector<Collider*> colliders;  // enrolled, in the order they were enabled
    Rigidbody* body = nullptr;
    std::vector<std::unique_ptr<Proxy>> proxies;
    bool dirty = false;
    std::size_t index = 0;
    // What the object's components listen to, as of the step that asked (no handler runs in between).
    std::uint32_t listensStep = 0;
    std::uint8_t listens = 0;
};

// A touching collider pair found in this step; a has the lower serial.
struct Touching {
    std::uint64_t key;
    Collider* a;
    Collider* b;
    bool trigger;
    btScalar depth;
    btVector3 point, normal, relativeVelocity;  // normal from b towards a, velocity of a relative to b
};

struct PairState {
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool trigger = false;
    std::uint32_t first = 0, last = 0;
    btScalar depth = 0;
    Vec3 point, normal, relativeVelocity;
};

// In dispatch order within one step.
enum class EventKind : std::uint8_t { TriggerExit, CollisionExit, TriggerEnter, CollisionEnter, TriggerStay };

struct Event {
    EventKind kind;
    std::uint64_t key;
    Ref<Collider> a, b;
    Vec3 point, normal, relativeVelocity;
};

enum Listen : std::uint8_t {
    kListenTriggerEnter = 1,
    kListenTriggerStay = 2,
    kListenTriggerExit = 4,
    kListenCollisionEnter = 8,
    kListenCollisionExit = 16,
    kListenControllerHit = 32,
};

struct RawHit {
    const Proxy* proxy;
    int slot;
    btScalar fraction;
    btVector3 normal;
};

struct BulletWorld;

class Dispatcher : public btCollisionDispatcher {
  public:
    Dispatcher(btCollisionConfiguration* config, BulletWorld* owner)
        : btCollisionDispatcher(config), owner(owner) {}
    BulletWorld* owner;
};

struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

struct BulletWorld {
    explicit BulletWorld(Engine& engine);
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    // Components joining and leaving.
    void enroll(Collider& c);
    void withdraw(Collider& c);
    void enroll(Rigidbody& rb);
    void withdraw(Rigidbody& rb);

    void fixedStep(float dt);
    // Builds what joined since, then brings the world to the objects' transforms (at most once a frame).
    void prepareQuery();
    void syncTransforms();
    int raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, QueryTriggers triggers,
                RaycastHit* out, int capacity, bool nearestOnly);
    int raycastUntil(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, QueryTriggers triggers,
                     RaycastHit* out, int capacity, const std::function<bool(const RaycastHit&)>& stop);
    int move(CharacterController& cc, Vec3 motion);

    // Called by the near callback during the step for pairs with a trigger.
    void triggerPair(const Proxy& p, const Proxy& q);

    Engine& engine;
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher;
    RegionBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    PairFilter filter;

    std::vector<std::unique_ptr<Binding>> bindings;
    std::unordered_map<const Object*, Binding*> byObject;
    std::vector<Binding*> dirty;
    std::vector<Proxy*> proxies, dynamics, controllers;
    struct Watched {
        const Proxy* proxy;
        const Object* object;
        const Collider* collider;
    };
    std::vector<Watched> watched;  // beside `proxies`, for reading ahead
    bool listsStale = true;

    std::unordered_map<std::uint64_t, PairState> pairs;
    std::vector<Touching> touching;
    std::vector<Event> fresh, pending;
    std::uint32_t step = 0;
    std::uint32_t nextSerial = 1;
    long long querySyncFrame = -1;
    int dispatchDepth = 0;

    std::vector<std::int16_t> typeMasks;  // listener bits by type order; -1 not yet known
    NameId opTriggerEnter, opTriggerStay, opTriggerExit, opCollisionEnter, opCollisionExit, opControllerHit;
    std::vector<RawHit> rayScratch;
    // Controller moves ask the broadphase once for the boxes around them (RegionBroadphase); off, every
    // query walks the trees, which a test compares against.
    bool regionQueries = true;
    struct RayLeaf {
        btCollisionObject* object;
        btScalar enter;
    };
    std::vector<RayLeaf> rayLeaves;
    // The order of ray hits: nearest first, then the older collider.
    static bool nearer(const RawHit& x, const RawHit& y);

    // The inner workings, used only by the physics folder's own files.
    Binding& bindingFor(Object& o);
    void markDirty(Binding& b);
    void flush();
    void rebuild(Binding& b);
    void removeProxies(Binding& b);
    // After a withdrawal: rebuilt at the next build, or erased now when nothing of the object is left.
    void release(Binding& b);
    void eraseBinding(Binding& b);
    std::unique_ptr<Proxy> makeProxy(Binding& b, ProxyKind kind, std::vector<Collider*> colliders);
    void ensureLists();
    void syncAll(bool stepping, bool fields);
    void place(Proxy& p);
    void syncBody(Proxy& p, bool stepping);
    void wakeAround(const btCollisionObject* co);
    void writeBack();
    void collectContacts();
    void collectControllerTouches();
    void mergePairs();
    void endPairs(Collider& c);
    void emit(EventKind kind, std::uint64_t key, const PairState& s, bool inStepNow);
    void dispatchEvents();
    void deliver(const Event& e);
    std::uint8_t listens(const Object& o);
    std::uint8_t stepListens(Binding& b);
    std::uint8_t typeMask(const TypeInfo& t);
};

BulletWorld* worldOf(Engine& engine);

}  // namespace cb::physics
