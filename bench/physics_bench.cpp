// Physics on our layer beside plain Bullet doing the same work, in one run:
//  - 500 box trigger volumes, 500 spheres moving through them, 600 fixed steps; the plain side keeps
//    trigger pairs out of the contact narrowphase and tests the candidates exactly (contactPairTest);
//    both sides' enter and exit counts are checked against a brute-force exact overlap test;
//  - 500 bodies falling into a pile, 300 steps;
//  - a sight ray that collects 64 hits, nearest first, in a 1,000-collider scene.
// At the end it prints our time over plain Bullet's for each pair; for the stepping scenes the ratio
// measured with both worlds stepping in turn is the steadier one on a shared machine.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using namespace cb;

namespace {

// Fixed step in seconds for both sides: the engine gets it through frame(), and Bullet gets it as
// both elapsed time and substep length. Changing it for one side only would make the counts and
// end positions incomparable.
constexpr float kDt = 0.02f;

// ---- the trigger scene ----------------------------------------------------------------------------

constexpr int kVolumes = 500, kSpheres = 500, kTriggerSteps = 600;
// At this speed a sphere moves 5 * 0.02 = 0.1 per step, so 600 steps carry it 60 along x. That
// takes it from a start at 0 to 10 through most of the volumes, whose centres lie at 5 to 60.
constexpr float kRadius = 0.5f, kSpeed = 5;

// Size holds full edge lengths. The engine's BoxCollider takes them as they are, while Bullet's
// box and exactOverlap need half of each.
struct VolumePlan {
    Vec3 at, size;
    Quat turn;
};
struct TriggerScene {
    std::vector<VolumePlan> volumes;
    std::vector<Vec3> spheres;  // start positions; all move along +x at kSpeed
};

// Built once from a fixed seed and then shared, so both worlds and the exact test work on
// identical numbers. The standard leaves the distribution's algorithm to the library, so the
// counts are meant to be compared within one run, not between platforms.
const TriggerScene& triggerScene() {
    static const TriggerScene scene = [] {
        TriggerScene s;
        std::mt19937 rng(11);
        auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        for (int i = 0; i < kVolumes; ++i) {
            s.volumes.push_back({{uni(5, 60), uni(0, 37.5f), uni(0, 30)},
                                 {uni(0.5f, 3), uni(0.5f, 3), uni(0.5f, 3)},
                                 Quat::euler(uni(0, 360), uni(0, 360), uni(0, 360))});
        }
        // Lanes 1.5 apart, so the spheres never meet each other, only the volumes.
        for (int i = 0; i < kSpheres; ++i) {
            // The index is split into a 25 by 20 grid: sphere 26 gets y = 0.75 + 1.5 * 1 and z =
            // 0.75 + 1.5 * 1, both 2.25. Spheres are 1 across, which leaves a gap of 0.5 between
            // lanes, and the grid covers the same y and z range as the volume centres.
            s.spheres.push_back({uni(0, 10), 0.75f + 1.5f * static_cast<float>(i % 25),
                                 0.75f + 1.5f * static_cast<float>(i / 25)});
        }
        return s;
    }();
    return scene;
}

struct Counts {
    long long enters = 0, exits = 0;
};

// Shared by the VolumeCounter components of whichever engine scene is running. The timed runs add
// to it as well, so it means something only after a reset, as verifyTriggers does before its first
// step.
Counts gCounter;

// Attached to the volumes and not to the spheres, so a sphere and volume meeting adds one enter
// and not two. The plain side likewise counts once per pair.
struct VolumeCounter : Component {
    void OnTriggerEnter(Collider*) { ++gCounter.enters; }
    void OnTriggerExit(Collider*) { ++gCounter.exits; }
    static void describe(Type<VolumeCounter>& t) {
        t.op("OnTriggerEnter", &VolumeCounter::OnTriggerEnter)
            .op("OnTriggerExit", &VolumeCounter::OnTriggerExit);
    }
};

// Each engine-side scene calls this from its constructor, and the benchmarks build many scenes, so
// the flag limits registration to the first call in the process. It has to run before components
// are added.
void registerTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Log::setEcho(false);
    registerPhysicsTypes();
    registry().add<VolumeCounter>("VolumeCounter");
}

