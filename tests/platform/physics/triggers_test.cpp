/*
 * Moves bodies, colliders and a character controller through trigger volumes one fixed step at a
 * time and checks the enter, stay and exit events that come out. Handlers append lines such as
 * "Volume:enter Mover" to one shared journal, which is either folded into a single string and
 * compared with the expected text, or replayed into a set of current overlaps. That set is judged
 * against Bullet's GJK distance on the same shapes. The remaining tests cover handlers with
 * different signatures, shapes that overlap only by their bounding boxes, and handlers that
 * deactivate or destroy objects during dispatch.
 */
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <btBulletCollisionCommon.h>

#include <functional>
#include <map>
#include <random>
#include <set>

#include "PhysicsFixture.h"

using namespace cb;
using namespace cbtest;

namespace {

// One scripted scene and the folded journal it must leave. In that text a trailing * marks a stay
// heard in more than one step running; a single stay has no star.
struct SequenceCase {
    const char* name;
    std::function<void(PhysicsTest&)> run;
    const char* expected;
};

// The script walks a mover along x from -3 to +3 in 0.1 steps, one per fixed step.
void walk(PhysicsTest& t, Object* o, int stepsTaken = 60) {
    // Each move is followed by its own step, so no position is skipped. Against the volume, which
    // reaches from -1 to 1, a mover of radius 0.25 overlaps while its centre is within 1.25 of the
    // middle, so the walk begins and ends outside.
    for (int i = 0; i < stepsTaken; ++i) {
        o->setPosition(o->position() + Vec3{0.1f, 0, 0});
        t.steps(1);
    }
}

// The volume gets a probe but no body. A report therefore depends on what the other side brings,
// which the two body-less cases rely on.
Object* volume(PhysicsTest& t) {
    Object* v = t.box("Volume", {0, 0, 0}, {2, 2, 2}, true);
    PhysicsTest::probe(v);
    return v;
}

}  // namespace

