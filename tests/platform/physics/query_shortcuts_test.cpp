// The world's shortcuts give what the long way gives, to the bit: a controller move's queries served
// from the boxes around it, and a ray that stops at the first hit its caller wants.
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <functional>
#include <random>

#include "PhysicsFixture.h"
#include "platform/physics/BulletWorld.h"

using namespace cb;
using namespace cbtest;

namespace {

using Rng = std::mt19937;
// Needs lo no greater than hi. The distribution is rebuilt on each call, so a drawn value depends
// only on the bounds and the state of rng.
float uni(Rng& rng, float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

// A yard of boxes at every angle, balls, posts and volumes, some on bodies that fall and tumble among
// them, and `walkers` controllers standing about: every kind the world keeps, both of its trees filled.
std::vector<CharacterController*> yard(Engine& e, unsigned seed, int props, int walkers) {
    // The seed alone decides the layout, so calls with equal arguments on two engines build
    // matching yards. ControllerMoves rests on this; randomness from anywhere else would break its
    // bit-for-bit comparison.
    Rng rng(seed);
    auto make = [&](const std::string& name, Vec3 at) {
        Object* o = e.createObject(name);
        o->setPosition(at);
        return o;
    };
    // Centred at -0.5 and 1 high, the ground has its top at y = 0. At 100 across it reaches well
    // past the props, which start within 20 of the middle.
    make("Ground", {0, -0.5f, 0})->addComponent<BoxCollider>()->size = {100, 1, 100};
    for (int i = 0; i < props; ++i) {
        Object* o = make("Prop" + std::to_string(i), {uni(rng, -20, 20), uni(rng, 0, 4), uni(rng, -20, 20)});
        o->setRotation(Quat::euler(uni(rng, 0, 40), uni(rng, 0, 360), uni(rng, 0, 40)));
        Collider* c = nullptr;
        // Shape goes by i % 3, trigger by i % 7 and body by i % 11. These share no factor, so the
        // kinds mix: Prop11 is a solid capsule with a body, Prop77 a trigger capsule with one,
        // Prop40 a solid ball without.
        switch (i % 3) {
            case 0: {
                auto* b = o->addComponent<BoxCollider>();
                b->size = {uni(rng, 0.3f, 4), uni(rng, 0.3f, 2), uni(rng, 0.3f, 4)};
                c = b;
                break;
            }
            case 1: {
                auto* s = o->addComponent<SphereCollider>();
                s->radius = uni(rng, 0.2f, 1);
                c = s;
                break;
            }
            default: {
                auto* cap = o->addComponent<CapsuleCollider>();
                cap->radius = uni(rng, 0.2f, 0.5f);
                cap->height = uni(rng, 1, 3);
                c = cap;
                break;
            }
        }
        c->isTrigger = i % 7 == 0;
        if (i % 11 == 0) PhysicsTest::body(o);
    }
    std::vector<CharacterController*> out;
    for (int i = 0; i < walkers; ++i) {
        Object* o = make("Walker" + std::to_string(i), {uni(rng, -18, 18), 1.2f, uni(rng, -18, 18)});
        out.push_back(o->addComponent<CharacterController>());
        // The probe records the controller's hits, which ControllerMoves compares at the end.
        PhysicsTest::probe(o);
    }
    return out;
}

// Every proxy a broadphase query hands to its callback, in order.
// A ray callback is a box callback too.
struct Visits : btBroadphaseRayCallback {
    // Keeps proxy pointers in the order visited, so comparing two lists checks order as well as
    // content. That works only for two queries on the same broadphase.
    std::vector<const btBroadphaseProxy*> seen;
    bool process(const btBroadphaseProxy* p) override {
        seen.push_back(p);
        return true;
    }
    // Fills in the fields Bullet's tree walk reads from a ray callback, so it must run before
    // rayTest. From (0, 0, 0) to (3, 4, 0), d is (0.6, 0.8, 0) and m_lambda_max is 5, the ray's
    // length. The two ends must differ, or there is no direction to normalise.
    void aim(const btVector3& from, const btVector3& to) {
        const btVector3 d = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // An axis the ray doesn't move along gets a huge inverse in place of a division by
            // zero.
            m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / d[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = d.dot(to - from);
    }
};

btVector3 point(Rng& rng, const btVector3& lo, const btVector3& hi) {
    return {uni(rng, lo.x(), hi.x()), uni(rng, lo.y(), hi.y()), uni(rng, lo.z(), hi.z())};
}

}  // namespace

TEST_F(PhysicsTest, ARegionsQueriesVisitWhatTheTreesVisitInTheirOrder) {
    yard(*engine, 3, 300, 12);
    steps(40);  // bodies fall and settle into the resting tree
    physics::RegionBroadphase& broadphase = world->bullet().broadphase;
    Rng rng(17);
    int served = 0;
    for (int round = 0; round < 200; ++round) {
        const btVector3 centre(uni(rng, -20, 20), uni(rng, 0, 4), uni(rng, -20, 20));
        const btScalar half = uni(rng, 0.5f, 4);
        const btVector3 lo = centre - btVector3(half, half, half), hi = centre + btVector3(half, half, half);
        // From here to leave() the region may answer the queries. Nothing steps the world in
        // between, so both ways of asking see the same proxies in the same places.
        broadphase.enter(lo, hi);
        for (int q = 0; q < 20; ++q) {
            // Mostly inside the region, now and then reaching out of it.
            const btVector3 spread = q % 5 == 0 ? btVector3(6, 6, 6) : btVector3(0, 0, 0);
            // The ray starts inside the region every time. With q at 0, 5, 10 or 15 its end may
            // lie up to 6 beyond the region on each axis, where the region's boxes alone can't be
            // enough.
            const btVector3 from = point(rng, lo, hi), to = point(rng, lo - spread, hi + spread);
            // Even q casts a thin ray, odd q a swept box, twice as tall as it is wide, as a moving
            // shape would.
            const btScalar grow = q % 2 ? uni(rng, 0, 0.6f) : 0;
            const btVector3 cast(grow, grow * 2, grow);
            Visits region, trees;
            region.aim(from, to);
            trees.aim(from, to);
            broadphase.rayTest(from, to, region, -cast, cast);
            // Naming the base class skips RegionBroadphase's own version and walks Bullet's trees,
            // which gives the reference list.
            broadphase.btDbvtBroadphase::rayTest(from, to, trees, -cast, cast);
            ASSERT_EQ(region.seen, trees.seen) << "round " << round << " ray " << q;
            // from and to are in no order on any axis, while a box needs its low corner first.
            // From (1, 5, 0) to (3, 2, 0) gives a = (1, 2, 0) and b = (3, 5, 0).
            btVector3 a = from, b = from;
            a.setMin(to);
            b.setMax(to);
            Visits boxRegion, boxTrees;
            broadphase.aabbTest(a - cast, b + cast, boxRegion);
            broadphase.btDbvtBroadphase::aabbTest(a - cast, b + cast, boxTrees);
            ASSERT_EQ(boxRegion.seen, boxTrees.seen) << "round " << round << " box " << q;
            served += region.seen.empty() ? 0 : 1;
        }
        broadphase.leave();
    }
    // Two empty lists are equal too, so over 1000 of the 4000 rays must have visited something for
    // the comparison to mean anything.
    EXPECT_GT(served, 1000) << "the queries met something";
}

TEST(ControllerMoves, EndTheSameWithTheRegionShortcutAsWithout) {
    // Two identical yards, one moving its walkers with the shortcut, one without; every position, flag
    // and hit matches to the bit, frame by frame.
    registerPhysicsTypes();
    // A plain TEST has no fixture to lean on, so types are registered here, before the yards add
    // components.
    registry().add<Probe>("Probe");
    Log::setEcho(false);
    struct Yard {
        Engine engine;
        std::vector<CharacterController*> walkers;
        explicit Yard(bool regions) {
            installPhysics(engine).bullet().regionQueries = regions;
            walkers = yard(engine, 5, 250, 16);
        }
    };
    Yard with(true), without(false);
    Rng rng(9);
    for (int frame = 0; frame < 240; ++frame) {
        for (std::size_t i = 0; i < with.walkers.size(); ++i) {
            // One step is drawn and given to both yards; a draw for each would send them apart.
            // Every 40th frame lifts the walkers by 0.3, and the others press them down by 0.2.
            const Vec3 step{uni(rng, -0.15f, 0.15f), frame % 40 == 0 ? 0.3f : -0.2f, uni(rng, -0.15f, 0.15f)};
            const int a = with.walkers[i]->move(step), b = without.walkers[i]->move(step);
            ASSERT_EQ(a, b) << "walker " << i << " frame " << frame;
            const Vec3 pa = with.walkers[i]->object().position(),
                       pb = without.walkers[i]->object().position();
            // Exact equality is intended. The assertion stops at the first difference, since
            // positions feed into later moves and one stray bit would spread.
            ASSERT_TRUE(pa.x == pb.x && pa.y == pb.y && pa.z == pb.z) << "walker " << i << " frame " << frame;
        }
        with.engine.frame(1.0 / 60);
        without.engine.frame(1.0 / 60);
    }
    for (std::size_t i = 0; i < with.walkers.size(); ++i) {
        const auto& ha = with.walkers[i]->getComponent<Probe>()->hits;
        const auto& hb = without.walkers[i]->getComponent<Probe>()->hits;
        ASSERT_EQ(ha.size(), hb.size()) << "walker " << i;
        for (std::size_t k = 0; k < ha.size(); ++k) {
            // The colliders belong to two engines, so their pointers differ. Names match them up,
            // being unique within a yard.
            EXPECT_EQ(nameOf(ha[k].collider.get()), nameOf(hb[k].collider.get()))
                << "walker " << i << " hit " << k;
            EXPECT_TRUE(ha[k].point == hb[k].point && ha[k].normal == hb[k].normal)
                << "walker " << i << " hit " << k;
        }
    }
}

TEST_F(PhysicsTest, ARayStoppedAtTheFirstHitWantedBeginsAsTheWholeRaysHits) {
    yard(*engine, 11, 300, 10);
    steps(30);
    Rng rng(23);
    const Object* some = engine->find("Prop40");
    // Which hits end the ray: none, any, solid ones, all but one object's, balls.
    const std::vector<std::pair<const char*, std::function<bool(const RaycastHit&)>>> stops = {
        {"none", [](const RaycastHit&) { return false; }},
        {"any", [](const RaycastHit&) { return true; }},
        {"solid", [](const RaycastHit& h) { return !h.isTrigger; }},
        {"not Prop40", [&](const RaycastHit& h) { return h.object.get() != some; }},
        {"a ball",
         [](const RaycastHit& h) { return dynamic_cast<SphereCollider*>(h.collider.get()) != nullptr; }},
    };
    int cut = 0;
    for (int r = 0; r < 300; ++r) {
        const Vec3 from{uni(rng, -25, 25), uni(rng, 0.2f, 5), uni(rng, -25, 25)};
        const Vec3 dir{uni(rng, -1, 1), uni(rng, -0.3f, 0.3f), uni(rng, -1, 1)};
        const float reach = r % 4 == 0 ? PhysicsWorld::infinity : uni(rng, 1, 60);
        const QueryTriggers triggers = r % 2 ? QueryTriggers::Hit : QueryTriggers::Ignore;
        for (const int capacity : {1, 3, 64}) {
            std::vector<RaycastHit> whole(static_cast<std::size_t>(capacity));
            // The reference: the whole ray's hits, nearest first, cut off at capacity. Capacities
            // 1 and 3 also cover a buffer that fills before a wanted hit turns up.
            const int n = world->raycastNonAlloc(from, dir, whole.data(), capacity, reach,
                                                 PhysicsWorld::defaultRaycastLayers, triggers);
            for (const auto& [name, stop] : stops) {
                std::vector<RaycastHit> part(static_cast<std::size_t>(capacity));
                const int m = world->raycastUntil(from, dir, part.data(), capacity, stop, reach,
                                                  PhysicsWorld::defaultRaycastLayers, triggers);
                // The hit that ends the ray is itself kept. With five hits and the first wanted
                // one at index 2, three are expected; if none is wanted, all n are.
                int expected = n;
                for (int i = 0; i < n; ++i) {
                    if (stop(whole[static_cast<std::size_t>(i)])) {
                        expected = i + 1;
                        break;
                    }
                }
                ASSERT_EQ(m, expected) << "ray " << r << ", stop at " << name << ", capacity " << capacity;
                cut += m < n ? 1 : 0;
                for (int i = 0; i < m; ++i) {
                    // What was found before the stop must equal the start of the whole list in
                    // every field compared, not just in number.
                    const RaycastHit &a = part[static_cast<std::size_t>(i)],
                                     &b = whole[static_cast<std::size_t>(i)];
                    ASSERT_EQ(a.collider.get(), b.collider.get())
                        << "ray " << r << " hit " << i << " " << name;
                    ASSERT_TRUE(a.point == b.point && a.normal == b.normal && a.distance == b.distance)
                        << "ray " << r << " hit " << i << " " << name;
                    ASSERT_EQ(a.isTrigger, b.isTrigger);
                    ASSERT_EQ(a.rigidbody.get(), b.rigidbody.get());
                }
            }
        }
    }
    // Without this, a raycastUntil that met no early stop would pass unnoticed. The "none" case
    // can't add to the count, as there m equals n.
    EXPECT_GT(cut, 100) << "some rays were cut short";
}
