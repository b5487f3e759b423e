// What goes into the mesh, what is refused with a message, and the same mesh run after run.
#include <functional>

#include "NavFixture.h"

using namespace cb;
using namespace cbtest;

namespace {

// A corridor 20 m long and 6 m wide, walled along both sides, with one obstacle across its middle.
std::string corridor(const std::string& obstacle,
                     const std::string& surface = "{\"type\": \"NavMeshSurface\"}") {
    // The floor box is 1 m thick and centred at y = -0.5, so its top is at y = 0. The side walls
    // are centred at z = 3.2 either way and 0.4 m thick, which leaves exactly 6 m between their
    // inner faces. The obstacle is pasted in after a trailing comma, so it must hold at least one
    // whole JSON object and can't be empty text.
    return R"({"objects": [
      {"name": "Navigation", "components": [)" +
           surface + R"(]},
      {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 6]}]},
      {"name": "Left", "position": [0, 1, -3.2], "components": [{"type": "BoxCollider", "size": [20, 2, 0.4]}]},
      {"name": "Right", "position": [0, 1, 3.2], "components": [{"type": "BoxCollider", "size": [20, 2, 0.4]}]},
      )" + obstacle +
           "]}";
}

}  // namespace

TEST_F(NavTest, StaticCollidersOfEveryShapeBlockTheWayAndTheRestDoNot) {
    // Left open on purpose: the collider's brace is closed but the component list is not, so a
    // case can append a Rigidbody before it closes the list and the object. At 6.4 m the box
    // reaches z = 3.2 on both sides, 0.2 m into each wall, and leaves no gap to slip through.
    const std::string box = R"("components": [{"type": "BoxCollider", "size": [1, 2, 6.4]})";
    struct Case {
        const char* what;
        std::string obstacle;
        bool blocks;
    };
    // Each obstacle is big enough to close the corridor, so the ones that let the agent pass do so
    // because of their kind and not their size. The turned box, for example, is 3.5 m long,
    // doubled to 7 m by its scale, and the turn of 90 degrees lays that length along z, across the
    // 6 m floor. The controller has the same 3.5 m radius as the sphere that blocks.
    const Case cases[] = {
        {"a box", R"({"name": "Block", "position": [0, 1, 0], )" + box + "]}", true},
        {"a sphere",
         R"({"name": "Block", "position": [0, 1, 0], "components": [{"type": "SphereCollider", "radius": 3.5}]})",
         true},
        {"a capsule lying across",
         R"({"name": "Block", "position": [0, 0.5, 0], "components": [{"type": "CapsuleCollider", "radius": 1, "height": 8, "direction": 2}]})",
         true},
        {"a turned, scaled box",
         R"({"name": "Block", "position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [2, 1, 1], "components": [{"type": "BoxCollider", "size": [3.5, 2, 1]}]})",
         true},
        {"a box on a kinematic body",
         R"({"name": "Block", "position": [0, 1, 0], )" + box +
             R"(, {"type": "Rigidbody", "isKinematic": true}]})",
         true},
        {"a box on a disabled body",
         R"({"name": "Block", "position": [0, 1, 0], )" + box +
             R"(, {"type": "Rigidbody", "enabled": false}]})",
         true},
        {"a child box of a moved parent",
         R"({"name": "Holder", "position": [0, 0, 0], "children": [{"name": "Block", "position": [0, 1, 0], )" +
             box + "]}]}",
         true},
        {"a trigger",
         R"({"name": "Block", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 2, 6.4], "isTrigger": true}]})",
         false},
        {"a box on a simulated body",
         R"({"name": "Block", "position": [0, 1, 0], )" + box +
             R"(, {"type": "Rigidbody", "useGravity": false}]})",
         false},
        {"a disabled box",
         R"({"name": "Block", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 2, 6.4], "enabled": false}]})",
         false},
        {"a box on an inactive object",
         R"({"name": "Block", "position": [0, 1, 0], "active": false, )" + box + "]}", false},
        {"a character controller",
         R"({"name": "Block", "position": [0, 1, 0], "components": [{"type": "CharacterController", "radius": 3.5, "height": 8}]})",
         false},
    };
    for (const Case& c : cases) {
        loadText(corridor(c.obstacle));
        // Both ends stand on the corridor's centre line, 8 m either side of the obstacle at x = 0,
        // so the only way between them leads past it.
        EXPECT_EQ(nav().reachable({-8, 0, 0}, {8, 0, 0}), !c.blocks) << c.what;
    }
    // A surface leaves out the layers it is not given.
    const std::string onLayer5 = R"({"name": "Block", "layer": 5, "position": [0, 1, 0], )" + box + "]}";
    // With no layer list the surface takes in layer 5, so the box blocks. Given only layer 0 the
    // box drops out, while the floor, which names no layer, must still count or there would be
    // nothing to walk on.
    loadText(corridor(onLayer5));
    EXPECT_FALSE(nav().reachable({-8, 0, 0}, {8, 0, 0}));
    loadText(corridor(onLayer5, R"({"type": "NavMeshSurface", "layers": [0]})"));
    EXPECT_TRUE(nav().reachable({-8, 0, 0}, {8, 0, 0}));
}

