/*
 * Gives navigation tests a fresh engine for each test, ways to fill it from a scene file or from
 * text, and helpers that reduce a path to a number or a line of text. SetUp registers the types
 * before it makes the engine. A test then loads a scene and looks up objects or the navigation
 * world in it. makeEngine and the static load also serve a test that needs a second engine beside
 * the fixture's own.
 */
#pragma once
// An engine with physics and navigation, the fixture scenes of scenes/, and small readings of paths.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneFile.h"
#include "platform/nav/NavMeshLink.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavTypes.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/PhysicsTypes.h"

namespace cbtest {

// Takes the bare scene name, without folder or extension. The build has to define
// CELLBLOCK_SOURCE_DIR as a string literal.
inline std::string navScene(const std::string& name) {
    return std::string(CELLBLOCK_SOURCE_DIR) + "/tests/platform/nav/scenes/" + name + ".json";
}

// Where the path first crosses the plane x = `x`, as the z there; NaN when it never does.
inline float crossingZ(const cb::NavPath& p, float x) {
    for (std::size_t i = 1; i < p.corners.size(); ++i) {
        const cb::Vec3 a = p.corners[i - 1].position, b = p.corners[i].position;
        // The product is zero or negative when the ends lie on opposite sides of the plane or
        // touch it. Segments with equal x are skipped, as they would divide by zero. From (x 0, z
        // 0) to (x 4, z 8), the plane x = 1 is crossed at z = 2.
        if ((a.x - x) * (b.x - x) <= 0 && a.x != b.x) return a.z + (b.z - a.z) * (x - a.x) / (b.x - a.x);
    }
    return std::nanf("");
}

inline std::string describe(const cb::NavPath& p) {
    std::string out = p.status == cb::NavPathStatus::Complete  ? "complete"
                      : p.status == cb::NavPathStatus::Partial ? "partial"
                                                               : "none";
    for (const cb::NavCorner& c : p.corners) {
        // A star marks a corner that belongs to a link.
        out += " (" + std::to_string(c.position.x) + ", " + std::to_string(c.position.y) + ", " +
               std::to_string(c.position.z) + ")" + (c.link.get() ? "*" : "");
    }
    return out;
}

class NavTest : public ::testing::Test {
  public:
    void SetUp() override {
        cb::registerPhysicsTypes();
        cb::registerNavTypes();
        cb::Log::setEcho(false);
        engine = makeEngine();
    }

    static std::unique_ptr<cb::Engine> makeEngine() {
        auto e = std::make_unique<cb::Engine>();
        cb::installPhysics(*e);
        return e;
    }
    static void load(cb::Engine& e, const std::string& name) {
        // A failed ASSERT leaves only this function; the calling test carries on with whatever the
        // engine holds.
        ASSERT_TRUE(e.loadSceneNow(cb::sceneFromFile(navScene(name)))) << e.sceneLoadError();
    }
    void load(const std::string& name) { load(*engine, name); }
    void loadText(const std::string& text) {
        ASSERT_TRUE(engine->loadSceneNow(cb::sceneFromText("Inline", text, "inline.json")))
            << engine->sceneLoadError();
    }
    cb::NavWorld& nav() { return cb::NavWorld::of(*engine); }
    cb::Object* find(const std::string& path) {
        cb::Object* o = engine->findIncludingInactive(path);
        // Records a failure but still returns null, so a caller that uses the result directly
        // would crash on a wrong path.
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    cb::NavMeshSurface* surface() { return engine->findObjectOfType<cb::NavMeshSurface>(); }

    std::unique_ptr<cb::Engine> engine;
};

}  // namespace cbtest