TEST_F(PhysicsTest, EnterStayExitSequences) {
    const std::vector<SequenceCase> cases = {
        {"a falling body passes a trigger",
         [](PhysicsTest& t) {
             volume(t);
             // The ball starts clear above the volume's top at y 1 and must sink below -1.25
             // within the 60 steps for the exit to be heard.
             PhysicsTest::body(t.sphere("Ball", {0, 3, 0}, 0.25f));
             t.steps(60);
         },
         "Volume:enter Ball | Volume:stay Ball* | Volume:exit Ball"},
        {"a kinematic solid passes a trigger",
         [](PhysicsTest& t) {
             volume(t);
             Object* m = t.sphere("Mover", {-3, 0, 0}, 0.25f);
             PhysicsTest::body(m, false, true);
             walk(t, m);
         },
         "Volume:enter Mover | Volume:stay Mover* | Volume:exit Mover"},
        {"a trigger on a kinematic body passes a trigger",
         [](PhysicsTest& t) {
             volume(t);
             // The mover is itself a trigger here, yet the journal has only the volume's lines
             // because only the volume carries a probe.
             Object* m = t.sphere("Mover", {-3, 0, 0}, 0.25f, true);
             PhysicsTest::body(m, false, true);
             walk(t, m);
         },
         "Volume:enter Mover | Volume:stay Mover* | Volume:exit Mover"},
        {"a controller walks through a trigger",
         [](PhysicsTest& t) {
             volume(t);
             Object* m = t.make("Walker", {-3, 0, 0});
             // No collider or rigidbody is added beside the controller; the controller alone has
             // to be enough for the volume to notice it.
             auto* cc = m->addComponent<CharacterController>();
             cc->height = 1;
             cc->radius = 0.25f;
             for (int i = 0; i < 60; ++i) {
                 cc->move({0.1f, 0, 0});
                 t.steps(1);
             }
         },
         "Volume:enter Walker | Volume:stay Walker* | Volume:exit Walker"},
        {"two body-less colliders never report",
         [](PhysicsTest& t) {
             volume(t);
             // The path does cross the volume. What is missing is a body on either side, and
             // without one no event may come.
             walk(t, t.sphere("Wall", {-3, 0, 0}, 0.25f));
         },
         ""},
        {"two body-less triggers never report",
         [](PhysicsTest& t) {
             volume(t);
             walk(t, t.sphere("Zone", {-3, 0, 0}, 0.25f, true));
         },
         ""},
        {"deactivated inside, then activated again",
         [](PhysicsTest& t) {
             volume(t);
             Object* m = t.sphere("Mover", {0, 0, 0}, 0.25f);
             PhysicsTest::body(m, false, true);
             // The first step gives the enter and the other four give stays. Deactivating must
             // then yield an exit although the mover never moved, and activating must count as a
             // new arrival.
             t.steps(5);
             m->setActive(false);
             t.steps(5);
             m->setActive(true);
             t.steps(5);
         },
         "Volume:enter Mover | Volume:stay Mover* | Volume:exit Mover | Volume:enter Mover | Volume:stay "
         "Mover*"},
        {"the collider alone disabled inside and enabled",
         [](PhysicsTest& t) {
             volume(t);
             Object* m = t.sphere("Mover", {0, 0, 0}, 0.25f);
             PhysicsTest::body(m, false, true);
             t.steps(3);
             m->getComponent<SphereCollider>()->setEnabled(false);
             t.steps(3);
             m->getComponent<SphereCollider>()->setEnabled(true);
             // Two steps give one enter and one stay, hence no star on the last stay.
             t.steps(2);
         },
         "Volume:enter Mover | Volume:stay Mover* | Volume:exit Mover | Volume:enter Mover | Volume:stay "
         "Mover"},
        {"deactivated and re-activated between two steps",
         [](PhysicsTest& t) {
             volume(t);
             Object* m = t.sphere("Mover", {0, 0, 0}, 0.25f);
             PhysicsTest::body(m, false, true);
             t.steps(2);
             // No step runs between the two calls, so a test of positions alone would see an
             // unbroken overlap. The expected text still wants an exit and a new enter, followed
             // by one stay from the second step.
             m->setActive(false);
             m->setActive(true);
             t.steps(2);
         },
         "Volume:enter Mover | Volume:stay Mover | Volume:exit Mover | Volume:enter Mover | Volume:stay "
         "Mover"},
        {"a destroyed mover sends no exit",
         [](PhysicsTest& t) {
             volume(t);
             Object* m = t.sphere("Mover", {0, 0, 0}, 0.25f);
             PhysicsTest::body(m, false, true);
             t.steps(2);
             t.engine->destroy(m);  // at the end of the next frame, after its step
             // The first of these steps still finds the mover and adds a second stay, which is why
             // the stay is starred. After that it is gone and no exit may follow.
             t.steps(3);
         },
         "Volume:enter Mover | Volume:stay Mover*"},
        {"a trigger turned solid ends the overlap",
         [](PhysicsTest& t) {
             Object* v = volume(t);
             Object* m = t.sphere("Mover", {0, 0, 0}, 0.25f);
             PhysicsTest::body(m, false, true);
             t.steps(2);
             v->getComponent<BoxCollider>()->isTrigger = false;  // kinematic against static: no contact
             // The exit still has to reach the volume's handler although its collider is no longer
             // a trigger by then.
             t.steps(2);
         },
         "Volume:enter Mover | Volume:stay Mover | Volume:exit Mover"},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is rebuilt by hand so that every case starts in a fresh world and can reuse
        // the names Volume and Mover. The first TearDown ends the world gtest set up, and gtest's
        // own final TearDown ends the last one built here. Pointers from an earlier case must not
        // be kept across this.
        TearDown();
        SetUp();
        c.run(*this);
        EXPECT_EQ(takeFolded(), c.expected);
    }
}