TEST_F(NavTest, AMeshThatCannotBeBuiltIsRefusedWithAMessageAndQueriesAnswerNothing) {
    struct Case {
        const char* what;
        // Empty text stands for the fixture scene "empty" rather than for inline JSON.
        std::string scene;
        // Looked for as a part of the error, so a case may give only the words that tell its cause
        // apart from the others.
        const char* message;
    };
    const Case cases[] = {
        {"no colliders",
         R"({"objects": [{"name": "Navigation", "components": [{"type": "NavMeshSurface"}]}]})",
         "navigation mesh for /Navigation: the scene has no static colliders to walk on (0 colliders)"},
        {"only a trigger and a crate", "",
         "the scene has no static colliders to walk on (2 colliders: 1 trigger, 1 on a simulated rigid "
         "body)"},
        {"nothing to stand on",
         R"({"objects": [{"name": "Navigation", "components": [{"type": "NavMeshSurface"}]},
             {"name": "Pole", "components": [{"type": "CapsuleCollider", "radius": 0.1, "height": 3}]}]})",
         "nothing in the scene is floor an agent of radius 0.5"},
        {"no cell size", corridor("{\"name\": \"Empty\"}", R"({"type": "NavMeshSurface", "cellSize": 0})"),
         "cellSize must be above 0.01 m"},
        {"a tile too small",
         corridor("{\"name\": \"Empty\"}", R"({"type": "NavMeshSurface", "tileSize": 4})"),
         "tileSize must be 16 to 1024 cells, not 4"},
        {"a flat agent", corridor("{\"name\": \"Empty\"}", R"({"type": "NavMeshSurface", "agentHeight": 0})"),
         "a height above 0"},
    };
    for (const Case& c : cases) {
        if (c.scene.empty()) {
            load("empty");
        } else {
            loadText(c.scene);
        }
        // Marked after the load, so that what the load itself logs is not counted. The build is
        // put off until ready() asks for it, which is why its error comes after the mark.
        const std::size_t mark = Log::written();
        EXPECT_FALSE(nav().ready()) << c.what;
        EXPECT_NE(nav().error().find(c.message), std::string::npos) << c.what << ": " << nav().error();
        const std::vector<LogLine> lines = Log::since(mark);
        // Must stop the test when it fails, since lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_EQ(lines[0].level, LogLevel::Error);
        EXPECT_EQ(lines[0].text, nav().error());

        // Asked again, it is not tried again, and every query answers plainly.
        EXPECT_EQ(nav().path({0, 0, 0}, {1, 0, 0}).status, NavPathStatus::None);
        EXPECT_FALSE(nav().reachable({0, 0, 0}, {1, 0, 0}));
        Vec3 p;
        EXPECT_FALSE(nav().nearest({0, 0, 0}, &p));
        EXPECT_FALSE(nav().randomPoint(&p));
        EXPECT_FALSE(nav().randomPointAround({0, 0, 0}, 5, &p));
        // The one query that answers true without a mesh: a walk that has no floor to run on
        // counts as blocked, so a caller doesn't take the way for free.
        EXPECT_TRUE(nav().raycast({0, 0, 0}, {1, 0, 0}));
        EXPECT_TRUE(nav().triangles().empty());
        // Counted from the same mark as before, so a second attempt at the build by any of the
        // queries above would show up as a second line.
        EXPECT_EQ(Log::since(mark).size(), 1u) << c.what;
    }
}

