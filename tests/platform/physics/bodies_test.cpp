#include <cstring>

#include "PhysicsFixture.h"

using namespace cb;
using namespace cbtest;

TEST_F(PhysicsTest, ForceActsOverTheNextStepImpulseAtOnce) {
    struct Case {
        ForceMode mode;
        float atOnce, afterOneStep, afterTwoSteps;  // x velocity of a 2 kg body pushed with 10 along x
    };
    const float dt = 0.02f;
    const std::vector<Case> cases = {
        {ForceMode::Force, 0, 10 / 2.0f * dt, 10 / 2.0f * dt},
        {ForceMode::Acceleration, 0, 10 * dt, 10 * dt},
        {ForceMode::Impulse, 10 / 2.0f, 10 / 2.0f, 10 / 2.0f},
        {ForceMode::VelocityChange, 10, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TearDown();
        SetUp();
        Object* o = sphere("Ball", {0, 5, 0}, 0.5f);
        Rigidbody* rb = body(o, false);
        rb->mass = 2;
        steps(1);
        rb->addForce({10, 0, 0}, c.mode);
        EXPECT_NEAR(rb->velocity.x, c.atOnce, 1e-5f);
        steps(1);
        EXPECT_NEAR(rb->velocity.x, c.afterOneStep, 1e-5f);
        EXPECT_NEAR(o->position().x, c.afterOneStep * dt, 1e-5f);
        steps(1);
        EXPECT_NEAR(rb->velocity.x, c.afterTwoSteps, 1e-5f);
        EXPECT_NEAR(o->position().x, (c.afterOneStep + c.afterTwoSteps) * dt, 1e-5f);
    }
}

TEST_F(PhysicsTest, BodiesFallWriteBackAndTakeVelocityFromCode) {
    Object* o = sphere("Ball", {0, 50, 0}, 0.5f);
    Rigidbody* rb = body(o);
    steps(50);
    // Semi-implicit Euler over 50 steps of 0.02 s.
    const float g = 9.81f, dt = 0.02f;
    EXPECT_NEAR(o->position().y, 50 - g * dt * dt * 50 * 51 / 2, 1e-3f);
    EXPECT_NEAR(rb->velocity.y, -g * dt * 50, 1e-3f);
    rb->useGravity = false;
    rb->velocity = {3, 0, 0};
    const Vec3 before = o->position();
    steps(1);
    EXPECT_NEAR(o->position().x - before.x, 3 * dt, 1e-5f);
    EXPECT_NEAR(o->position().y, before.y, 1e-5f);
    // Moving the object in code teleports the body, keeping its velocity.
    o->setPosition({10, 10, 10});
    steps(1);
    EXPECT_NEAR(o->position().x, 10 + 3 * dt, 1e-4f);
    EXPECT_NEAR(o->position().y, 10, 1e-4f);
}

TEST_F(PhysicsTest, ASleepingBodyWakesForAnImpulse) {
    ground();
    Object* o = box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    Rigidbody* rb = body(o);
    steps(200);
    ASSERT_TRUE(rb->isSleeping());
    const float resting = o->position().y;
    rb->addForce({0, 4, 0}, ForceMode::Impulse);
    steps(1);
    EXPECT_FALSE(rb->isSleeping());
    EXPECT_GT(o->position().y, resting + 0.05f);
}

TEST_F(PhysicsTest, ARigidbodyAddedAtRunTimeTakesOverTheColliders) {
    // Car debris: a part with a collider flies off once a body is put on it.
    Object* part = box("Part", {0, 5, 0}, {1, 1, 1});
    steps(5);
    EXPECT_EQ(part->position().y, 5);
    EXPECT_EQ(world->objectCount(), 1);
    RaycastHit hit;
    ASSERT_TRUE(world->raycast({0, 10, 0}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.rigidbody.get(), nullptr);

    Rigidbody* rb = body(part, false);
    rb->addForce({0, 0, 3}, ForceMode::Impulse);
    steps(10);
    EXPECT_NEAR(part->position().z, 3 * 0.02f * 10, 1e-4f);
    EXPECT_EQ(world->objectCount(), 1);  // the collider became the body, not a second object
    ASSERT_TRUE(world->raycast(part->position() + Vec3{0, 5, 0}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.rigidbody.get(), rb);
    EXPECT_EQ(hit.collider.get(), part->getComponent<BoxCollider>());

    // Without the body it stands still again, where it was.
    engine->destroyImmediate(rb);
    const Vec3 at = part->position();
    steps(5);
    EXPECT_EQ(part->position(), at);
    ASSERT_TRUE(world->raycast(at + Vec3{0, 5, 0}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.rigidbody.get(), nullptr);
}

TEST_F(PhysicsTest, CollidersFollowTheirObjectParentsAndScale) {
    Object* parent = make("Arm", {0, 0, 0});
    Object* hand = make("Hand", {0, 0, 0}, parent);
    hand->setLocalPosition({0, 0, 5});
    hand->addComponent<BoxCollider>();
    auto distanceAlongZ = [&](Vec3 from) {
        RaycastHit hit;
        world->syncTransforms();
        return world->raycast(from, {0, 0, 1}, &hit) ? hit.distance : -1.0f;
    };
    EXPECT_NEAR(distanceAlongZ({0, 0, 0}), 4.5f, 1e-3f);
    parent->setPosition({3, 0, 0});
    EXPECT_LT(distanceAlongZ({0, 0, 0}), 0);
    EXPECT_NEAR(distanceAlongZ({3, 0, 0}), 4.5f, 1e-3f);
    parent->setLocalScale({2, 2, 2});  // the hand goes to z 10 and its box doubles
    EXPECT_NEAR(distanceAlongZ({3, 0, 0}), 9.0f, 1e-3f);
    parent->setRotation(Quat::euler(0, 90, 0));  // the hand swings round onto the x axis
    RaycastHit hit;
    world->syncTransforms();
    ASSERT_TRUE(world->raycast({3, 0, 0}, {1, 0, 0}, &hit));
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
    EXPECT_EQ(hit.object.get(), hand);
    // Fields changed at run time count too.
    hand->getComponent<BoxCollider>()->size = {3, 3, 3};
    world->syncTransforms();
    ASSERT_TRUE(world->raycast({3, 0, 0}, {1, 0, 0}, &hit));
    EXPECT_NEAR(hit.distance, 7.0f, 1e-3f);
}

TEST_F(PhysicsTest, AKinematicBodyPushesADynamicOne) {
    ground();
    Object* crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    body(crate);
    Object* pusher = box("Pusher", {-3, 0.5f, 0}, {1, 1, 1});
    body(pusher, false, true);
    steps(10);
    for (int i = 0; i < 60; ++i) {
        pusher->setPosition(pusher->position() + Vec3{0.05f, 0, 0});
        steps(1);
    }
    EXPECT_NEAR(pusher->position().x, 0, 1e-4f);  // went exactly where it was told
    EXPECT_GT(crate->position().x, 0.8f);         // and shoved the crate ahead of it
}

TEST_F(PhysicsTest, SolidContactsReportEnterAndExitWithPointAndNormal) {
    Object* floor = ground();
    probe(floor);
    Object* ball = sphere("Ball", {0, 1, 0}, 0.5f);
    body(ball);
    auto* p = probe(ball);
    steps(60);
    EXPECT_EQ(takeFolded(), "Ground:touch Ball | Ball:touch Ground");
    ASSERT_EQ(p->collisions.size(), 1u);
    const Collision& c = p->collisions[0];
    EXPECT_EQ(c.object.get(), floor);
    EXPECT_EQ(c.collider.get(), floor->getComponent<BoxCollider>());
    EXPECT_NEAR(c.normal.y, 1, 1e-3f);  // from the ground towards the ball
    EXPECT_NEAR(c.point.y, 0, 0.02f);
    EXPECT_LT(c.relativeVelocity.y, -1);  // it was falling onto the ground
    ball->setPosition({0, 5, 0});
    steps(1);
    EXPECT_EQ(takeFolded(), "Ground:part Ball | Ball:part Ground");
}

TEST_F(PhysicsTest, ACheckpointThatSwitchesItselfOffLetsTheBodyFallThrough) {
    struct Checkpoint : Component {
        void OnCollisionEnter(const Collision& c) {
            physicsJournal().push_back("checkpoint " + c.object->name());
            object().setActive(false);
        }
        static void describe(Type<Checkpoint>& t) { t.op("OnCollisionEnter", &Checkpoint::OnCollisionEnter); }
    };
    registry().add<Checkpoint>("CollisionCheckpoint");
    ground();
    Object* cp = box("Checkpoint", {0, 2, 0}, {2, 0.2f, 2});
    cp->addComponent<Checkpoint>();
    Object* ball = sphere("Ball", {0, 3, 0}, 0.25f);
    body(ball);
    probe(ball);
    steps(120);
    EXPECT_FALSE(cp->activeSelf());
    EXPECT_EQ(takeFolded(),
              "checkpoint Ball | Ball:touch Checkpoint | Ball:part Checkpoint | Ball:touch Ground");
    EXPECT_NEAR(ball->position().y, 0.25f, 0.02f);
}

namespace {

struct Snapshot {
    std::vector<Vec3> positions;
    std::vector<Quat> rotations;
    std::vector<std::string> events;
};

// A pile of bodies, a kinematic sweeper, a controller and volumes that kick what enters them.
Snapshot runScene() {
    struct Kicker : Component {
        void OnTriggerEnter(Collider* other) {
            physicsJournal().push_back(object().name() + " kicks " + other->object().name());
            if (Rigidbody* rb = other->attachedRigidbody()) rb->addForce({0, 3, 1}, ForceMode::Impulse);
        }
        static void describe(Type<Kicker>& t) { t.op("OnTriggerEnter", &Kicker::OnTriggerEnter); }
    };
    registry().add<Kicker>("DeterminismKicker");
    physicsJournal().clear();
    Engine engine;
    installPhysics(engine);
    std::vector<Object*> all;
    Object* floor = engine.createObject("Ground");
    floor->setPosition({0, -0.5f, 0});
    floor->addComponent<BoxCollider>()->size = {40, 1, 40};
    for (int i = 0; i < 40; ++i) {
        Object* o = engine.createObject("Body" + std::to_string(i));
        o->setPosition({static_cast<float>(i % 4) * 0.6f - 1, 1 + static_cast<float>(i / 4) * 1.1f,
                        static_cast<float>(i % 3) * 0.3f});
        o->setRotation(Quat::euler(static_cast<float>(i) * 13, static_cast<float>(i) * 7, 0));
        if (i % 2)
            o->addComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
        else
            o->addComponent<SphereCollider>()->radius = 0.3f;
        o->addComponent<Rigidbody>();
        all.push_back(o);
    }
    for (int i = 0; i < 3; ++i) {
        Object* v = engine.createObject("Kicker" + std::to_string(i));
        v->setPosition({static_cast<float>(i) * 2 - 2, 0.5f, 0});
        auto* b = v->addComponent<BoxCollider>();
        b->size = {1, 1, 1};
        b->isTrigger = true;
        v->addComponent<Kicker>();
    }
    Object* sweeper = engine.createObject("Sweeper");
    sweeper->setPosition({-6, 0.5f, 0});
    sweeper->addComponent<BoxCollider>()->size = {0.5f, 1, 6};
    sweeper->addComponent<Rigidbody>()->isKinematic = true;
    Object* walker = engine.createObject("Walker");
    walker->setPosition({0, 1.2f, 4});
    auto* cc = walker->addComponent<CharacterController>();
    all.push_back(sweeper);
    all.push_back(walker);
    for (int i = 0; i < 240; ++i) {
        sweeper->setPosition(sweeper->position() + Vec3{0.04f, 0, 0});
        cc->move({0.01f * static_cast<float>(i % 7), -0.1f, -0.03f});
        engine.frame(1.0 / 60.0);
    }
    Snapshot s;
    for (Object* o : all) {
        s.positions.push_back(o->position());
        s.rotations.push_back(o->rotation());
    }
    s.events = physicsJournal();
    physicsJournal().clear();
    return s;
}

}  // namespace

TEST_F(PhysicsTest, TwoRunsOfTheSameSceneEndTheSame) {
    engine.reset();
    const Snapshot a = runScene();
    const Snapshot b = runScene();
    ASSERT_EQ(a.positions.size(), b.positions.size());
    for (std::size_t i = 0; i < a.positions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::memcmp(&a.positions[i], &b.positions[i], sizeof(Vec3)), 0);
        EXPECT_EQ(std::memcmp(&a.rotations[i], &b.rotations[i], sizeof(Quat)), 0);
    }
    EXPECT_EQ(a.events, b.events);
    EXPECT_FALSE(a.events.empty());
    // The pile really moved: the first body is no longer where it was put.
    EXPECT_GT(distance(a.positions[0], Vec3{-1, 1, 0}), 0.05f);
}

namespace {

// Two boxes stacked askew on the ground, made in the frame in which another collider's object was
// destroyed. With `sameAddress` the upper box's object is made where the destroyed one was; without,
// the heap is kept from handing that place back until both are made.
Snapshot runStackAfterDestroy(bool sameAddress, bool* placed) {
    Engine engine;
    installPhysics(engine);
    Object* floor = engine.createObject("Ground");
    floor->setPosition({0, -0.5f, 0});
    floor->addComponent<BoxCollider>()->size = {40, 1, 40};
    Object* old = engine.createObject("Old");
    old->setPosition({10, 0.5f, 0});
    old->addComponent<BoxCollider>()->size = {1, 1, 1};
    engine.runFrames(1, 0.02);

    const void* oldAt = old;
    engine.destroyImmediate(old);
    void* hold = ::operator new(sizeof(Object));  // the place the destroyed object left
    auto boxBody = [&](const char* name, Vec3 at) {
        Object* o = engine.createObject(name);
        o->setPosition(at);
        o->setRotation(Quat::euler(0, 20, 5));
        o->addComponent<BoxCollider>()->size = {1, 1, 1};
        o->addComponent<Rigidbody>();
        return o;
    };
    Object* lower = boxBody("Lower", {0, 0.55f, 0});
    if (sameAddress) ::operator delete(hold);
    Object* upper = boxBody("Upper", {0.3f, 1.7f, 0.2f});
    if (!sameAddress) ::operator delete(hold);
    *placed = (static_cast<const void*>(upper) == oldAt) == sameAddress;

    engine.runFrames(120, 0.02);
    Snapshot s;
    for (Object* o : {lower, upper}) {
        s.positions.push_back(o->position());
        s.rotations.push_back(o->rotation());
    }
    return s;
}

}  // namespace

// Where the heap puts an object is no part of the simulation: a body whose object took the address of
// one destroyed just before joins the world as any new body does, and the run ends bit for bit the same.
TEST_F(PhysicsTest, ABodyMadeWhereADestroyedObjectWasRunsAsAnyOther) {
    engine.reset();
    bool placed = false;
    const Snapshot elsewhere = runStackAfterDestroy(false, &placed);
    ASSERT_TRUE(placed);
    const Snapshot there = runStackAfterDestroy(true, &placed);
    if (!placed) GTEST_SKIP() << "this allocator does not hand a freed place straight back";
    for (std::size_t i = 0; i < elsewhere.positions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::memcmp(&elsewhere.positions[i], &there.positions[i], sizeof(Vec3)), 0);
        EXPECT_EQ(std::memcmp(&elsewhere.rotations[i], &there.rotations[i], sizeof(Quat)), 0);
    }
    // The upper box fell and settled on the lower one.
    EXPECT_NEAR(elsewhere.positions[1].y, 1.5f, 0.1f);
}
