/*
 * Sweeps balls along +z through rows of boxes and checks whether they hit, what they hit, and the
 * distance, normal and point reported. The first part sets a thin ray against a ball at a narrow
 * gap. The posts are then switched off and a table of casts runs against three boxes standing one
 * behind another. The table shares one scene, and what a row's arrange step changes stays changed
 * for whatever follows.
 */
#include <cmath>
#include <functional>

#include "PhysicsFixture.h"

using namespace cb;
using namespace cbtest;

TEST_F(PhysicsTest, ASphereCastFindsWhatARayWouldSlipPast) {
    // Two posts with a 0.4 gap between them, 5 m ahead: a ray goes through, a ball of radius 0.3 not.
    box("Left", {-0.7f, 0, 5}, {1, 4, 1});
    box("Right", {0.7f, 0, 5}, {1, 4, 1});
    RaycastHit hit;
    EXPECT_FALSE(world->raycast({0, 0, 0}, {0, 0, 1}, &hit, 20));
    // The posts' inner edges are at x 0.2 either side, front at z 4.5. With the margin, the ball's
    // centre stops 0.34 from a line at x 0.24, z 4.54, so it travels 4.54 - 0.241, about 4.30.
    ASSERT_TRUE(world->sphereCast({0, 0, 0}, 0.3f, {0, 0, 1}, &hit, 20));
    // On the posts' edges, which Bullet rounds by its collision margin of 0.04.
    EXPECT_NEAR(hit.distance, 4.54f - std::sqrt(0.34f * 0.34f - 0.24f * 0.24f), 0.002f);
    EXPECT_TRUE(hit.object.get() == engine->find("Left") || hit.object.get() == engine->find("Right"));
    // First contact comes at about 4.30, so a reach of 4 ends short of it.
    EXPECT_FALSE(world->sphereCast({0, 0, 0}, 0.3f, {0, 0, 1}, &hit, 4)) << "out of reach";

    struct Case {
        const char* what;
        std::function<void()> arrange;
        float distance;  // < 0: no hit
        const char* object;
        QueryTriggers triggers = QueryTriggers::Hit;
        LayerMask mask = PhysicsWorld::defaultRaycastLayers;
        bool ignoreNear = false;
    };
    Object* wall = box("Wall", {0, 0, 12}, {6, 4, 1});
    box("Fog", {0, 0, 9}, {6, 4, 1}, true);
    Object* nearBox = box("Near", {0, 0, 7.5f}, {6, 4, 1});
    engine->find("Left")->setActive(false);
    engine->find("Right")->setActive(false);
    make("Child", {0, 0, 7.5f}, nearBox)->addComponent<SphereCollider>()->radius = 0.3f;
    // Distances are how far the centre travels: front face minus the radius of 0.5. Near's face is
    // at 7, giving 6.5; Fog's is at 8.5, giving 8; Wall's is at 11.5, giving 11.
    const Case cases[] = {
        {"nearest solid", [] {}, 6.5f, "Near"},
        {"skipping an object and its children", [] {}, 8.5f - 0.5f, "Fog", QueryTriggers::Hit,
         PhysicsWorld::defaultRaycastLayers, true},
        {"without triggers", [] {}, 11.5f - 0.5f, "Wall", QueryTriggers::Ignore,
         PhysicsWorld::defaultRaycastLayers, true},
        {"a layer masked out", [&] { wall->setLayer(8); }, -1, "", QueryTriggers::Ignore,
         LayerMask{~(1u << 8)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        RaycastHit h;
        const bool got = world->sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, &h, 30, c.mask, c.triggers,
                                           c.ignoreNear ? nearBox : nullptr);
        ASSERT_EQ(got, c.distance >= 0);
        if (!got) continue;
        EXPECT_NEAR(h.distance, c.distance, 0.01f);
        EXPECT_EQ(h.object->name(), c.object);
        EXPECT_NEAR(h.normal.z, -1, 1e-3f);
        // The contact point lies one radius ahead of the stopped centre: 6.5 + 0.5 = 7 for Near.
        EXPECT_NEAR(h.point.z, c.distance + 0.5f, 0.01f);
    }
    // A ball that starts inside something does not report it.
    EXPECT_FALSE(world->sphereCast({0, 0, 12}, 0.5f, {0, 0, 1}, nullptr, 3));
}
