#include <cmath>

#include "PhysicsFixture.h"

using namespace cb;
using namespace cbtest;

namespace {

constexpr float kSkin = 0.08f;

// A player-sized controller (2 high, radius 0.5) standing with its feet at `feet`.
CharacterController* walker(PhysicsTest& t, Vec3 feet) {
    Object* o = t.make("Walker", feet + Vec3{0, 1 + kSkin, 0});
    auto* cc = o->addComponent<CharacterController>();
    cc->skinWidth = kSkin;
    PhysicsTest::probe(o);
    return cc;
}

// Moves once a frame: `step` across plus a fall of 0.2.
void walk(PhysicsTest& t, CharacterController* cc, Vec3 step, int frames) {
    for (int i = 0; i < frames; ++i) {
        cc->move(step + Vec3{0, -0.2f, 0});
        t.engine->frame(1.0 / 60.0);
    }
}

// A ramp rising along +x from the ground line at x0, at `degrees`.
void ramp(PhysicsTest& t, float x0, float degrees) {
    const float a = 10, r = degrees * kDeg2Rad;
    Object* o = t.box("Ramp", {x0 + a * std::sin(r), -a * std::cos(r), 0}, {2 * a, 2 * a, 4});
    o->setRotation(Quat::euler(0, 0, degrees));
}

}  // namespace

TEST_F(PhysicsTest, AControllerFallsLandsAndStandsGrounded) {
    Object* floor = ground();
    CharacterController* cc = walker(*this, {0, 2, 0});
    EXPECT_FALSE(cc->isGrounded());
    walk(*this, cc, {}, 30);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_TRUE(cc->collisionFlags() & CollisionFlags::Below);
    EXPECT_NEAR(cc->object().position().y, 1 + kSkin, 0.005f);  // skinWidth of air under it
    auto* p = cc->object().getComponent<Probe>();
    ASSERT_FALSE(p->hits.empty());
    const ControllerHit& h = p->hits.back();
    EXPECT_EQ(h.object.get(), floor);
    EXPECT_EQ(h.collider.get(), floor->getComponent<BoxCollider>());
    EXPECT_EQ(h.controller.get(), cc);
    EXPECT_NEAR(h.normal.y, 1, 1e-3f);
    EXPECT_NEAR(h.moveDirection.y, -1, 1e-3f);
    EXPECT_NEAR(h.point.y, 0, 1e-3f);
    // Stepping off the edge of the world: no ground, not grounded.
    cc->object().setPosition({80, 1 + kSkin, 0});
    cc->move({0, -0.2f, 0});
    EXPECT_FALSE(cc->isGrounded());
    // Put back by code within the same frame, it moves from where it was put.
    cc->object().setPosition({1, 1 + kSkin + 0.1f, 0});
    cc->move({0, -0.2f, 0});
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(cc->object().position().x, 1, 1e-4f);
}

TEST_F(PhysicsTest, AWallStopsTheControllerAndEveryMoveReportsIt) {
    ground();
    Object* wall = box("Wall", {3, 1, 0}, {1, 2, 4});
    CharacterController* cc = walker(*this, {0, 0, 0});
    walk(*this, cc, {0.1f, 0, 0.02f}, 40);
    const Vec3 at = cc->object().position();
    EXPECT_NEAR(at.x, 2.5f - 0.5f - kSkin, 0.01f);  // up against the wall's face
    EXPECT_GT(at.z, 0.7f);                          // still sliding along it
    EXPECT_TRUE(cc->collisionFlags() & CollisionFlags::Sides);
    EXPECT_TRUE(cc->isGrounded());
    auto* p = cc->object().getComponent<Probe>();
    int wallHits = 0;
    for (const ControllerHit& h : p->hits) {
        if (h.object.get() != wall) continue;
        ++wallHits;
        EXPECT_NEAR(h.normal.x, -1, 1e-3f);
        EXPECT_NEAR(h.point.x, 2.5f, 1e-3f);
        EXPECT_GT(h.moveDirection.x, 0.4f);
        EXPECT_LE(h.moveLength, Vec3(0.1f, -0.2f, 0.02f).length() + 1e-4f);
    }
    EXPECT_GT(wallHits, 10);  // once per move that ran into it, not once per contact
}

