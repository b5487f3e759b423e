// Paths over the fixture scenes: around walls, through doorways, up steps and ramps the agent can
// climb and not up those it cannot, never into a closed room, and up a lift by its link.
#include <cmath>

#include "NavFixture.h"
#include "platform/physics/CharacterController.h"

using namespace cb;
using namespace cbtest;

TEST_F(NavTest, APathGoesThroughTheDoorwayOfAWallThatSplitsTheYard) {
    load("walls");
    const NavPath p = nav().path({-5, 0, 0}, {5, 0, 0});
    ASSERT_TRUE(p.complete()) << describe(p);
    // The wall at x = 0 is open only for z in [8, 10].
    const float z = crossingZ(p, 0);
    EXPECT_GT(z, 8.0f) << describe(p);
    EXPECT_LT(z, 10.0f) << describe(p);
    EXPECT_GT(p.length(), 2 * std::sqrt(5.0f * 5.0f + 8.0f * 8.0f));
    EXPECT_NEAR(p.corners.front().position.x, -5, 1e-3);
    EXPECT_NEAR(p.corners.back().position.x, 5, 1e-3);
    for (const NavCorner& c : p.corners) EXPECT_NEAR(c.position.y, 0, 0.15f) << describe(p);
}

TEST_F(NavTest, APathBendsAroundTheEndOfAFreeStandingWallKeepingTheAgentsRadiusOff) {
    load("walls");
    // The screen at x = -10 runs from z = -5 to 5; the agent is 0.5 m across the middle.
    const NavPath p = nav().path({-14, 0, 1}, {-6, 0, 1});
    ASSERT_TRUE(p.complete()) << describe(p);
    EXPECT_GE(std::fabs(crossingZ(p, -10)), 5.4f) << describe(p);
    EXPECT_GT(p.length(), 8.5f);
    // With nothing in the way, the path is the straight line.
    const NavPath open = nav().path({-14, 0, 12}, {-6, 0, 12});
    ASSERT_TRUE(open.complete());
    EXPECT_EQ(open.corners.size(), 2u) << describe(open);
}

TEST_F(NavTest, NoPathLeadsIntoASealedRoomThoughItsFloorIsOnTheMesh) {
    load("rooms");
    const Vec3 outside{0, 0, -10}, inside{8, 0, 0};
    const NavPath in = nav().path(outside, inside);
    EXPECT_EQ(in.status, NavPathStatus::Partial) << describe(in);
    EXPECT_FALSE(nav().reachable(outside, inside));
    EXPECT_FALSE(nav().reachable(inside, outside));
    // The partial path stops outside the walls.
    ASSERT_FALSE(in.corners.empty());
    const Vec3 last = in.corners.back().position;
    EXPECT_FALSE(last.x > 5 && last.x < 11 && last.z > -3 && last.z < 3) << describe(in);
    // Inside, the room is floor like any other.
    EXPECT_TRUE(nav().reachable({7, 0, -1}, {9, 0, 1}));
}

TEST_F(NavTest, AClosedDoorKeepsACellShutUntilItOpensAndTheAreaIsRebuilt) {
    load("rooms");
    const Vec3 yard{0, 0, -10}, cell{-8, 0, 0};
    ASSERT_FALSE(nav().reachable(yard, cell));
    const int tiles = nav().stats().tilesBuilt;

    Object* door = find("/Cell/Door");
    nav().invalidate(*door);  // where it stands closed
    door->setActive(false);
    const NavPath p = nav().path(yard, cell);
    ASSERT_TRUE(p.complete()) << describe(p);
    const float z = crossingZ(p, -5);  // through the doorway in the east wall, z in [-1, 1]
    EXPECT_GT(z, -1.0f);
    EXPECT_LT(z, 1.0f);
    EXPECT_LT(nav().stats().tilesBuilt, tiles) << "only the tiles around the door are rebuilt";

    // The tiles rebuilt around the door give the mesh a whole new build gives.
    const std::uint64_t partial = nav().meshHash();
    ASSERT_TRUE(nav().build());
    EXPECT_EQ(nav().meshHash(), partial);

    door->setActive(true);
    nav().invalidate(*door);
    EXPECT_FALSE(nav().reachable(yard, cell));
}