TEST_F(NavTest, TheSameSceneGivesTheSameMeshAndTheSamePathsInEveryBuild) {
    for (const char* scene : {"walls", "lift", "climbing"}) {
        // The second engine builds its own copy of the scene, so the results must not depend on
        // anything that differs between two engines in one process.
        auto other = makeEngine();
        load(scene);
        load(*other, scene);
        NavWorld& a = nav();
        NavWorld& b = NavWorld::of(*other);
        ASSERT_TRUE(a.ready()) << a.error();
        ASSERT_TRUE(b.ready());
        EXPECT_EQ(a.meshHash(), b.meshHash()) << scene;
        EXPECT_EQ(a.triangles(), b.triangles()) << scene;
        EXPECT_GT(a.triangles().size(), 0u);

        const std::uint64_t first = a.meshHash();
        // Calls the build directly on a mesh that is already there, to show that nothing left over
        // from the first build leaks into the second.
        ASSERT_TRUE(a.build());
        EXPECT_EQ(a.meshHash(), first) << scene << ": built again in the same engine";

        // All pairs are tried in all three scenes, though each was laid out with one of them in
        // mind: {7, 5, 0}, for instance, is the top of the lift's tower. Where a pair makes no
        // sense in a scene, the two engines must still agree on the answer, so completeness is not
        // checked here.
        const Vec3 ends[][2] = {{{-5, 0, 0}, {5, 0, 0}},
                                {{-14, 0, 1}, {-6, 0, 1}},
                                {{-5, 0, 0}, {7, 5, 0}},
                                {{-6, 0, -9}, {8, 1.6f, -9}},
                                {{-9, -1, -9}, {9, 0, 9}}};
        for (const auto& e : ends) {
            const NavPath pa = a.path(e[0], e[1]), pb = b.path(e[0], e[1]);
            EXPECT_EQ(pa.status, pb.status);
            // The loop below indexes pb by the length of pa, so unequal lengths have to end the
            // test here. The positions are then compared exactly, with no tolerance.
            ASSERT_EQ(pa.corners.size(), pb.corners.size()) << scene;
            for (std::size_t i = 0; i < pa.corners.size(); ++i)
                EXPECT_EQ(pa.corners[i].position, pb.corners[i].position);
        }
    }
    // A different scene, a different mesh.
    auto other = makeEngine();
    // The fixture's own engine still holds "climbing", the last scene of the loop, so that is what
    // "rooms" is compared with.
    load(*other, "rooms");
    EXPECT_NE(NavWorld::of(*other).meshHash(), nav().meshHash());
}

TEST_F(NavTest, TheMeshIsBuiltBeforeTheFirstFrameAndDroppedWithItsScene) {
    load("walls");
    // No path or other query is made before this; a single frame is all that runs before the
    // counts are read.
    engine->runFrames(1);
    const NavStats built = nav().stats();
    EXPECT_GT(built.polygons, 0);
    EXPECT_EQ(built.colliders, 4);
    const std::uint64_t hash = nav().meshHash();
    EXPECT_NE(hash, 0u);

    // A scene without a surface has no mesh.
    loadText(
        R"({"objects": [{"name": "Ground", "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]}]})");
    // Having no surface also leaves an error text to read, though there was nothing to build. The
    // points of the query below lie at y = 0.5, the top of this 1 m thick ground.
    EXPECT_FALSE(nav().ready());
    EXPECT_EQ(nav().error(), "no NavMeshSurface is enabled");
    EXPECT_EQ(nav().path({0, 0.5f, 0}, {1, 0.5f, 0}).status, NavPathStatus::None);

    load("walls");
    EXPECT_TRUE(nav().ready());
    EXPECT_EQ(nav().meshHash(), hash);

    // Disabling the surface drops the mesh; enabling it builds it again.
    surface()->setEnabled(false);
    EXPECT_FALSE(nav().ready());
    surface()->setEnabled(true);
    EXPECT_TRUE(nav().ready());
    EXPECT_EQ(nav().meshHash(), hash);
}

TEST_F(NavTest, ALinkThatCannotJoinTheMeshIsReportedWhenTheMeshIsBuilt) {
    // Marked before the load, so a warning is caught whether it comes with the load or with the
    // build that ready() asks for.
    const std::size_t mark = Log::written();
    loadText(R"({"objects": [
      {"name": "Navigation", "components": [{"type": "NavMeshSurface", "tileSize": 32}]},
      {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [30, 1, 30]}]},
      {"name": "InTheAir", "components": [{"type": "NavMeshLink", "start": [0, 0, 0], "end": [2, 3, 0]}]},
      {"name": "TooLong", "components": [{"type": "NavMeshLink", "start": [-12, 0, 0], "end": [12, 0, 0]}]},
      {"name": "Fine", "components": [{"type": "NavMeshLink", "start": [0, 0, 4], "end": [3, 0, 4]}]}
    ]})");
    ASSERT_TRUE(nav().ready());
    std::vector<std::string> warnings;
    for (const LogLine& l : Log::since(mark)) {
        // A link that can't join is only a warning and the mesh is still ready, unlike the errors
        // that refuse a whole mesh.
        if (l.level == LogLevel::Warning) warnings.push_back(l.text);
    }
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "NavMeshLink on /InTheAir: its end [2, 3, 0] is not on the navigation mesh",
                            "NavMeshLink on /TooLong: its ends lie 4 tiles apart, and a link can only join "
                            "neighbouring tiles (use a larger tileSize)"}));
    // Counts the links found in the scene, the two that were turned down included.
    EXPECT_EQ(nav().stats().links, 3);
}