TEST_F(PhysicsTest, BothObjectsAndEveryComponentHearTheEvent) {
    // Its enter handler takes no argument and its exit handler takes the other Object, while the
    // handlers in the dispatch test below take a Collider. Binding has to cope with these
    // different signatures.
    struct Plain : Component {
        void OnTriggerEnter() { physicsJournal().push_back(object().name() + ":plain enter"); }
        void OnTriggerExit(Object* other) {
            physicsJournal().push_back(object().name() + ":plain exit " + other->name());
        }
        static void describe(Type<Plain>& t) {
            t.op("OnTriggerEnter", &Plain::OnTriggerEnter).op("OnTriggerExit", &Plain::OnTriggerExit);
        }
    };
    registry().add<Plain>("PlainTriggerWatcher");
    Object* v = box("Volume", {0, 0, 0}, {2, 2, 2}, true);
    probe(v);
    v->addComponent<Plain>();
    Object* m = sphere("Mover", {0, 0, 0}, 0.25f);
    body(m, false, true);
    probe(m);
    steps(1);
    // At x 5 the mover is far outside the volume, so the second step brings exits and no stay. The
    // expected order has the volume's side before the mover's and, on the volume, the probe before
    // the component added after it.
    m->setPosition({5, 0, 0});
    steps(1);
    EXPECT_EQ(takeFolded(),
              "Volume:enter Mover | Volume:plain enter | Mover:enter Volume | Volume:exit Mover | "
              "Volume:plain exit Mover | Mover:exit Volume");
}