TEST_F(PhysicsTest, StepsAndSlopesWithinTheLimitsAreClimbed) {
    struct Case {
        const char* name;
        float step;     // height of a block ahead, or 0 for a ramp
        float degrees;  // steepness of a ramp ahead
        bool climbs;
    };
    const std::vector<Case> cases = {
        {"a step below the step offset", 0.2f, 0, true},
        // Its edge meets the capsule's round bottom at a slant; the flat top behind the edge counts.
        {"a step just below the step offset", 0.28f, 0, true},
        {"a step above the step offset", 0.45f, 0, false},
        {"a gentle ramp", 0, 30, true},
        {"a ramp steeper than the limit", 0, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ground();
        if (c.step > 0)
            box("Block", {5, c.step / 2, 0}, {6, c.step, 4});
        else
            ramp(*this, 2, c.degrees);
        CharacterController* cc = walker(*this, {0, 0, 0});
        walk(*this, cc, {}, 5);  // settle
        walk(*this, cc, {0.05f, 0, 0}, 80);
        const Vec3 at = cc->object().position();
        if (c.climbs) {
            EXPECT_GT(at.x, 3.5f);
            EXPECT_GT(at.y, 1 + kSkin + 0.15f);
        } else {
            EXPECT_LT(at.x, 2.0f);
            EXPECT_NEAR(at.y, 1 + kSkin, 0.01f);
        }
    }
}

TEST_F(PhysicsTest, HitsCarryTheRigidbodySoAHandlerCanPush) {
    // The push graph: every hit on something tagged "push" adds a force along the move direction.
    struct Pusher : Component {
        int pushes = 0;
        void OnControllerColliderHit(const ControllerHit& hit) {
            Object* o = hit.object.get();
            if (!o || !o->compareTag("push")) return;
            if (Rigidbody* rb = hit.rigidbody.get()) {
                rb->addForce(hit.moveDirection * 10);
                ++pushes;
            }
        }
        static void describe(Type<Pusher>& t) {
            t.op("OnControllerColliderHit", &Pusher::OnControllerColliderHit);
        }
    };
    registry().add<Pusher>("TestPusher");
    ground();
    Object* crate = box("Crate", {2, 0.5f, 0}, {1, 1, 1});
    crate->setTag("push");
    body(crate)->mass = 0.5f;
    Object* fixed = box("Fixed", {2, 0.5f, 3}, {1, 1, 1});
    fixed->setTag("push");  // tagged but without a body: nothing to push
    CharacterController* cc = walker(*this, {0, 0, 0});
    auto* pusher = cc->object().addComponent<Pusher>();
    walk(*this, cc, {0.05f, 0, 0}, 60);
    EXPECT_GT(pusher->pushes, 5);
    EXPECT_GT(crate->position().x, 2.5f);
    EXPECT_EQ(fixed->position().x, 2);
}

TEST_F(PhysicsTest, AControllerTouchingASolidGivesCollisionEventsToBoth) {
    struct Checkpoint : Component {
        void OnCollisionEnter(const Collision& c) {
            if (!c.object->compareTag("Player")) return;
            physicsJournal().push_back("checkpoint");
            object().setActive(false);
        }
        static void describe(Type<Checkpoint>& t) { t.op("OnCollisionEnter", &Checkpoint::OnCollisionEnter); }
    };
    registry().add<Checkpoint>("ControllerCheckpoint");
    ground();
    Object* cp = box("Checkpoint", {2, 1, 0}, {0.5f, 2, 2});
    cp->addComponent<Checkpoint>();
    CharacterController* cc = walker(*this, {0, 0, 0});
    cc->object().setTag("Player");
    walk(*this, cc, {0.05f, 0, 0}, 80);
    EXPECT_FALSE(cp->activeSelf());
    const std::string journal = takeFolded();
    EXPECT_EQ(journal.find("Walker:touch Checkpoint"), journal.find("checkpoint") + 13) << journal;
    EXPECT_NE(journal.find("Walker:part Checkpoint"), std::string::npos) << journal;
    EXPECT_GT(cc->object().position().x, 3);  // walked on through where it stood
}

TEST_F(PhysicsTest, AHitHandlerMayDeactivateItsOwnObject) {
    struct Quitter : Component {
        int heard = 0;
        void OnControllerColliderHit(const ControllerHit&) {
            ++heard;
            object().setActive(false);
        }
        static void describe(Type<Quitter>& t) {
            t.op("OnControllerColliderHit", &Quitter::OnControllerColliderHit);
        }
    };
    registry().add<Quitter>("TestQuitter");
    ground();
    box("Wall", {1.2f, 1, 0}, {1, 2, 4});
    CharacterController* cc = walker(*this, {0, 0.5f, 0});
    auto* q = cc->object().addComponent<Quitter>();
    cc->move({1, -1, 0});  // hits the wall and the ground in one move
    EXPECT_EQ(q->heard, 1);
    EXPECT_FALSE(cc->inWorld());
    steps(2);
    EXPECT_EQ(world->objectCount(), 2);
}