TEST_F(NavTest, AReloadedSceneTakesTheTilesOfTheLastBuildOnlyWhenNothingItWasBuiltFromChanged) {
    load("rooms");
    ASSERT_TRUE(nav().ready());
    EXPECT_FALSE(nav().stats().reused);
    const std::uint64_t closed = nav().meshHash();

    // Opened and rebuilt in part, then reloaded: the door stands closed again, as the cached tiles do.
    Object* door = find("/Cell/Door");
    // Called while the door is still active, so the tiles marked are those under its closed
    // position. Switched off first, it would no longer stand there to be found.
    nav().invalidate(*door);
    door->setActive(false);
    // The query makes the partial rebuild happen. Without it the reload below would not show that
    // the opened door stays out of the cached tiles.
    ASSERT_TRUE(nav().reachable({0, 0, -10}, {-8, 0, 0}));
    load("rooms");
    ASSERT_TRUE(nav().ready());
    EXPECT_TRUE(nav().stats().reused);
    EXPECT_EQ(nav().meshHash(), closed);
    EXPECT_FALSE(nav().reachable({0, 0, -10}, {-8, 0, 0}));

    // Anything the mesh is made from, changed before it builds, builds it afresh.
    struct Change {
        const char* what;
        // Run after the scene is loaded, since the objects it looks up belong to that load.
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a wall moved",
         [&] {
             find("/Sealed/East")->setPosition({11.5f, 1.5f, 0});
         }},
        {"the door left open", [&] { find("/Cell/Door")->setActive(false); }},
        {"the agent's radius", [&] { surface()->agentRadius = 0.4f; }},
        {"a link added",
         [&] {
             // The link adds no floor and lies in the open yard, so the different hash shows that
             // links are part of what is hashed.
             auto* link = engine->createObject("Ladder")->addComponent<NavMeshLink>();
             link->start = {0, 0, -10};
             link->end = {0, 0, -12};
         }},
    };
    for (const Change& c : changes) {
        load("rooms");
        // Must come between the load and ready(), because ready() builds from whatever it finds.
        // For the same reason no Rebuild() is needed here. Loading anew each round keeps one
        // change from carrying over into the next.
        c.apply();
        ASSERT_TRUE(nav().ready()) << c.what;
        EXPECT_FALSE(nav().stats().reused) << c.what;
        EXPECT_NE(nav().meshHash(), closed) << c.what;
    }
}

TEST_F(NavTest, ASceneNamesTheCharacterControllerThatSizesItsAgent) {
    // A platform 0.45 m high across the corridor: over it only with a step of 0.45 m or more.
    const std::string platform =
        R"({"name": "Platform", "position": [0, 0.225, 0], "components": [{"type": "BoxCollider", "size": [6, 0.45, 6.4]}]},
           {"name": "Hero", "id": "hero", "position": [-8, 1, 0],
            "components": [{"type": "CharacterController", "stepOffset": )";
    // The platform text breaks off right after "stepOffset", so the step is pasted in as text and
    // the brackets that follow close the Hero. Its top is at 0.45 m, so 0.3 falls short and 0.5
    // clears it. The Hero stands at the path's start without blocking it, as controllers are not
    // obstacles.
    for (const char* step : {"0.3", "0.5"}) {
        loadText(corridor(platform + step + "}]}", R"({"type": "NavMeshSurface", "agent": "#hero"})"));
        // Shows that "#hero" was resolved to the controller on the object with that id; otherwise
        // the results below would say nothing about its step.
        ASSERT_NE(surface()->agent.get(), nullptr);
        EXPECT_EQ(nav().reachable({-8, 0, 0}, {8, 0, 0}), std::string(step) == "0.5") << "a step of " << step;
    }
}
