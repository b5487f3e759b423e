// Nearest points, walks along the floor, and random points for patrols.
#include <cmath>
#include <set>

#include "NavFixture.h"

using namespace cb;
using namespace cbtest;

TEST_F(NavTest, TheNearestPointOfTheMeshIsTheFloorUnderOrBesideAPoint) {
    load("walls");
    struct Case {
        const char* what;
        Vec3 point;
        bool found;
        Vec3 expected;
        float tolerance;
    };
    const Case cases[] = {
        {"a character's middle over open ground", {3, 0.98f, 3}, true, {3, 0, 3}, 0.15f},
        {"a point inside the wall", {0.05f, 0, 0}, true, {0.8f, 0, 0}, 0.25f},
        {"a point under the ground", {3, -1.5f, 3}, true, {3, 0, 3}, 0.15f},
        {"a point high above", {3, 6, 3}, false, {}, 0},
        {"a point far off the yard", {30, 0, 0}, false, {}, 0},
    };
    for (const Case& c : cases) {
        Vec3 p;
        ASSERT_EQ(nav().nearest(c.point, &p), c.found) << c.what;
        if (!c.found) continue;
        EXPECT_NEAR(p.x, c.expected.x, c.tolerance) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, c.tolerance) << c.what;
        EXPECT_NEAR(p.z, c.expected.z, c.tolerance) << c.what;
    }
    // Wider extents reach further.
    nav().queryExtents = {2, 7, 2};
    Vec3 p;
    EXPECT_TRUE(nav().nearest({3, 6, 3}, &p));
}

TEST_F(NavTest, AWalkAlongTheFloorStopsAtAWallAndRunsFreeOverOpenGround) {
    load("walls");
    NavRayHit hit;
    ASSERT_TRUE(nav().raycast({-5, 0, 0}, {5, 0, 0}, &hit));
    // The wall's west face is at x = -0.2; the agent keeps 0.5 m (three cells of 0.2 m) off it.
    EXPECT_NEAR(hit.position.x, -0.8f, 0.25f);
    EXPECT_NEAR(hit.position.z, 0, 1e-3);
    EXPECT_NEAR(hit.position.y, 0, 0.15f);
    EXPECT_NEAR(hit.normal.x, -1, 1e-3);
    EXPECT_NEAR(hit.distance, 4.2f, 0.25f);

    ASSERT_FALSE(nav().raycast({-5, 0, 0}, {-5, 0, 6}, &hit));
    EXPECT_NEAR(hit.position.z, 6, 1e-3);
    EXPECT_NEAR(hit.distance, 6, 1e-3);
    EXPECT_EQ(hit.normal, Vec3{});

    // Through the doorway, straight.
    EXPECT_FALSE(nav().raycast({-4, 0, 9}, {4, 0, 9}));
}

TEST_F(NavTest, RandomPointsAroundAPlaceAreReachableFromItAndRepeatWithTheSeed) {
    load("rooms");
    const Vec3 yard{0, 0, -10};
    std::vector<Vec3> points;
    for (int i = 0; i < 200; ++i) {
        Vec3 p;
        ASSERT_TRUE(nav().randomPointAround(yard, 1000, &p));
        points.push_back(p);
        EXPECT_TRUE(nav().reachable(yard, p)) << p.x << ", " << p.z;
    }
    // They spread over the yard rather than sit in one spot.
    std::set<std::pair<int, int>> squares;
    for (const Vec3& p : points)
        squares.insert({static_cast<int>(std::floor(p.x / 5)), static_cast<int>(std::floor(p.z / 5))});
    EXPECT_GT(squares.size(), 20u);

    // Anywhere on the mesh includes the sealed room's floor.
    bool sealed = false;
    for (int i = 0; i < 400 && !sealed; ++i) {
        Vec3 p;
        ASSERT_TRUE(nav().randomPoint(&p));
        sealed = p.x > 5 && p.x < 11 && p.z > -3 && p.z < 3;
    }
    EXPECT_TRUE(sealed);

    // The engine's seed decides them: a second engine gives the same points, another seed others.
    auto other = makeEngine();
    load(*other, "rooms");
    engine->random().seed(7);
    other->random().seed(7);
    std::vector<Vec3> a, b;
    for (int i = 0; i < 20; ++i) {
        Vec3 p, q;
        ASSERT_TRUE(nav().randomPointAround(yard, 8, &p));
        ASSERT_TRUE(NavWorld::of(*other).randomPointAround(yard, 8, &q));
        a.push_back(p);
        b.push_back(q);
    }
    EXPECT_EQ(a, b);
    other->random().seed(8);
    Vec3 q;
    ASSERT_TRUE(NavWorld::of(*other).randomPointAround(yard, 8, &q));
    engine->random().seed(7);
    Vec3 p;
    ASSERT_TRUE(nav().randomPointAround(yard, 8, &p));
    EXPECT_NE(p, q);
}