// Engine side of the trigger scene. Collider and body fields are set after addComponent but before
// the first step, which is when the world gets built. The callers therefore run one step before
// they start timing.
struct OursTriggers {
    Engine engine;
    std::vector<Object*> spheres;
    OursTriggers() {
        registerTypes();
        installPhysics(engine);
        const TriggerScene& s = triggerScene();
        for (const VolumePlan& v : s.volumes) {
            Object* o = engine.createObject("Volume");
            o->setPosition(v.at);
            o->setRotation(v.turn);
            auto* box = o->addComponent<BoxCollider>();
            box->size = v.size;
            box->isTrigger = true;
            o->addComponent<VolumeCounter>();
        }
        for (const Vec3& p : s.spheres) {
            Object* o = engine.createObject("Sphere");
            o->setPosition(p);
            o->addComponent<SphereCollider>()->radius = kRadius;
            auto* rb = o->addComponent<Rigidbody>();
            // Without gravity and drag the spheres keep a constant velocity and stay in their
            // lanes. The plain side gets the same from zero gravity and Bullet's default damping
            // of zero.
            rb->useGravity = false;
            rb->angularDrag = 0;
            rb->velocity = {kSpeed, 0, 0};
            spheres.push_back(o);
        }
    }
    void step() { engine.frame(kDt); }
};

// Plain Bullet: triggers are static no-response objects; a near callback sets their pairs aside.
struct PlainTriggers {
    // Declaration order matters here: the dispatcher keeps a pointer to config, and the world
    // keeps pointers to the four members above it, so they must be built before it and destroyed
    // after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btBoxShape>> boxes;
    btSphereShape sphere{kRadius};
    std::vector<std::unique_ptr<btCollisionObject>> volumes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    // Filled by nearCallback during stepSimulation and read right after it in step(), which also
    // clears it first. The pairs overlap only by bounding box at this point.
    std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> candidates;
    std::unordered_map<std::uint64_t, int> inside;  // pair -> last step seen overlapping
    int stepCount = 0;
    Counts counts;

    // Bullet takes the near callback as a bare function pointer without user data, so the callback
    // finds its scene here. The constructor overwrites the pointer, which means only the newest
    // instance may be stepped. Two scenes stepping side by side would mix their candidates.
    static PlainTriggers*& self() {
        static PlainTriggers* p = nullptr;
        return p;
    }
    // Bullet calls this for each pair whose bounding boxes overlap. It splits them: pairs with a
    // trigger are only noted for step() to test, and the rest go on to ordinary contact
    // generation.
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        // One side without contact response is enough to make it a trigger pair. Returning before
        // the default callback means no contact manifold is made for the pair, which is the cost
        // this scene wants to avoid.
        if (!a->hasContactResponse() || !b->hasContactResponse()) {
            self()->candidates.emplace_back(a, b);
            return;
        }
        btCollisionDispatcher::defaultNearCallback(pair, d, info);
    }

    PlainTriggers() {
        self() = this;
        world.setGravity(btVector3(0, 0, 0));
        // The volumes never move: keep their boxes out of the per-step update, as static bodies are.
        world.setForceUpdateAllAabbs(false);
        // Must be set before the first step. Otherwise the default callback would handle the
        // trigger pairs, candidates would stay empty and no enters would be counted.
        dispatcher.setNearCallback(&nearCallback);
        const TriggerScene& s = triggerScene();
        for (const VolumePlan& v : s.volumes) {
            auto shape = std::make_unique<btBoxShape>(btVector3(v.size.x, v.size.y, v.size.z) * 0.5f);
            // Bullet's convex test shrinks a box by its margin and then pads it again, which
            // rounds the corners. With margin 0 the corners stay sharp, as they are in
            // exactOverlap, so spheres that just reach a corner are counted alike.
            shape->setMargin(0);
            auto co = std::make_unique<btCollisionObject>();
            co->setCollisionShape(shape.get());
            // The transform has to be in place before addCollisionObject, which works out the
            // bounding box from it. These objects sleep and are left out of later updates, so a
            // pose set afterwards would not reach the broadphase.
            co->setWorldTransform(btTransform(btQuaternion(v.turn.x, v.turn.y, v.turn.z, v.turn.w),
                                              btVector3(v.at.x, v.at.y, v.at.z)));
            // The no-response flag is what nearCallback looks for to recognise a volume.
            co->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // With forced updates off, Bullet refreshes the bounding boxes of active objects only.
            // A new collision object starts active, so it has to be put to sleep by hand to be
            // skipped.
            co->setActivationState(ISLAND_SLEEPING);
            // Read before the push_back below, so the index equals the volume's position in the
            // vector: 0 to 499. The spheres continue from kVolumes, which keeps the numbers
            // distinct for the pair key.
            co->setUserIndex(static_cast<int>(volumes.size()));
            // The mask leaves out the static group, so volumes are never paired with each other.
            // Many of them overlap, and such pairs would otherwise land in candidates and be
            // counted as enters.
            world.addCollisionObject(co.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            // Moving the unique_ptr does not move the shape itself, so the raw pointer that the
            // collision object holds stays valid. The same goes for the objects and bodies the
            // world points to.
            boxes.push_back(std::move(shape));
            volumes.push_back(std::move(co));
        }
        btVector3 inertia;
        // All spheres share one shape and a mass of 1, so the inertia is worked out once.
        sphere.calculateLocalInertia(1, inertia);
        for (const Vec3& p : s.spheres) {
            // The null motion state makes Bullet take the start pose from m_startWorldTransform
            // and keep the current pose in the body itself.
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &sphere, inertia);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
            auto body = std::make_unique<btRigidBody>(info);
            body->setLinearVelocity(btVector3(kSpeed, 0, 0));
            body->setUserIndex(kVolumes + static_cast<int>(bodies.size()));
            world.addRigidBody(body.get());
            bodies.push_back(std::move(body));
        }
    }
    // Members are destroyed in reverse order, so the bodies and volumes would go before the world.
    // The world's own destructor walks the objects still registered with it, so they have to be
    // taken out first.
    ~PlainTriggers() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& v : volumes) world.removeCollisionObject(v.get());
    }

    // Receives the contact points of one contactPairTest call. A fresh one is made for each
    // candidate so that a hit cannot carry over to the next pair.
    struct Overlap : btCollisionWorld::ContactResultCallback {
        bool hit = false;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            // Bullet may also report points that are still a small distance apart, and those must
            // not count. Exact touching, distance 0, counts as overlap, in line with the <= in
            // exactOverlap.
            if (cp.getDistance() <= 0) hit = true;
            return 0;
        }
    };

    // Runs one physics step, tests the noted candidates exactly, then compares the result with the
    // pairs known from earlier steps to count enters and exits.
    void step() {
        ++stepCount;
        candidates.clear();
        // With elapsed time and substep both equal to kDt, Bullet runs exactly one substep per
        // call and leaves no remainder over.
        world.stepSimulation(kDt, 1, kDt);
        for (auto [a, b] : candidates) {
            Overlap overlap;
            world.contactPairTest(const_cast<btCollisionObject*>(a), const_cast<btCollisionObject*>(b),
                                  overlap);
            if (!overlap.hit) continue;
            const auto x = static_cast<std::uint32_t>(a->getUserIndex()),
                       y = static_cast<std::uint32_t>(b->getUserIndex());
            // The smaller index goes into the upper 32 bits, so the order in which the broadphase
            // reports a pair does not matter. Volume 3 and sphere 7, whose user index is 507, give
            // 3 << 32 | 507 either way.
            const std::uint64_t key = x < y ? (std::uint64_t{x} << 32 | y) : (std::uint64_t{y} << 32 | x);
            // try_emplace inserts only if the pair is unknown, and that case is an enter. A known
            // pair is left as it is and just gets the new step number below.
            auto [it, fresh] = inside.try_emplace(key, stepCount);
            if (fresh) ++counts.enters;
            it->second = stepCount;
        }
        // Pairs that were not stamped in this step have stopped overlapping. At step 42 an entry
        // still holding 41 counts as an exit and is removed. erase returns the next iterator, so
        // the loop advances itself only when it keeps an entry.
        for (auto it = inside.begin(); it != inside.end();) {
            if (it->second != stepCount) {
                ++counts.exits;
                it = inside.erase(it);
            } else {
                ++it;
            }
        }
    }
};