TEST_F(PhysicsTest, OverlapIsExactNotBoundingBoxes) {
    // A box turned 45 degrees about y fills only half of its bounding box. Movers slide past one of its
    // slanted faces (or a ball) with their surfaces 0.05 apart at the closest point, or 0.05 into it;
    // their bounding boxes overlap the volume's either way.
    enum Kind { Sphere, Capsule, Cube, BallVolume };
    struct Case {
        const char* name;
        Kind mover;
        Kind volume;
        // Signed distance between the two surfaces at their closest: 0.05 leaves a space, -0.05
        // sinks one into the other.
        float gap;
        bool touches;
    };
    const std::vector<Case> cases = {
        {"sphere passes the corner region", Sphere, Cube, 0.05f, false},
        {"sphere grazes the face", Sphere, Cube, -0.05f, true},
        {"upright capsule passes", Capsule, Cube, 0.05f, false},
        {"upright capsule grazes", Capsule, Cube, -0.05f, true},
        {"box passes", Cube, Cube, 0.05f, false},
        {"box grazes", Cube, Cube, -0.05f, true},
        {"sphere passes a ball volume", Sphere, BallVolume, 0.05f, false},
        {"sphere grazes a ball volume", Sphere, BallVolume, -0.05f, true},
        {"box passes a ball volume", Cube, BallVolume, 0.05f, false},
        {"box grazes a ball volume", Cube, BallVolume, -0.05f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Object* v = make("Volume", {0, 0, 0});
        float reach = 0;  // distance from the volume's centre to its surface along (1, 0, 1)
        if (c.volume == Cube) {
            v->setRotation(Quat::euler(0, 45, 0));
            v->addComponent<BoxCollider>()->size = {2, 2, 2};
            reach = 1;  // the slanted face sits 1 from the centre
        } else {
            v->addComponent<SphereCollider>()->radius = 1;
            reach = 1;
        }
        v->getComponent<Collider>()->isTrigger = true;
        probe(v);
        Object* m = make("Mover", {0, 0, 0});
        // Right for the sphere and for the upright capsule, whose sideways reach is just its
        // radius.
        float support = 0.2f;  // how far the mover reaches towards the volume
        if (c.mover == Sphere) {
            m->addComponent<SphereCollider>()->radius = 0.2f;
        } else if (c.mover == Capsule) {
            auto* cap = m->addComponent<CapsuleCollider>();
            cap->radius = 0.2f;
            cap->height = 1.2f;
        } else {
            m->addComponent<BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
            // The mover box is not turned, so it points a vertical edge along the diagonal and
            // reaches half its own diagonal: 0.2 * 1.414, about 0.283.
            support = 0.2f * std::sqrt(2.0f);
        }
        body(m, false, true);
        const Vec3 n = Vec3{1, 0, 1}.normalized();
        const Vec3 along = Vec3{1, 0, -1}.normalized();
        // n is the normal of the turned box's face and along runs parallel to that face, so
        // sliding never changes the distance from its plane. For the grazing box the offset is 1 +
        // 0.283 - 0.05, about 1.233.
        const Vec3 centre = n * (reach + support + c.gap);
        // The slide runs from -2 to 2 in steps of 0.05. The face reaches only 1 to either side, so
        // the mover starts and finishes clear of it and a grazing case gets its enter as well as
        // its exit.
        for (int i = -40; i <= 40; ++i) {
            m->setPosition(centre + along * (0.05f * static_cast<float>(i)));
            steps(1);
        }
        const std::string journal = takeFolded();
        EXPECT_EQ(!journal.empty(), c.touches) << journal;
        if (c.touches) {
            EXPECT_EQ(journal, "Volume:enter Mover | Volume:stay Mover* | Volume:exit Mover");
        }
    }
}

namespace {

// Bullet's GJK on the same geometry: an independent judge of overlap.
struct Reference {
    // Owned here, while gjkDistance only borrows the raw pointer, so a Reference has to outlive
    // the call it is passed to.
    std::unique_ptr<btConvexShape> shape;
    btTransform at;
};

// Sizes come from the collider's own shape() at its world scale, so both sides judge the same
// geometry. What stays independent is the overlap calculation, not the derivation of sizes.
Reference referenceOf(const Collider& c) {
    const ColliderShape s = c.shape(c.object().lossyScale());
    Reference r;
    const Object& o = c.object();
    r.at = btTransform(btQuaternion(o.rotation().x, o.rotation().y, o.rotation().z, o.rotation().w),
                       btVector3(o.position().x, o.position().y, o.position().z));
    // Multiplied on the right, so the shape's centre offset is applied in the object's own axes
    // and turns with it.
    r.at = r.at * btTransform(btQuaternion::getIdentity(), btVector3(s.center.x, s.center.y, s.center.z));
    if (s.kind == ColliderShape::Kind::Box) {
        auto box = std::make_unique<btBoxShape>(btVector3(s.halfExtents.x, s.halfExtents.y, s.halfExtents.z));
        // With a margin, GJK works on a shrunken box and adds the margin back as a round skin,
        // which would cut the corners. At zero the box keeps its sharp edges.
        box->setMargin(0);
        r.shape = std::move(box);
    } else if (s.kind == ColliderShape::Kind::Sphere) {
        r.shape = std::make_unique<btSphereShape>(s.radius);
    } else {
        // Bullet's capsule height covers only the part between the two cap centres, so both radii
        // come off: height 1.2 with radius 0.2 leaves 0.8.
        const float core = s.height - 2 * s.radius;
        if (s.axis == 0)
            r.shape = std::make_unique<btCapsuleShapeX>(s.radius, core);
        else if (s.axis == 2)
            r.shape = std::make_unique<btCapsuleShapeZ>(s.radius, core);
        else
            r.shape = std::make_unique<btCapsuleShape>(s.radius, core);
    }
    return r;
}

// Positive when the shapes are apart and negative by the depth when they overlap. GJK alone cannot
// measure depth, hence the EPA solver. Without a result the pair counts as very far apart.
float gjkDistance(const Reference& a, const Reference& b) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(a.shape.get(), b.shape.get(), &simplex, &epa);
    btGjkPairDetector::ClosestPointInput in;
    in.m_transformA = a.at;
    in.m_transformB = b.at;
    btPointCollector out;
    gjk.getClosestPoints(in, out, nullptr);
    return out.m_hasResult ? out.m_distance : 1e9f;
}

}  // namespace

