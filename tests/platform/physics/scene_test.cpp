// Physics components set up by a scene file, run headless frame by frame as the game runs them.
#include "PhysicsFixture.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneFile.h"

using namespace cb;
using namespace cbtest;

namespace {

// Ground is 1 thick and centred at y -0.5, so its top lies at y 0 and a ball of radius 0.3 rests
// at 0.3. Gate turns only about y, so it still spans y 2.5 to 3.5, below the crate's start at 6.
const char* kFallScene = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
  {"name": "Gate", "position": [0, 3, 0], "rotation": [0, 30, 0],
   "components": [{"type": "BoxCollider", "size": [2, 1, 2], "isTrigger": true}, {"type": "TriggerLog"}]},
  {"name": "Crate", "position": [0.2, 6, 0.1],
   "components": [{"type": "SphereCollider", "radius": 0.3},
                  {"type": "Rigidbody", "mass": 2, "angularDrag": 0.1}]}
]})";

}  // namespace

TEST_F(PhysicsTest, ASceneFileBodyFallsThroughATriggerAndLogsEnterAndExit) {
    ASSERT_TRUE(engine->loadSceneNow(sceneFromText("Fall", kFallScene, "fall.json")))
        << engine->sceneLoadError();
    // Taken after the load, so lines logged while the scene was being built stay out of the
    // comparison.
    const std::size_t mark = Log::written();
    engine->runFrames(180);
    std::vector<std::string> lines;
    for (const LogLine& line : Log::since(mark)) lines.push_back(line.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"Crate entered Gate", "Crate left Gate"}));
    Object* crate = engine->find("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_NEAR(crate->position().y, 0.3f, 0.02f);  // came to rest on the ground
    EXPECT_EQ(crate->getComponent<Rigidbody>()->mass, 2);
}

// A single number stands where the box needs three. The error has to name the field, and the
// physics world has to stay empty.
TEST_F(PhysicsTest, ASceneFileRefusesAWrongPhysicsField) {
    const char* bad = R"({"objects": [{"name": "Gate",
        "components": [{"type": "BoxCollider", "size": 2}]}]})";
    EXPECT_FALSE(engine->loadSceneNow(sceneFromText("Bad", bad, "bad.json")));
    EXPECT_NE(engine->sceneLoadError().find("size"), std::string::npos) << engine->sceneLoadError();
    EXPECT_EQ(world->objectCount(), 0);
}