// Sphere against turned box, in double precision, straight from the geometry.
bool exactOverlap(const VolumePlan& v, Vec3 c) {
    // The matrix formula below holds for a unit quaternion; another length would scale the box's
    // axes.
    const Quat q = v.turn;
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double m[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                            {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                            {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    const double d[3] = {c.x - v.at.x, c.y - v.at.y, c.z - v.at.z};
    const double half[3] = {v.size.x / 2.0, v.size.y / 2.0, v.size.z / 2.0};
    double d2 = 0;
    for (int k = 0; k < 3; ++k) {
        // Takes the dot product with column k, which applies the transposed matrix. For a rotation
        // that is the inverse, so the offset ends up in the box's own axes.
        const double local = m[0][k] * d[0] + m[1][k] * d[1] + m[2][k] * d[2];
        // How far the centre lies beyond the face on this axis; a negative value means it is
        // between the two faces and adds nothing. With a half size of 1 and a centre at local
        // (1.4, 0, 0), the squared distance is 0.16, below 0.25, so the sphere overlaps. At 1.6 it
        // is 0.36 and does not.
        const double excess = std::fabs(local) - half[k];
        if (excess > 0) d2 += excess * excess;
    }
    return d2 <= static_cast<double>(kRadius) * kRadius;
}

// Steps both worlds together and counts the enters and exits that the geometry gives for the same
// motion. The result is only printed: a mismatch shows as DIFFERENT and leaves the exit code
// alone.
void verifyTriggers() {
    OursTriggers ours;
    PlainTriggers plain;
    const TriggerScene& s = triggerScene();
    gCounter = {};
    Counts exact;
    // One flag per volume and sphere, 250,000 in all, telling whether the pair overlapped at the
    // previous sample. Volume v and sphere i sit at v * kSpheres + i.
    std::vector<char> was(static_cast<std::size_t>(kVolumes) * kSpheres, 0);
    long long close = 0;  // pairs within 1e-5 of touching at some step: too close for floats to agree
    for (int step = 0; step < kTriggerSteps; ++step) {
        // Both sides test the positions the spheres have as the step begins.
        for (int i = 0; i < kSpheres; ++i) {
            // The positions come from the engine's spheres and serve as reference for the plain
            // side too, which relies on both moving their spheres alike.
            const Vec3 c = ours.spheres[static_cast<std::size_t>(i)]->position();
            for (int v = 0; v < kVolumes; ++v) {
                const VolumePlan& vol = s.volumes[static_cast<std::size_t>(v)];
                // Cheap rejection. The longest half diagonal of a volume is 1.5 * sqrt(3), about
                // 2.6, so a centre farther away than the radius plus 2.7 cannot overlap. A pair
                // that was inside before still has to be recorded as an exit here.
                if (distance(c, vol.at) > kRadius + 2.7f) {
                    char& w = was[static_cast<std::size_t>(v) * kSpheres + static_cast<std::size_t>(i)];
                    if (w) ++exact.exits;
                    w = 0;
                    continue;
                }
                const bool now = exactOverlap(vol, c);
                char& w = was[static_cast<std::size_t>(v) * kSpheres + static_cast<std::size_t>(i)];
                if (now && !w) ++exact.enters;
                if (!now && w) ++exact.exits;
                w = now;
                // Adding 2e-5 to the full size moves each face out by 1e-5, and the shrunk box
                // moves each face in by the same. If the two disagree, the sphere's surface is
                // within about that distance of touching, and rounding may decide the answer.
                VolumePlan grown = vol;
                grown.size = vol.size + Vec3{2e-5f, 2e-5f, 2e-5f};
                VolumePlan shrunk = vol;
                shrunk.size = vol.size - Vec3{2e-5f, 2e-5f, 2e-5f};
                if (exactOverlap(grown, c) != exactOverlap(shrunk, c)) ++close;
            }
        }
        ours.step();
        plain.step();
    }
    std::printf("triggers, %d steps: exact test enters %lld exits %lld (%lld near-touching samples)\n",
                kTriggerSteps, exact.enters, exact.exits, close);
    std::printf(
        "  ours:  enters %lld exits %lld%s\n", gCounter.enters, gCounter.exits,
        gCounter.enters == exact.enters && gCounter.exits == exact.exits ? "  (equal)" : "  (DIFFERENT)");
    std::printf("  plain: enters %lld exits %lld%s\n", plain.counts.enters, plain.counts.exits,
                plain.counts.enters == exact.enters && plain.counts.exits == exact.exits ? "  (equal)"
                                                                                         : "  (DIFFERENT)");
}

// Each iteration needs a new scene, because the spheres travel out of the volumes during a run.
// Building it, the first step and tearing it down all happen with the timer paused.
void BM_Triggers_Ours(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto ours = std::make_unique<OursTriggers>();
        ours->step();  // builds the world
        state.ResumeTiming();
        for (int i = 0; i < kTriggerSteps; ++i) ours->step();
        state.PauseTiming();
        ours.reset();
        state.ResumeTiming();
    }
    // Value times iterations over time, inverted, gives the time per volume per step. One
    // iteration covers 500 * 600 = 300,000 of them, so an iteration of 600 ms would show as 2
    // microseconds.
    state.counters["per_trigger_step"] =
        benchmark::Counter(static_cast<double>(kVolumes) * kTriggerSteps,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Triggers_Ours)->Unit(benchmark::kMillisecond)->Iterations(5);

// Same course as the engine's run. The timed step() includes the exact pair tests and the enter
// and exit bookkeeping, not just Bullet's own step.
void BM_Triggers_PlainBullet(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto plain = std::make_unique<PlainTriggers>();
        plain->step();
        state.ResumeTiming();
        for (int i = 0; i < kTriggerSteps; ++i) plain->step();
        state.PauseTiming();
        plain.reset();
        state.ResumeTiming();
    }
    state.counters["per_trigger_step"] =
        benchmark::Counter(static_cast<double>(kVolumes) * kTriggerSteps,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Triggers_PlainBullet)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- bodies only ----------------------------------------------------------------------------------

constexpr int kBodies = 500, kBodySteps = 300;

// Layers of 10 by 10 bodies, five layers high. Body 237 gets column 7, row 3, layer 2: x = 2.7, y
// = 3.2, z = -1.7. Bodies are 1 across and 1.1 apart, so none overlap at the start, and the lowest
// ones begin half a unit above the ground.
Vec3 bodyStart(int i) {
    return {static_cast<float>(i % 10) * 1.1f - 5, 1 + static_cast<float>(i / 100) * 1.1f,
            static_cast<float>((i / 10) % 10) * 1.1f - 5};
}

// Odd indices are cubes and even ones spheres. PlainBodies must keep the same rule and order,
// since verifyBodies compares the two lists index by index.
struct OursBodies {
    Engine engine;
    std::vector<Object*> bodies;
    OursBodies() {
        registerTypes();
        installPhysics(engine);
        Object* g = engine.createObject("Ground");
        g->setPosition({0, -0.5f, 0});
        g->addComponent<BoxCollider>()->size = {100, 1, 100};
        for (int i = 0; i < kBodies; ++i) {
            Object* o = engine.createObject("Body");
            o->setPosition(bodyStart(i));
            if (i % 2)
                o->addComponent<BoxCollider>()->size = {1, 1, 1};
            else
                o->addComponent<SphereCollider>()->radius = 0.5f;
            // Matches the angular damping of zero that Bullet gives the plain bodies by default.
            o->addComponent<Rigidbody>()->angularDrag = 0;
            bodies.push_back(o);
        }
    }
    void step() { engine.frame(kDt); }
};

struct PlainBodies {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Bullet takes half extents, so this is the same 100 by 1 by 100 slab as the engine's ground,
    // with its top at y = 0.
    btBoxShape groundShape{btVector3(50, 0.5f, 50)};
    btBoxShape cube{btVector3(0.5f, 0.5f, 0.5f)};
    btSphereShape ball{0.5f};
    btCollisionObject ground;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    PlainBodies() {
        world.setGravity(btVector3(0, btScalar(-9.81), 0));
        // Works together with the sleeping state of the ground below: only then does Bullet skip
        // its bounding box in each step.
        world.setForceUpdateAllAabbs(false);
        ground.setCollisionShape(&groundShape);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        ground.setActivationState(ISLAND_SLEEPING);  // as Bullet keeps static bodies
        world.addCollisionObject(&ground, btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        for (int i = 0; i < kBodies; ++i) {
            // The cast gives both branches of the conditional a common pointer type. The two
            // shapes are members shared by all bodies and are not owned by them.
            btCollisionShape* shape = i % 2 ? static_cast<btCollisionShape*>(&cube) : &ball;
            btVector3 inertia;
            shape->calculateLocalInertia(1, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape, inertia);
            const Vec3 p = bodyStart(i);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
            auto body = std::make_unique<btRigidBody>(info);
            world.addRigidBody(body.get());
            bodies.push_back(std::move(body));
        }
    }
    // The ground and the bodies are declared after the world and so are destroyed before it. They
    // have to be unregistered while they still exist.
    ~PlainBodies() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(&ground);
    }
    void step() { world.stepSimulation(kDt, 1, kDt); }
};

// Runs the same 300 steps on both sides and compares where each body ends. Like verifyTriggers it
// only prints what it finds.
void verifyBodies() {
    OursBodies ours;
    PlainBodies plain;
    ours.step();  // builds the world before the first step
    plain.step();
    for (int i = 1; i < kBodySteps; ++i) {
        ours.step();
        plain.step();
    }
    int same = 0;
    float worst = 0;
    for (int i = 0; i < kBodies; ++i) {
        const Vec3 a = ours.bodies[static_cast<std::size_t>(i)]->position();
        const btVector3& b = plain.bodies[static_cast<std::size_t>(i)]->getWorldTransform().getOrigin();
        const Vec3 bv{b.x(), b.y(), b.z()};
        // Compares for equality on purpose, to show whether the engine layer changes Bullet's
        // results at all. The largest distance tells how far apart the others are.
        if (a == bv) ++same;
        worst = std::max(worst, distance(a, bv));
    }
    std::printf("bodies, %d steps: %d of %d end where plain Bullet's do (largest difference %g)\n",
                kBodySteps, same, kBodies, static_cast<double>(worst));
}

void BM_Bodies_Ours(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto ours = std::make_unique<OursBodies>();
        ours->step();
        state.ResumeTiming();
        // Starts at 1 because the untimed step above was the first, which leaves 299 timed steps.
        // The counter below divides by the same kBodySteps - 1.
        for (int i = 1; i < kBodySteps; ++i) ours->step();
        state.PauseTiming();
        ours.reset();
        state.ResumeTiming();
    }
    state.counters["per_step"] = benchmark::Counter(
        kBodySteps - 1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Bodies_Ours)->Unit(benchmark::kMillisecond)->Iterations(5);

// Does its first step untimed as well, so both sides time steps 2 to 300 of the same fall.
void BM_Bodies_PlainBullet(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto plain = std::make_unique<PlainBodies>();
        plain->step();
        state.ResumeTiming();
        for (int i = 1; i < kBodySteps; ++i) plain->step();
        state.PauseTiming();
        plain.reset();
        state.ResumeTiming();
    }
    state.counters["per_step"] = benchmark::Counter(
        kBodySteps - 1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Bodies_PlainBullet)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- both in turn ----------------------------------------------------------------------------------

// Ours and plain Bullet step in turn, each step timed on its own and the order swapped every step, so
// a change in the machine's speed (it is shared) falls on both alike. These ratios are the ones to read.
std::map<std::string, double> gLockstepRatio;

// Needs two default-constructible types with a step() method. unitsPerStep says by how much a
// step's time is divided for the counters; it cancels out in the ratio.
template <class Ours, class Plain>
void lockstep(benchmark::State& state, const char* name, int stepsPerRun, double unitsPerStep) {
    using Clock = std::chrono::steady_clock;
    // Wall time of a single step in seconds. The benchmark's own figure covers both worlds
    // together, so the two sides can only be told apart through these sums.
    auto timed = [](auto& world) {
        const auto t0 = Clock::now();
        world.step();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    double ours = 0, plain = 0;
    long long stepsRun = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto a = std::make_unique<Ours>();
        auto b = std::make_unique<Plain>();
        a->step();  // builds the world
        b->step();
        state.ResumeTiming();
        for (int i = 0; i < stepsPerRun; ++i) {
            // Swapping the order keeps either side from always running on the caches the other has
            // just filled.
            if (i % 2) {
                ours += timed(*a);
                plain += timed(*b);
            } else {
                plain += timed(*b);
                ours += timed(*a);
            }
        }
        stepsRun += stepsPerRun;
        state.PauseTiming();
        a.reset();
        b.reset();
        state.ResumeTiming();
    }
    // Five iterations of the trigger scene give 5 * 600 * 500 = 1,500,000 units, so 3 seconds in
    // total would be reported as 2 microseconds. These counters are already in microseconds,
    // unlike the inverted rates of the separate runs.
    const double units = static_cast<double>(stepsRun) * unitsPerStep;
    state.counters["ours_us"] = ours / units * 1e6;
    state.counters["plain_us"] = plain / units * 1e6;
    state.counters["ratio"] = ours / plain;
    // Kept for Summary, which prints it at the end. A later run under the same name replaces the
    // value, so with repetitions the last one stays.
    gLockstepRatio[name] = ours / plain;
}

void BM_Triggers_InTurn(benchmark::State& state) {
    lockstep<OursTriggers, PlainTriggers>(state, "triggers", kTriggerSteps,
                                          kVolumes);  // per trigger per step
}
BENCHMARK(BM_Triggers_InTurn)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Bodies_InTurn(benchmark::State& state) {
    // One step fewer than kBodySteps, since lockstep does the first one untimed. A unit of 1
    // leaves the result as time per whole step.
    lockstep<OursBodies, PlainBodies>(state, "bodies", kBodySteps - 1, 1);  // per step
}
BENCHMARK(BM_Bodies_InTurn)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- the sight ray --------------------------------------------------------------------------------

constexpr int kSceneColliders = 1000, kMaxHits = 64;
// The props lie between x = 0 and 100, so the ray starts before the first and ends past the last.
// It is about 102 long and slightly tilted.
const Vec3 kEye{-1, 0.3f, 0.2f}, kTarget{101, -0.2f, -0.1f};

// What size means depends on the kind: a box uses all three edges, a sphere takes x as its
// diameter, and a capsule takes x as its diameter and twice y as its height. Both halls have to
// read it the same way.
struct ColliderPlan {
    int kind;  // 0 box, 1 sphere, 2 capsule
    Vec3 at, size;
    Quat turn;
    bool trigger;
};

// A long hall of props, some of them trigger volumes; the ray runs down its length.
const std::vector<ColliderPlan>& hall() {
    // Fixed seed and built once, as with the trigger scene, so both halls hold the same props.
    // About one in ten becomes a trigger. Adding or removing a random draw changes all the props
    // after it.
    static const std::vector<ColliderPlan> plans = [] {
        std::vector<ColliderPlan> s;
        std::mt19937 rng(5);
        auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        for (int i = 0; i < kSceneColliders; ++i) {
            s.push_back({static_cast<int>(rng() % 3),
                         {uni(0, 100), uni(-2, 2), uni(-2, 2)},
                         {uni(0.4f, 1.5f), uni(0.4f, 1.5f), uni(0.4f, 1.5f)},
                         Quat::euler(uni(0, 360), uni(0, 360), uni(0, 360)),
                         rng() % 10 == 0});
        }
        return s;
    }();
    return plans;
}

struct OursHall {
    Engine engine;
    // Points to the world that installPhysics set up for the engine above, so it must not be used
    // beyond this struct's life.
    PhysicsWorld* world;
    OursHall() {
        registerTypes();
        world = &installPhysics(engine);
        for (const ColliderPlan& c : hall()) {
            Object* o = engine.createObject("Prop");
            o->setPosition(c.at);
            o->setRotation(c.turn);
            Collider* col = nullptr;
            if (c.kind == 0) {
                auto* b = o->addComponent<BoxCollider>();
                b->size = c.size;
                col = b;
            } else if (c.kind == 1) {
                auto* s = o->addComponent<SphereCollider>();
                s->radius = c.size.x / 2;
                col = s;
            } else {
                auto* cap = o->addComponent<CapsuleCollider>();
                cap->radius = c.size.x / 2;
                cap->height = c.size.y * 2;
                col = cap;
            }
            col->isTrigger = c.trigger;
        }
        // No frame is ever run in this scene, so the poses set above are brought into the physics
        // world here, outside the timed loops.
        world->syncTransforms();
    }
};

// A plain collision world without dynamics is enough, as nothing moves and only rays are cast.
struct PlainHall {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    PlainHall() {
        for (const ColliderPlan& c : hall()) {
            std::unique_ptr<btCollisionShape> shape;
            if (c.kind == 0) {
                auto box = std::make_unique<btBoxShape>(btVector3(c.size.x, c.size.y, c.size.z) * 0.5f);
                if (c.trigger) box->setMargin(0);
                shape = std::move(box);
            } else if (c.kind == 1) {
                shape = std::make_unique<btSphereShape>(c.size.x / 2);
            } else {
                // Bullet's capsule height is the distance between the cap centres, so both caps
                // come off the full height. With size.x and size.y of 1, r is 0.5, h is 2 and the
                // straight part 1. The max keeps that part from going negative: x = 1.5 and y =
                // 0.4 give h = 1.5 and a straight part of 0, a sphere.
                const float r = c.size.x / 2, h = std::max(c.size.y * 2, 2 * r);
                shape = std::make_unique<btCapsuleShape>(r, h - 2 * r);
            }
            auto co = std::make_unique<btCollisionObject>();
            co->setCollisionShape(shape.get());
            co->setWorldTransform(btTransform(btQuaternion(c.turn.x, c.turn.y, c.turn.z, c.turn.w),
                                              btVector3(c.at.x, c.at.y, c.at.z)));
            int flags = btCollisionObject::CF_STATIC_OBJECT;
            if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            co->setCollisionFlags(flags);
            world.addCollisionObject(co.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            shapes.push_back(std::move(shape));
            objects.push_back(std::move(co));
        }
        world.updateAabbs();
    }
    ~PlainHall() {
        // Same reason as in the other plain scenes: the objects are destroyed before the world and
        // must leave it first.
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }

    struct Hit {
        btVector3 point;
        float distance;
        const btCollisionObject* object;
        bool trigger;
    };
    // All hits, sorted by fraction, the nearest 64 kept.
    int cast(std::array<Hit, kMaxHits>& out) {
        const btVector3 from(kEye.x, kEye.y, kEye.z), to(kTarget.x, kTarget.y, kTarget.z);
        // Collects every hit in parallel arrays, in no particular order. Trigger objects are hit
        // too, and the flag in Hit tells them apart.
        btCollisionWorld::AllHitsRayResultCallback all(from, to);
        world.rayTest(from, to, all);
        const int n = all.m_collisionObjects.size();
        order.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
        const int keep = std::min(n, kMaxHits);
        // Sorts indices and not the parallel arrays, and only as far as the kept hits need it.
        // With no hits keep is 0, the sort does nothing and out is left untouched.
        std::partial_sort(order.begin(), order.begin() + keep, order.end(),
                          [&](int a, int b) { return all.m_hitFractions[a] < all.m_hitFractions[b]; });
        const float length = (to - from).length();
        for (int i = 0; i < keep; ++i) {
            const int k = order[static_cast<std::size_t>(i)];
            // Fractions run from 0 at the eye to 1 at the target, so a fraction of 0.5 on this ray
            // is a distance of about 51.
            out[static_cast<std::size_t>(i)] = {all.m_hitPointWorld[k], all.m_hitFractions[k] * length,
                                                all.m_collisionObjects[k],
                                                !all.m_collisionObjects[k]->hasContactResponse()};
        }
        return keep;
    }
    // A member and not a local, so its memory is reused from one cast to the next and the timed
    // loop does not allocate for it each time.
    std::vector<int> order;
};

void BM_SightRay_Ours(benchmark::State& state) {
    OursHall h;
    std::array<RaycastHit, kMaxHits> hits;
    const Vec3 dir = kTarget - kEye;
    int n = 0;
    for (auto _ : state) {
        // The direction is not normalised, and its length is passed separately as the reach, so
        // the ray ends at kTarget as the plain one does.
        n = h.world->raycastNonAlloc(kEye, dir, hits.data(), kMaxHits, dir.length());
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = n;
    // Done once after the loop and so not timed. Set beside the hits counter, it shows how many
    // hits the 64 slots leave out.
    state.counters["on_the_ray"] = static_cast<double>(
        h.world->raycastAll(kEye, dir, dir.length(), PhysicsWorld::defaultRaycastLayers, 100000).size());
}
BENCHMARK(BM_SightRay_Ours);

void BM_SightRay_PlainBullet(benchmark::State& state) {
    PlainHall h;
    std::array<PlainHall::Hit, kMaxHits> hits;
    int n = 0;
    for (auto _ : state) {
        n = h.cast(hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = n;
}
BENCHMARK(BM_SightRay_PlainBullet);

// The same ray as the first query of a new frame, which first brings 1,000 colliders up to date.
void BM_SightRay_Ours_FirstOfFrame(benchmark::State& state) {
    OursHall h;
    std::array<RaycastHit, kMaxHits> hits;
    const Vec3 dir = kTarget - kEye;
    for (auto _ : state) {
        // Raising the count by hand makes the next query the first of a new frame without running
        // engine.frame(), whose other work would be timed as well.
        ++h.engine.time().frameCount;
        benchmark::DoNotOptimize(h.world->raycastNonAlloc(kEye, dir, hits.data(), kMaxHits, dir.length()));
    }
}
BENCHMARK(BM_SightRay_Ours_FirstOfFrame);

// ---- the summary ----------------------------------------------------------------------------------

class Summary : public benchmark::ConsoleReporter {
  public:
    // With repetitions the medians count; otherwise the single run.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // The bare function name, without suffixes such as the iteration count, so that it
            // matches the names Finalize looks up.
            const std::string name = r.run_name.function_name;
            // Once a median is stored, its name in the set keeps single runs from overwriting it.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                // The value is in the benchmark's own time unit, not necessarily seconds. That
                // does no harm as long as both benchmarks of a pair use the same unit, since only
                // their ratio is printed.
                seconds[name] = r.GetAdjustedRealTime();
                medians.insert(name);
            } else if (r.run_type == Run::RT_Iteration && !medians.count(name)) {
                seconds[name] = r.GetAdjustedRealTime();
            }
        }
        // Passes the runs on, so the usual console table still appears.
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ratio = [&](const char* what, const std::string& ours, const std::string& plain, double limit) {
            // A benchmark left out by a filter has no entry. Checking first skips that line and
            // also keeps operator[] from adding a zero to divide by.
            if (!seconds.count(ours) || !seconds.count(plain)) return;
            const double x = seconds[ours] / seconds[plain];
            std::printf("%-38s ours / plain Bullet = %.2f (target at most %.1f)\n", what, x, limit);
        };
        // Empty if the in-turn benchmarks did not run, and then nothing is printed. The limits
        // here and below are only shown beside the ratios; exceeding one does not fail the run.
        for (const auto& [name, x] : gLockstepRatio) {
            std::printf(
                "%-38s ours / plain Bullet = %.2f (target at most %.1f), stepping in turn\n",
                name == "triggers" ? "triggers (500 volumes, 500 spheres)" : "bodies (500, 300 steps)", x,
                name == "triggers" ? 1.5 : 1.2);
        }
        ratio("triggers (500 volumes, 500 spheres)", "BM_Triggers_Ours", "BM_Triggers_PlainBullet", 1.5);
        ratio("bodies (500, 300 steps)", "BM_Bodies_Ours", "BM_Bodies_PlainBullet", 1.2);
        ratio("sight ray (64 hits, 1,000 colliders)", "BM_SightRay_Ours", "BM_SightRay_PlainBullet", 1.2);
        // Compared with the same plain ray as the line above, because the plain side has no
        // per-frame update to measure.
        ratio("sight ray, first query of a frame", "BM_SightRay_Ours_FirstOfFrame", "BM_SightRay_PlainBullet",
              1.2);
    }
    std::map<std::string, double> seconds;
    std::set<std::string> medians;
};

}  // namespace

int main(int argc, char** argv) {
    // --skip_checks leaves out the counting and comparing runs (for profiling the timed ones).
    bool checks = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--skip_checks") == 0) {
            checks = false;
            // Closes the gap in argv before the library sees it. Left in, the flag would be
            // reported as unrecognised below and the program would return 1.
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Runs before the timed part, so its lines come first in the output and its work is in no
    // measurement.
    if (checks) {
        verifyTriggers();
        verifyBodies();
    }
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    benchmark::Shutdown();
    return 0;
}