// 25 volumes and 25 movers drift and turn for 300 steps. The enter and exit lines are replayed
// into a set of current overlaps, and after each step every pair in or out of that set is compared
// with the sign of the GJK distance.
TEST_F(PhysicsTest, RandomMoversAgreeWithAnIndependentOverlapTestEveryStep) {
    // The fixed seed lets a failing run be repeated with the same build.
    std::mt19937 rng(7);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto turn = [&] { return Quat::euler(uni(0, 360), uni(0, 360), uni(0, 360)); };
    auto addShape = [&](Object* o, int kind) -> Collider* {
        if (kind == 0) {
            auto* b = o->addComponent<BoxCollider>();
            b->size = {uni(0.3f, 2.5f), uni(0.3f, 2.5f), uni(0.3f, 2.5f)};
            return b;
        }
        if (kind == 1) {
            auto* s = o->addComponent<SphereCollider>();
            s->radius = uni(0.2f, 1.2f);
            return s;
        }
        auto* c = o->addComponent<CapsuleCollider>();
        c->radius = uni(0.15f, 0.6f);
        c->height = uni(0.4f, 3.0f);
        c->direction = static_cast<std::int32_t>(rng() % 3);
        return c;
    };
    std::vector<Collider*> volumes, movers;
    std::vector<Vec3> velocity;
    for (int i = 0; i < 25; ++i) {
        Object* v = make("V" + std::to_string(i), {uni(-6, 6), uni(-3, 3), uni(-6, 6)});
        v->setRotation(turn());
        // The index cycles through box, sphere and capsule, and the movers do the same one place
        // shifted. As every volume is compared with every mover, all nine pairings of shapes
        // occur.
        Collider* c = addShape(v, i % 3);
        c->isTrigger = true;
        probe(v);
        volumes.push_back(c);
    }
    for (int i = 0; i < 25; ++i) {
        Object* m = make("M" + std::to_string(i), {uni(-9, 9), uni(-3, 3), uni(-9, 9)});
        m->setRotation(turn());
        movers.push_back(addShape(m, (i + 1) % 3));
        body(m, false, true);
        velocity.push_back(Vec3{uni(-1, 1), uni(-0.3f, 0.3f), uni(-1, 1)} * 0.12f);
    }
    // Pairs of volume and mover names that have entered and not yet left. It is keyed by name, so
    // the V and M names must stay unique.
    std::set<std::pair<std::string, std::string>> inside;
    int compared = 0, mismatches = 0, transitions = 0;
    for (int step = 0; step < 300; ++step) {
        for (std::size_t i = 0; i < movers.size(); ++i) {
            Object& m = movers[i]->object();
            Vec3 p = m.position() + velocity[i];
            // Bounce inside the crowd, so every mover keeps crossing volumes.
            if (std::fabs(p.x) > 8) velocity[i].x = -velocity[i].x;
            if (std::fabs(p.y) > 4) velocity[i].y = -velocity[i].y;
            if (std::fabs(p.z) > 8) velocity[i].z = -velocity[i].z;
            m.setPosition(p);
            m.rotate({1.5f, 0.7f, 0});
        }
        // Measured after the movers have been placed and before the step, so both tests see the
        // same poses. Taken before the moves, the reference would lag one step behind.
        std::vector<std::vector<float>> reference(volumes.size());
        for (std::size_t v = 0; v < volumes.size(); ++v) {
            const Reference rv = referenceOf(*volumes[v]);
            for (Collider* m : movers) reference[v].push_back(gjkDistance(rv, referenceOf(*m)));
        }
        steps(1);
        for (const std::string& line : physicsJournal()) {
            // For "V3:enter M7" the colon is at 2 and the space at 8, so the parts are "V3", the 5
            // characters "enter", and "M7".
            const auto colon = line.find(':');
            const auto space = line.find(' ', colon);
            const std::string volume = line.substr(0, colon),
                              what = line.substr(colon + 1, space - colon - 1);
            const std::string other = line.substr(space + 1);
            if (what == "enter") {
                // insert reports false when the pair is already present, which catches a second
                // enter with no exit between. In the same way, erase returns 0 for an exit that
                // had no enter.
                EXPECT_TRUE(inside.insert({volume, other}).second) << line;
            }
            if (what == "exit") {
                EXPECT_EQ(inside.erase({volume, other}), 1u) << line;
            }
            if (what == "enter" || what == "exit") ++transitions;
        }
        // Emptied each step, or old lines would be replayed and fail as repeated enters.
        physicsJournal().clear();
        for (std::size_t v = 0; v < volumes.size(); ++v) {
            for (std::size_t k = 0; k < movers.size(); ++k) {
                const float d = reference[v][k];
                if (std::fabs(d) < 1e-3f) continue;  // too close to call for either test
                ++compared;
                const bool ours =
                    inside.count({volumes[v]->object().name(), movers[k]->object().name()}) != 0;
                // A distance of -0.2 with the pair missing from the set is a mismatch, and so is
                // 0.2 with the pair present.
                if (ours != (d < 0)) ++mismatches;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(transitions, 100);  // the scene really exercises the pairs
    // There are 25 * 25 * 300 = 187500 pair checks in all, less those skipped as too close. The
    // bound keeps the test from passing because it compared hardly anything.
    EXPECT_GT(compared, 100000);
}

TEST_F(PhysicsTest, HandlersMayDeactivateAndDestroyDuringDispatch) {
    // A checkpoint switches itself off on the first thing entering; a second volume destroys what
    // enters it at once; three bodies arrive in the same step. Nothing crashes, nothing is heard twice.
    struct Checkpoint : Component {
        int entered = 0;
        void OnTriggerEnter(Collider* other) {
            ++entered;
            physicsJournal().push_back("checkpoint " + other->object().name());
            // The other two bodies overlap the checkpoint in this same step, so their events may
            // already be due when it switches off. They must not arrive, or the count would pass
            // 1.
            object().setActive(false);
        }
        static void describe(Type<Checkpoint>& t) { t.op("OnTriggerEnter", &Checkpoint::OnTriggerEnter); }
    };
    struct Shredder : Component {
        void OnTriggerEnter(Collider* other) {
            physicsJournal().push_back("shred " + other->object().name());
            // The object goes at once, in the middle of dispatch, although its own probe and other
            // pairs may still be waiting for events about it.
            engine().destroyImmediate(&other->object());
        }
        static void describe(Type<Shredder>& t) { t.op("OnTriggerEnter", &Shredder::OnTriggerEnter); }
    };
    registry().add<Checkpoint>("TestCheckpoint");
    registry().add<Shredder>("TestShredder");
    Object* cp = box("Checkpoint", {0, 0, 0}, {3, 3, 3}, true);
    auto* check = cp->addComponent<Checkpoint>();
    Object* shredder = box("Shredder", {0.5f, 0, 0}, {3, 3, 3}, true);
    shredder->addComponent<Shredder>();
    for (int i = 0; i < 3; ++i) {
        // The bodies sit at x -0.5, 0 and 0.5. The checkpoint covers -1.5 to 1.5 and the shredder
        // -1 to 2, so all three are inside both volumes from the first step.
        Object* b = sphere("B" + std::to_string(i), {-0.5f + 0.5f * static_cast<float>(i), 0, 0}, 0.2f);
        body(b, false, true);
        probe(b);
    }
    steps(3);
    EXPECT_EQ(check->entered, 1);
    EXPECT_FALSE(cp->activeSelf());
    const std::string journal = takeFolded();
    // The first body hears the checkpoint, which then leaves; the shredder takes all three.
    EXPECT_NE(journal.find("checkpoint B0"), std::string::npos) << journal;
    EXPECT_NE(journal.find("shred B0 | shred B1 | shred B2"), std::string::npos) << journal;
    EXPECT_EQ(engine->find("B1"), nullptr);
    // Switched back on with nothing left inside, it stays quiet.
    cp->setActive(true);
    steps(2);
    EXPECT_EQ(check->entered, 1);
    // The two volumes are what remains: the shredded bodies must have left the physics world as
    // well as the engine.
    EXPECT_EQ(world->objectCount(), 2);
}
