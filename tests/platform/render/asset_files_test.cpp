// Damaged material, clip and controller files: each refused whole with its file and JSON path, never
// kept half-read, and a scene that names one refused with it.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "PresentationFixture.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/engine/SceneFile.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

using namespace cb;

namespace {

// Gives each test its own engine, rooted at a temporary asset folder that the test fills with
// files. gtest builds a new fixture object per test, so no asset loaded in one test is still held
// by the engine of the next.
class DamagedAssets : public ::testing::Test {
  protected:
    void SetUp() override {
        cbtest::presentationSetUp();
        // The process id keeps test processes running side by side from sharing a folder and
        // deleting each other's files.
        dir = std::filesystem::temp_directory_path() / ("cb_damaged_" + std::to_string(::getpid()));
        // Opening an ofstream does not create missing folders, so write() depends on these being
        // there first.
        for (const char* sub : {"textures", "materials", "clips", "animators"})
            std::filesystem::create_directories(dir / sub);
        std::filesystem::copy_file(CELLBLOCK_SOURCE_DIR "/assets/textures/checker.png",
                                   dir / "textures/checker.png");
        // File names in the tests are relative to this root, and the expected messages begin with
        // the same relative path, not with the temporary folder's.
        engine.assets().setRoot(dir.string());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Opening truncates, so a case can overwrite the file the previous one left under the same
    // name. The temporary stream closes at the end of the statement, so the text is on disk before
    // anything loads it.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    std::filesystem::path dir;
    Engine engine;
};

// A controller around one layer, so each case shows only its own damage.
std::string controller(const std::string& parameters, const std::string& layer) {
    // The layer is passed with its own braces, while the parameters go straight into the list and
    // may be left empty. A layer of {"states": []} becomes {"parameters": [], "layers":
    // [{"states": []}]}.
    return R"({"parameters": [)" + parameters + R"(], "layers": [)" + layer + "]}";
}

// One broken file and the refusal it must cause. The message is compared in full, so a change of
// wording in a loader has to be followed here.
struct Damage {
    const char* file;
    std::string text;
    std::string error;  // the whole message, from the file's path on
};

std::vector<Damage> damages() {
    // Has no braces of its own, so a case can append a default or transitions before closing the
    // layer.
    const std::string states = R"("states": [{"name": "Idle"}, {"name": "Run"}])";
    const std::string speed = R"({"name": "Speed", "type": "float"})";
    // Text that cannot be parsed is reported by line and column, anything else by the JSON path of
    // the offending value. The cut-off colour list is 18 characters long, so its end is at column
    // 19. The doubled "layers" is reported at column 46, where the second key's opening quote
    // stands. For key times 0, 2, 1 the path ends in /keys/2, the first key that goes back.
    return {
        // Materials.
        {"materials/bad.json", R"({"color": [1, 0, 0)",
         "materials/bad.json: not a JSON object: line 1, column 19: unexpected end of file"},
        {"materials/bad.json", R"({"transparent": "yes"})",
         "materials/bad.json: /transparent: expected boolean, got string"},
        {"materials/bad.json", R"({"colour": [1, 0, 0]})",
         "materials/bad.json: /colour: unknown key \"colour\" (Material has shader, transparent, color, "
         "textures, colors, floats, keywords)"},
        {"materials/bad.json", R"({"floats": {"_Glossiness": "high"}})",
         "materials/bad.json: /floats/_Glossiness: expected number, got string"},
        {"materials/bad.json", R"({"colors": {"_EmissionColor": [1, 0]}})",
         "materials/bad.json: /colors/_EmissionColor: expected [r, g, b], [r, g, b, a] or \"#rrggbb\", got "
         "array"},
        {"materials/bad.json", R"({"shader": "Toon"})",
         "materials/bad.json: /shader: expected \"Standard\", \"Unlit\" or \"Effect\""},
        {"materials/bad.json", R"({"textures": {"_MainTex": "textures/../../checker.png"}})",
         "materials/bad.json: /textures/_MainTex: the path must stay inside the asset folder"},
        // Clips.
        {"clips/bad.json", "[]", "clips/bad.json: expected an object, got array"},
        {"clips/bad.json", R"({"curves": [{"keys": [[0, 1]]}]})",
         "clips/bad.json: /curves/0/property: missing"},
        {"clips/bad.json", R"({"curves": [{"property": "active"}]})",
         "clips/bad.json: /curves/0/keys: missing"},
        {"clips/bad.json", R"({"curves": [{"property": "active", "keys": [[0, 1, 2]]}]})",
         "clips/bad.json: /curves/0/keys/0: expected [time, value], got array"},
        {"clips/bad.json", R"({"curves": [{"property": "active", "keys": [[0, "on"]]}]})",
         "clips/bad.json: /curves/0/keys/0/1: expected number, got string"},
        {"clips/bad.json", R"({"curves": [{"property": "active", "keys": [[0, 1]], "ease": true}]})",
         "clips/bad.json: /curves/0/ease: unknown key \"ease\" (AnimationCurve has path, property, keys)"},
        {"clips/bad.json", R"({"curves": [{"property": "active", "keys": [[0, 1], [2, 0], [1, 1]]}]})",
         "clips/bad.json: /curves/0/keys/2: keys must go forward in time"},
        {"clips/bad.json", R"({"wrapMode": 7})",
         "clips/bad.json: /wrapMode: 7 is not a value of WrapMode (Default, Once, Loop, PingPong, "
         "ClampForever)"},
        {"clips/bad.json", R"({"length": 0})", "clips/bad.json: /length: expected a number above 0"},
        // Controllers.
        {"animators/bad.json", R"({"layers": [{"states": [{"name": "Idle"}]}], "layers": []})",
         "animators/bad.json: not a JSON object: line 1, column 46: duplicate key \"layers\""},
        {"animators/bad.json", R"({"parameters": [{"name": "Speed"}]})",
         "animators/bad.json: /layers: expected a list of at least one layer"},
        {"animators/bad.json", controller("", R"({"states": [{"name": "Idle", "loop": "yes"}]})"),
         "animators/bad.json: /layers/0/states/0/loop: expected boolean, got string"},
        {"animators/bad.json", controller("", R"({"states": [{"length": 1}]})"),
         "animators/bad.json: /layers/0/states/0/name: missing"},
        {"animators/bad.json", controller(R"({"name": "Speed", "type": "double"})", "{" + states + "}"),
         "animators/bad.json: /parameters/0/type: \"double\" is not a value of AnimatorParameterType (bool, "
         "float, int, trigger)"},
        {"animators/bad.json", controller(R"({"name": "Carry", "default": "yes"})", "{" + states + "}"),
         "animators/bad.json: /parameters/0/default: expected a bool or a number"},
        {"animators/bad.json", controller("", "{" + states + R"(, "default": "Walk"})"),
         "animators/bad.json: /layers/0/default: no state Walk"},
        {"animators/bad.json", controller("", "{" + states + R"(, "transitions": [{"from": "Idle"}]})"),
         "animators/bad.json: /layers/0/transitions/0/to: missing"},
        {"animators/bad.json",
         controller("", "{" + states + R"(, "transitions": [{"from": "Idle", "to": "Walk"}]})"),
         "animators/bad.json: /layers/0/transitions/0/to: no state Walk"},
        {"animators/bad.json",
         controller(
             speed,
             "{" + states +
                 R"(, "transitions": [{"from": "Idle", "to": "Run", "when": [{"param": "Sped", "greater": 1}]}]})"),
         "animators/bad.json: /layers/0/transitions/0/when/0/param: no parameter Sped"},
        {"animators/bad.json",
         controller(
             speed,
             "{" + states +
                 R"(, "transitions": [{"from": "Idle", "to": "Run", "when": [{"param": "Speed", "greater": 1, "less": 2}]}]})"),
         "animators/bad.json: /layers/0/transitions/0/when/0: give one of is, greater, less or equals"},
        {"animators/bad.json",
         controller(speed,
                    "{" + states +
                        R"(, "transitions": [{"from": "Idle", "to": "Run", "when": [{"param": "Speed"}]}]})"),
         "animators/bad.json: /layers/0/transitions/0/when/0: needs is, greater, less or equals"},
    };
}

// The folder decides the asset type, and anything outside materials/ and clips/ is read as a
// controller. The typed pointer is returned as a plain Asset, since callers only ask whether it is
// null.
std::shared_ptr<Asset> load(Assets& assets, const std::string& file, std::string* error) {
    if (file.starts_with("materials/")) return assets.load<Material>(file, error);
    if (file.starts_with("clips/")) return assets.load<AnimationClip>(file, error);
    return assets.load<AnimatorController>(file, error);
}

// The rows reuse three file names, so each load has to read the file again. A result remembered
// from an earlier row would bring back the wrong message.
TEST_F(DamagedAssets, EachIsRefusedWithItsFileAndPathAndNotKept) {
    for (const Damage& d : damages()) {
        write(d.file, d.text);
        // Declared inside the loop, so a row that writes no message is compared as empty and not
        // with the text of the row before.
        std::string error;
        EXPECT_FALSE(load(engine.assets(), d.file, &error)) << d.text;
        EXPECT_EQ(error, d.error) << d.text;
    }
    // A refusal is not cached: the file mended, the asset loads.
    write("animators/bad.json", controller("", R"({"states": [{"name": "Idle"}]})"));
    std::string error;
    // Same path as the controllers refused above, now with one valid state and no parameters.
    EXPECT_TRUE(load(engine.assets(), "animators/bad.json", &error)) << error;
}

// The expected message joins two paths: where the scene names the asset, then the asset's file and
// the place of the damage inside it.
TEST_F(DamagedAssets, ASceneThatNamesOneIsRefusedWithIt) {
    // These three files are well-formed JSON with values of the right type. What is wrong is the
    // content: a colour that is not in # form, a property that does not exist and an empty list of
    // states.
    write("materials/bad.json", R"({"color": "red"})");
    write("clips/bad.json", R"({"curves": [{"property": "localScale.w", "keys": [[0, 1]]}]})");
    write("animators/bad.json", R"({"layers": [{"states": []}]})");
    // A component that refers to one of the damaged files, as JSON text to be placed in the scene,
    // and the whole message expected for it.
    struct Case {
        const char* component;
        const char* error;
    } cases[] = {
        {R"({"type": "MeshRenderer", "material": "asset:materials/bad.json"})",
         "level.json: /objects/0/children/0/components/0/material: asset materials/bad.json: /color: bad "
         "colour "
         "\"red\" (\"#rrggbb\" or \"#rrggbbaa\")"},
        {R"({"type": "Animation", "clips": ["asset:clips/bad.json"]})",
         "level.json: /objects/0/children/0/components/0/clips/0: asset clips/bad.json: /curves/0/property: "
         "unknown property localScale.w"},
        {R"({"type": "Animator", "controller": "asset:animators/bad.json"})",
         "level.json: /objects/0/children/0/components/0/controller: asset animators/bad.json: "
         "/layers/0/states: expected a list of at least one state"},
    };
    for (const Case& c : cases) {
        // Puts the component on Door, a child of Level, so the reported path has to go down
        // through /objects/0/children/0 and not stop at the top object.
        const std::string text =
            std::string(R"({"objects": [{"name": "Level", "children": [{"name": "Door", )") +
            R"("components": [)" + c.component + "]}]}]}";
        EXPECT_FALSE(engine.loadSceneNow(sceneFromText("Level", text, "level.json"))) << c.component;
        EXPECT_EQ(engine.sceneLoadError(), c.error);
        // Level itself has nothing wrong with it, so finding it would mean that objects were built
        // before the damaged asset on its child was noticed. The cases also share one engine, and
        // a leftover Level would spoil this check for the next.
        EXPECT_FALSE(engine.find("/Level")) << "nothing of a refused scene is built";
    }
}

}  // namespace