TEST_F(NavTest, StepsAndRampsAreClimbedUpToTheAgentsStepHeightAndSlopeLimit) {
    load("climbing");
    NavMeshSurface* s = surface();
    ASSERT_NE(s, nullptr);
    struct Lane {
        const char* name;
        Vec3 top;
    };
    const Lane lanes[] = {{"steps of 0.2 m", {8, 1.6f, -9}},
                          {"steps of 0.45 m", {8, 1.8f, -3}},
                          {"a ramp of 30 degrees", {8, 1.5f, 3}},
                          {"a ramp of 55 degrees", {8, 1.5f, 9}}};
    struct Case {
        float climb, slope;
        bool up[4];
        bool warned;  // the step is too short for the floor's rise per cell at the slope limit
    };
    const Case cases[] = {
        {0.3f, 45, {true, false, true, false}, false},  // a character controller's own step and slope
        {0.1f, 45, {false, false, false, false}, true}, {0.5f, 45, {true, true, true, false}, false},
        {0.5f, 60, {true, true, true, true}, false},    {0.3f, 20, {true, false, false, false}, false},
    };
    for (const Case& c : cases) {
        s->agentClimb = c.climb;
        s->agentMaxSlope = c.slope;
        s->Rebuild();
        const std::size_t mark = Log::written();
        ASSERT_TRUE(nav().ready());
        EXPECT_EQ(Log::since(mark).size(), c.warned ? 1u : 0u) << c.climb << " m, " << c.slope << " degrees";
        for (int i = 0; i < 4; ++i) {
            const Vec3 foot{-6, 0, lanes[i].top.z};
            const NavPath p = nav().path(foot, lanes[i].top);
            EXPECT_EQ(p.complete(), c.up[i]) << lanes[i].name << " with a step of " << c.climb
                                             << " m and slopes to " << c.slope << " degrees: " << describe(p);
            if (p.complete()) {
                EXPECT_NEAR(p.corners.back().position.y, lanes[i].top.y, 0.15f);
            }
        }
    }
}

TEST_F(NavTest, TheSurfaceSizesItsAgentByTheCharacterControllerItNames) {
    load("climbing");
    NavMeshSurface* s = surface();
    Object* hero = engine->createObject("Hero");
    hero->setPosition({-6, 1, -3});
    auto* controller = hero->addComponent<CharacterController>();
    controller->stepOffset = 0.5f;
    s->agent = Ref<CharacterController>(controller);
    s->Rebuild();
    EXPECT_TRUE(nav().reachable({-6, 0, -3}, {8, 1.8f, -3})) << "the controller climbs 0.5 m";
    controller->stepOffset = 0.3f;
    s->Rebuild();
    EXPECT_FALSE(nav().reachable({-6, 0, -3}, {8, 1.8f, -3}));

    // Its capsule at its object's scale: twice as wide, it no longer fits the 2 m doorway.
    load("walls");
    s = surface();
    hero = engine->createObject("Hero");
    controller = hero->addComponent<CharacterController>();
    s->agent = Ref<CharacterController>(controller);
    s->Rebuild();
    EXPECT_TRUE(nav().reachable({-5, 0, 0}, {5, 0, 0}));
    hero->setLocalScale({2, 1, 2});
    s->Rebuild();
    EXPECT_FALSE(nav().reachable({-5, 0, 0}, {5, 0, 0}));
}

TEST_F(NavTest, APathUpATowerRidesTheLiftLinkAndAOneWayJumpOnlyGoesDown) {
    load("lift");
    const Vec3 ground{-5, 0, 0}, top{7, 5, 0}, beyond{13, 0, 4};
    const NavPath up = nav().path(ground, top);
    ASSERT_TRUE(up.complete()) << describe(up);
    auto linkIndex = [](const NavPath& p, const char* name) {
        for (std::size_t i = 0; i < p.corners.size(); ++i) {
            if (p.corners[i].link.get() && p.corners[i].link->object().name() == name)
                return static_cast<int>(i);
        }
        return -1;
    };
    const int ride = linkIndex(up, "Lift");
    ASSERT_GE(ride, 0) << describe(up);
    ASSERT_LT(ride + 1, static_cast<int>(up.corners.size()));
    EXPECT_NEAR(up.corners[static_cast<std::size_t>(ride)].position.y, 0, 0.15f);
    EXPECT_NEAR(up.corners[static_cast<std::size_t>(ride) + 1].position.y, 5, 0.15f);

    // Down the far side the jump is the short way.
    const NavPath down = nav().path(top, beyond);
    ASSERT_TRUE(down.complete()) << describe(down);
    EXPECT_GE(linkIndex(down, "JumpDown"), 0) << describe(down);

    // Without the lift the tower cannot be climbed: the jump goes one way only.
    find("/Lift")->setActive(false);
    EXPECT_FALSE(nav().reachable(ground, top));
    EXPECT_TRUE(nav().reachable(top, ground));
    find("/Lift")->setActive(true);
    EXPECT_TRUE(nav().reachable(ground, top));
}
