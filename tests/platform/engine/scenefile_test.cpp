/*
 * Checks how JSON text becomes a live scene, and how bad text is refused. Most tests hand text to
 * load(), which builds a scene source and loads it at once, then look at the engine's objects or
 * compare sceneLoadError() with the exact message. Templates, assets and build lists are real
 * files written to a folder of the test's own, which the engine is pointed at in SetUp and which
 * TearDown removes. The component types must be registered before any text names them, and the
 * journal records the order of created and enabled calls.
 */
#include "platform/engine/SceneFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "FixtureTypes.h"
#include "platform/engine/Binding.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"

using namespace cb;
namespace fs = std::filesystem;

namespace {

// Gives scene text a list of bindings to fill. Nothing here fires them; the tests go through
// onClick and call each one themselves.
struct Clicker : Component {
    std::vector<Binding> onClick;
    static void describe(Type<Clicker>& t) { t.field("onClick", &Clicker::onClick); }
};

// Notes what it sees when its created call comes: the fields must be set by then.
std::vector<std::string> journal;
struct Notes : Component {
    std::string note;
    Ref<Object> other;
    void onCreate() override {
        // An unset reference is written as "none", so a line such as "Second create n2 none" also
        // shows that the field was left empty.
        journal.push_back(object().name() + " create " + note + " " + (other ? other->name() : "none"));
    }
    void onEnable() override { journal.push_back(object().name() + " enable"); }
    static void describe(Type<Notes>& t) { t.field("note", &Notes::note).field("other", &Notes::other); }
};

// Can be registered but not built, as it has no default constructor. A scene that names it must
// get an error of its own, different from the one for an unknown type.
struct NotMade : Component {
    NotMade() = delete;
    explicit NotMade(int) {}
};

// Makes the parent folders first, so callers can name a file in a folder that does not exist yet.
// Binary mode keeps the text byte for byte, and the stream is a temporary that closes at the end
// of the statement, so the file is complete before anything loads it.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class SceneFile : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        // The journal is shared by all tests in the process, so lines from an earlier one have to
        // go.
        journal.clear();
        registerEngineTypes();
        registerFixtureProbe();
        registry().add<Clicker>("Clicker");
        registry().add<Notes>("Notes");
        registry().add<NotMade>("NotMade");
        // The process id keeps test programs that run side by side apart, and the test name does
        // the same for tests within one program.
        dir = fs::temp_directory_path() / ("cb_scenefile_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left a folder with this name, and its files would be
        // found by the lookups below.
        fs::remove_all(dir);
        fs::create_directories(dir / "templates");
        // The two roots differ: templates are looked up in the templates folder, assets from the
        // folder above it. So "template:Crate" is templates/Crate.json, while
        // "asset:notes/plain.txt" is notes/plain.txt.
        setTemplateFolder(engine, (dir / "templates").string());
        engine.assets().setRoot(dir.string());
    }
    void TearDown() override { fs::remove_all(dir); }
    // The scene is named "Test" whatever the text holds, and the label is what error messages
    // start with. A false result leaves the reason in engine.sceneLoadError().
    bool load(const std::string& text, const std::string& label = "test.json") {
        return engine.loadSceneNow(sceneFromText("Test", text, label));
    }
    // Finds inactive objects too. Null means either that no object has this path or that the
    // object has no FixtureProbe.
    FixtureProbe* probe(const std::string& path) {
        Object* o = engine.findIncludingInactive(path);
        return o ? o->getComponent<FixtureProbe>() : nullptr;
    }

    fs::path dir;
    Engine engine;
};

// Object A writes each kind of field once, and B repeats some of them in their other written form,
// such as a colour as hex digits or a key as a number.
TEST_F(SceneFile, SetsEveryKindOfField) {
    // Loaders are kept by asset type, so this one serves fields that refer to a FixtureSound and
    // leaves the mesh field without any.
    Assets::addLoader(typeid(FixtureSound),
                      [](Assets&, const std::string& path, std::string* error) -> std::shared_ptr<Asset> {
                          // The path arrives without its "asset:" prefix.
                          if (path != "sounds/click.wav") {
                              *error = "no such sound";
                              return nullptr;
                          }
                          auto s = std::make_shared<FixtureSound>();
                          s->bytes = "click";
                          return s;
                      });
    write(dir / "templates" / "Crate.json", R"({"name": "Crate"})");
    // A refers to #b, which stands later in the text, and also to itself. References can therefore
    // be resolved only once all objects of the file are known.
    ASSERT_TRUE(load(R"({"objects": [
      {"name": "A", "id": "a", "components": [{"type": "FixtureProbe",
        "flag": true, "count": -7, "speed": 2.5, "precise": 0.125, "label": "hello",
        "offset": [1, 2, 3], "tint": [0.5, 0.25, 1], "mask": ["UI", 0], "key": "Escape", "mode": "Done",
        "target": "#b", "peer": "#b/FixtureProbe", "spawn": "template:Crate", "sound": "asset:sounds/click.wav",
        "mesh": "asset:meshes/box.obj",
        "counts": [1, 2, 3], "slots": {"1": 4.5}, "part": {"hp": 3, "label": "arm", "owner": "#a"},
        "parts": [{"hp": 1}, {"hp": 2, "owner": "#b"}], "paths": [[[0, 0, 1]], []], "friends": ["#b", "#a"],
        "arg": "#b/FixtureProbe"}]},
      {"name": "B", "id": "b", "components": [{"type": "FixtureProbe", "tint": "#ff000080", "mask": 5, "key": 32,
        "mode": 1, "arg": 4, "slots": [1, 2]}]}
    ]})"))
        << engine.sceneLoadError();
    FixtureProbe* a = probe("/A");
    FixtureProbe* b = probe("/B");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->flag);
    EXPECT_EQ(a->count, -7);
    EXPECT_FLOAT_EQ(a->speed, 2.5f);
    EXPECT_DOUBLE_EQ(a->precise, 0.125);
    EXPECT_EQ(a->label, "hello");
    EXPECT_EQ(a->offset, (Vec3{1, 2, 3}));
    // Three numbers give an opaque colour: alpha is filled in as 1.
    EXPECT_EQ(a->tint, (Color{0.5f, 0.25f, 1, 1}));
    // In a list, each entry is one layer, by name or by number. "UI" is layer 5 and 0 is layer 0,
    // so the bits are 32 + 1 = 33.
    EXPECT_EQ(a->mask.bits, (1u << 5) | 1u);
    EXPECT_EQ(a->key, Key::Escape);
    EXPECT_EQ(a->mode, FixtureMode::Done);
    EXPECT_EQ(a->target.get(), b->owner());
    EXPECT_EQ(a->peer.get(), b);
    ASSERT_TRUE(a->spawn);
    EXPECT_EQ(a->spawn.name, "Crate");
    ASSERT_TRUE(a->sound);
    EXPECT_EQ(a->sound->bytes, "click");
    EXPECT_EQ(a->sound.path, "sounds/click.wav");
    // No loader for meshes yet: the path is kept.
    EXPECT_FALSE(a->mesh);
    EXPECT_EQ(a->mesh.path, "meshes/box.obj");
    EXPECT_EQ(a->counts, (std::vector<std::int32_t>{1, 2, 3}));
    // An object with index keys sets only the slots it names. Slot 1 becomes 4.5, and the others
    // keep the 9 they had before loading.
    EXPECT_EQ(a->slots, (std::array<float, 3>{9, 4.5f, 9}));
    EXPECT_EQ(a->part.hp, 3);
    EXPECT_EQ(a->part.label, "arm");
    EXPECT_EQ(a->part.owner.get(), a->owner());
    ASSERT_EQ(a->parts.size(), 2u);
    EXPECT_EQ(a->parts[1].hp, 2);
    EXPECT_EQ(a->parts[1].owner.get(), b->owner());
    // The first part gave no owner, so its reference stays empty even though the second part of
    // the same list has one.
    EXPECT_FALSE(a->parts[0].owner);
    ASSERT_EQ(a->paths.size(), 2u);
    EXPECT_EQ(a->paths[0], (std::vector<Vec3>{{0, 0, 1}}));
    ASSERT_EQ(a->friends.size(), 2u);
    EXPECT_EQ(a->friends[0].get(), b->owner());
    EXPECT_EQ(a->friends[1].get(), a->owner());
    // A value field takes its kind from what is written: a reference to a component here, a plain
    // integer for B below.
    EXPECT_EQ(a->arg.kind, Value::Kind::Component);
    EXPECT_EQ(a->arg.component(), b);
    EXPECT_NEAR(b->tint.r, 1, 1e-6);
    // The last two hex digits are alpha: 80 is 128, and 128 / 255 is about 0.502. The division is
    // not exact, hence the tolerance.
    EXPECT_NEAR(b->tint.a, 128 / 255.0f, 1e-6);
    // A bare number is the mask itself and not a layer: 5 means bits 0 and 2, while layer 5 would
    // be 32.
    EXPECT_EQ(b->mask.bits, 5u);
    EXPECT_EQ(b->key, Key::Space);
    EXPECT_EQ(b->mode, FixtureMode::Running);
    EXPECT_EQ(b->arg.kind, Value::Kind::Int);
    EXPECT_EQ(b->arg.i, 4);
    // A list shorter than the array fills it from the front, so the third slot keeps its 9.
    EXPECT_EQ(b->slots, (std::array<float, 3>{1, 2, 9}));
}

TEST_F(SceneFile, BuildsTheObjectTree) {
    ASSERT_TRUE(load(R"({"objects": [
      {"name": "Root", "tag": "UI", "layer": "UI", "position": [1, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2],
       "children": [
         {"name": "Panel", "active": false, "layer": 3, "position": [0, 0, 1],
          "children": [{"name": "Label", "components": [{"type": "FixtureProbe", "enabled": false}]}]},
         {"name": "Other"}]},
      {"name": "Second"}
    ]})"))
        << engine.sceneLoadError();
    Object* root = engine.find("/Root");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->tag(), "UI");
    EXPECT_EQ(root->layer(), 5);
    EXPECT_EQ(root->childCount(), 2);
    // Children keep the order of the file, so Other comes second.
    EXPECT_EQ(root->child(1)->name(), "Other");
    // The file switches Panel off, so it is looked up with the call that also finds inactive
    // objects.
    Object* panel = engine.findIncludingInactive("/Root/Panel");
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->activeSelf());
    // Panel states its own layer, and this holds against the parent's 5.
    EXPECT_EQ(panel->layer(), 3);
    // Local (0,0,1) under a parent turned 90 degrees and scaled by 2, at (1,0,0).
    EXPECT_NEAR(panel->position().x, 3, 1e-4);
    // The scale makes it (0,0,2), the turn about y carries that to (2,0,0), and the parent's
    // position adds 1, which gives (3,0,0). The turn goes through sine and cosine, so the
    // comparison allows a small error.
    EXPECT_NEAR(panel->position().z, 0, 1e-4);
    Object* label = engine.findIncludingInactive("/Root/Panel/Label");
    ASSERT_TRUE(label);
    // Label says nothing about being active. It is off only because Panel above it is.
    EXPECT_FALSE(label->activeInHierarchy());
    // The component's own switch, set by "enabled" in the file and separate from whether its
    // object is active.
    EXPECT_FALSE(label->getComponent<FixtureProbe>()->enabled());
    EXPECT_TRUE(engine.find("/Second"));
    EXPECT_EQ(engine.activeSceneName(), "Test");
}

// First refers to an object that comes after it, so an engine that made and woke objects one by
// one would find the reference still empty in the first created call.
TEST_F(SceneFile, FieldsAndForwardReferencesAreSetBeforeTheCreatedCall) {
    ASSERT_TRUE(load(R"({"objects": [
      {"name": "First", "components": [{"type": "Notes", "note": "n1", "other": "#second"}]},
      {"name": "Second", "id": "second", "components": [{"type": "Notes", "note": "n2"}]}
    ]})"));
    // Created and enabled calls come in pairs, object by object in file order, not all created
    // calls before all enabled ones. Code that relies on this order depends on the whole sequence
    // compared here.
    EXPECT_EQ(journal, (std::vector<std::string>{"First create n1 Second", "First enable",
                                                 "Second create n2 none", "Second enable"}));
}

// One refused text with the full message expected for it. The message is compared exactly, so a
// change of wording in the reader has to be made here too.
struct BadCase {
    const char* what;
    const char* json;
    const char* message;
};

TEST_F(SceneFile, RefusesBadFilesWholeWithFileJsonPathAndFault) {
    // Paths in messages count from 0: /objects/3/components/1/speed is the fourth object's second
    // component. Lines and columns of malformed JSON count from 1: in the third line of that case
    // the stray brace is the 18th character. The range cases lie just past what the field can
    // hold: 3000000000 is above the largest 32-bit integer, 2147483647, and 1e39 above the largest
    // float, about 3.4e38. Bindings are checked while loading, so a misspelt operation is found
    // before anything calls it.
    const BadCase cases[] = {
        {"empty file", "", "gameplay.json: empty file"},
        {"blank file", " \n\t", "gameplay.json: empty file"},
        {"malformed JSON", "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}",
         "gameplay.json: line 3, column 18: expected a key after ','"},
        {"root not an object", "[]", "gameplay.json: expected an object with \"objects\", got array"},
        {"no objects", "{}", "gameplay.json: missing \"objects\""},
        {"unknown root key", R"({"objects": [], "lights": 1})",
         "gameplay.json: /lights: unknown key \"lights\" (a scene has \"objects\")"},
        {"unknown object key", R"({"objects": [{"nmae": "A"}]})",
         "gameplay.json: /objects/0/nmae: unknown key \"nmae\" (an object has name, id, tag, layer, active, "
         "position, rotation, scale, children, components)"},
        {"unknown type", R"({"objects": [{"components": [{"type": "Nope"}]}]})",
         "gameplay.json: /objects/0/components/0/type: unknown type \"Nope\""},
        {"record as component", R"({"objects": [{"components": [{"type": "FixturePart"}]}]})",
         "gameplay.json: /objects/0/components/0/type: FixturePart is not a component type"},
        {"component that cannot be made", R"({"objects": [{"components": [{"type": "NotMade"}]}]})",
         "gameplay.json: /objects/0/components/0/type: NotMade cannot be made from a scene file"},
        {"component without type", R"({"objects": [{"components": [{"speed": 1}]}]})",
         "gameplay.json: /objects/0/components/0: component without \"type\""},
        {"unknown field", R"({"objects": [{"components": [{"type": "FixtureProbe", "sped": 1}]}]})",
         "gameplay.json: /objects/0/components/0/sped: unknown field \"sped\" of FixtureProbe"},
        {"wrong type",
         R"({"objects": [{}, {}, {}, {"components": [{"type": "Notes"}, {"type": "FixtureProbe", "speed": "x"}]}]})",
         "gameplay.json: /objects/3/components/1/speed: expected number, got string"},
        {"fraction for an integer",
         R"({"objects": [{"components": [{"type": "FixtureProbe", "count": 2.5}]}]})",
         "gameplay.json: /objects/0/components/0/count: expected integer, got 2.5"},
        {"integer out of range",
         R"({"objects": [{"components": [{"type": "FixtureProbe", "count": 3000000000}]}]})",
         "gameplay.json: /objects/0/components/0/count: 3000000000 is out of range"},
        {"a number beyond a float", R"({"objects": [{"position": [0, 1e39, 0]}]})",
         "gameplay.json: /objects/0/position/1: 1e39 is out of range"},
        {"a float field beyond a float",
         R"({"objects": [{"components": [{"type": "FixtureProbe", "speed": -1e300}]}]})",
         "gameplay.json: /objects/0/components/0/speed: -1e300 is out of range"},
        {"wrong type deep in a record list",
         R"({"objects": [{"components": [{"type": "FixtureProbe", "parts": [{"hp": 1}, {"hp": true}]}]}]})",
         "gameplay.json: /objects/0/components/0/parts/1/hp: expected integer, got boolean"},
        {"unknown record field",
         R"({"objects": [{"components": [{"type": "FixtureProbe", "part": {"hq": 1}}]}]})",
         "gameplay.json: /objects/0/components/0/part/hq: unknown field \"hq\" of FixturePart"},
        {"short vector", R"({"objects": [{"position": [1, 2]}]})",
         "gameplay.json: /objects/0/position: expected [x, y, z], got array"},
        {"dangling reference",
         R"({"objects": [{"components": [{"type": "FixtureProbe", "target": "#nobody"}]}]})",
         "gameplay.json: /objects/0/components/0/target: no object with id \"nobody\" in this file"},
        {"reference without #",
         R"({"objects": [{"components": [{"type": "FixtureProbe", "target": "nobody"}]}]})",
         "gameplay.json: /objects/0/components/0/target: expected object reference \"#id\" or null, got "
         "string"},
        {"component reference to an object without it",
         R"({"objects": [{"name": "A", "id": "a", "children": [{"name": "B", "id": "b"}], "components": [{"type": "FixtureProbe", "peer": "#b"}]}]})",
         "gameplay.json: /objects/0/components/0/peer: object #b (/A/B) has no FixtureProbe"},
        {"component reference of the wrong type",
         R"({"objects": [{"id": "a", "components": [{"type": "Notes"}, {"type": "FixtureProbe", "peer": "#a/Notes"}]}]})",
         "gameplay.json: /objects/0/components/1/peer: Notes is not a FixtureProbe"},
        {"duplicate id", R"({"objects": [{"id": "x"}, {"children": [{"id": "x"}]}]})",
         "gameplay.json: /objects/1/children/0/id: duplicate id \"x\" (first at /objects/0/id)"},
        {"array index out of range",
         R"({"objects": [{"components": [{"type": "FixtureProbe", "slots": [1, 2, 3, 4]}]}]})",
         "gameplay.json: /objects/0/components/0/slots/3: index 3 out of range (array of 3 float)"},
        {"array index key out of range",
         R"({"objects": [{"components": [{"type": "FixtureProbe", "slots": {"7": 1}}]}]})",
         "gameplay.json: /objects/0/components/0/slots/7: index 7 out of range (array of 3 float)"},
        {"enum name", R"({"objects": [{"components": [{"type": "FixtureProbe", "mode": "Sad"}]}]})",
         "gameplay.json: /objects/0/components/0/mode: \"Sad\" is not a value of FixtureMode (Idle, Running, "
         "Done, Failed)"},
        {"enum number", R"({"objects": [{"components": [{"type": "FixtureProbe", "mode": 3}]}]})",
         "gameplay.json: /objects/0/components/0/mode: 3 is not a value of FixtureMode (Idle, Running, Done, "
         "Failed)"},
        {"key name", R"({"objects": [{"components": [{"type": "FixtureProbe", "key": "Esc"}]}]})",
         "gameplay.json: /objects/0/components/0/key: unknown key name \"Esc\""},
        {"layer name", R"({"objects": [{"layer": "Sky"}]})",
         "gameplay.json: /objects/0/layer: unknown layer \"Sky\""},
        {"layer number", R"({"objects": [{"layer": 32}]})",
         "gameplay.json: /objects/0/layer: 32 is out of range"},
        {"missing template",
         R"({"objects": [{"components": [{"type": "FixtureProbe", "spawn": "template:Ghost"}]}]})",
         "gameplay.json: /objects/0/components/0/spawn: template Ghost: no template named Ghost (no file "
         "templates/Ghost.json)"},
        {"template name with a folder",
         R"({"objects": [{"components": [{"type": "FixtureProbe", "spawn": "template:../x"}]}]})",
         "gameplay.json: /objects/0/components/0/spawn: template ../x: bad template name \"../x\""},
        {"asset outside the asset folder",
         R"({"objects": [{"components": [{"type": "FixtureProbe", "mesh": "asset:../../etc/passwd"}]}]})",
         "gameplay.json: /objects/0/components/0/mesh: asset path \"../../etc/passwd\" must stay inside the "
         "asset "
         "folder"},
        {"binding to an unknown operation",
         R"({"objects": [{"id": "t", "components": [{"type": "FixtureProbe"}]},
            {"components": [{"type": "Clicker", "onClick": [{"target": "#t", "component": "FixtureProbe", "op": "Bump"},
                                                           {"target": "#t", "component": "FixtureProbe", "op": "Bmup"}]}]}]})",
         "gameplay.json: /objects/1/components/0/onClick/1/op: binding names unknown operation "
         "FixtureProbe.Bmup"},
        {"binding to an object without the component",
         R"({"objects": [{"id": "t", "name": "T"}, {"components": [{"type": "Clicker", "onClick": [{"target": "#t", "component": "FixtureProbe", "op": "Bump"}]}]}]})",
         "gameplay.json: /objects/1/components/0/onClick/0/component: binding target /T has no FixtureProbe"},
        {"binding to an unknown component type",
         R"({"objects": [{"id": "t"}, {"components": [{"type": "Clicker", "onClick": [{"target": "#t", "component": "Evry", "op": "Bump"}]}]}]})",
         "gameplay.json: /objects/1/components/0/onClick/0/component: binding names unknown component type "
         "\"Evry\""},
        {"binding without a target",
         R"({"objects": [{"components": [{"type": "Clicker", "onClick": [{"component": "FixtureProbe", "op": "Bump"}]}]}]})",
         "gameplay.json: /objects/0/components/0/onClick/0/target: binding has no target object"},
        {"binding with an argument of the wrong kind",
         R"({"objects": [{"id": "t", "components": [{"type": "FixtureProbe"}, {"type": "Clicker", "onClick": [{"target": "#t", "component": "FixtureProbe", "op": "Add", "arg": "two"}]}]}]})",
         "gameplay.json: /objects/0/components/1/onClick/0/arg: FixtureProbe.Add: argument \"two\" is not an "
         "int"},
    };
    // A good scene has to stand first, otherwise there would be nothing for a refused one to
    // damage.
    ASSERT_TRUE(load(R"({"objects": [{"name": "Kept"}]})", "first.json"));
    const std::size_t before = engine.objects().size();
    for (const BadCase& c : cases) {
        // All cases share the same checks, so this names the case in a failure. The checks do not
        // stop the test, and one bad message does not hide those after it.
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(load(c.json, "gameplay.json"));
        EXPECT_EQ(engine.sceneLoadError(), c.message);
        // Refused whole: the scene that was there is untouched and nothing new stands.
        EXPECT_EQ(engine.objects().size(), before);
        EXPECT_TRUE(engine.find("/Kept"));
        EXPECT_EQ(engine.activeSceneName(), "Test");
    }
}

// The button comes before its target in the file, so its bindings too must wait for the whole
// file. Each then runs on the component that was built, not on a description of it.
TEST_F(SceneFile, BindingsCallTheirOperationOnTheBuiltTarget) {
    ASSERT_TRUE(load(R"({"objects": [
      {"name": "Button", "components": [{"type": "Clicker", "onClick": [
        {"target": "#t", "component": "FixtureProbe", "op": "Bump"},
        {"target": "#t", "component": "FixtureProbe", "op": "Add", "arg": 10}]}]},
      {"name": "Target", "id": "t", "components": [{"type": "FixtureProbe"}]}
    ]})"))
        << engine.sceneLoadError();
    auto* clicker = engine.find("/Button")->getComponent<Clicker>();
    for (const Binding& b : clicker->onClick) EXPECT_TRUE(b.call());
    // Bump takes the count from 0 to 1, and Add with its argument 10 takes it to 11.
    EXPECT_EQ(probe("/Target")->count, 11);
}

TEST_F(SceneFile, TemplateCopiesPointAtThemselves) {
    // The soldier points at its gun and the gun back at the soldier, by plain reference, component
    // reference and binding. Each copy must have these turned to its own objects.
    write(dir / "templates" / "Soldier.json", R"({"name": "Soldier", "id": "me", "tag": "enemy",
      "components": [{"type": "FixtureProbe", "target": "#gun", "peer": "#gun/FixtureProbe"}, {"type": "Notes", "note": "soldier"}],
      "children": [{"name": "Gun", "id": "gun", "components": [{"type": "FixtureProbe", "target": "#me"},
        {"type": "Clicker", "onClick": [{"target": "#me", "component": "FixtureProbe", "op": "Bump"}]}]}]})");
    ASSERT_TRUE(load(
        R"({"objects": [{"name": "Spawner", "components": [{"type": "FixtureProbe", "spawn": "template:Soldier"}]}]})"))
        << engine.sceneLoadError();
    // Reading the template made nothing.
    EXPECT_EQ(engine.objects().size(), 1u);
    // Only what the two spawns write is of interest below.
    journal.clear();
    FixtureProbe* spawner = probe("/Spawner");
    // Spawned twice because a single copy could not show whether references are worked out anew
    // for each one.
    spawner->Spawn();
    spawner->Spawn();
    // The calls have come without a frame in between, so spawning finishes its created and enabled
    // calls before it returns.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"Soldier(Clone) create soldier none", "Soldier(Clone) enable",
                                        "Soldier(Clone) create soldier none", "Soldier(Clone) enable"}));
    // Both copies carry the same name, so the tag is what finds them both.
    std::vector<Object*> copies = engine.findAllWithTag("enemy");
    ASSERT_EQ(copies.size(), 2u);
    for (Object* copy : copies) {
        Object* gun = copy->findChild("Gun");
        ASSERT_TRUE(gun);
        EXPECT_EQ(copy->getComponent<FixtureProbe>()->target.get(), gun);
        EXPECT_EQ(copy->getComponent<FixtureProbe>()->peer.get(), gun->getComponent<FixtureProbe>());
        EXPECT_EQ(gun->getComponent<FixtureProbe>()->target.get(), copy);
        for (const Binding& b : gun->getComponent<Clicker>()->onClick) EXPECT_TRUE(b.call());
        // Each gun bumps its own soldier once. If both bindings led to the first copy, the second
        // would still have 0 here.
        EXPECT_EQ(copy->getComponent<FixtureProbe>()->count, 1);
    }
    // Taken before the destroy, so that it can be seen to turn empty afterwards.
    Ref<Object> first(copies[0]);
    engine.destroy(copies[0]);
    // destroy() only marks the object; the frame carries it out.
    engine.frame(1.0 / 60);
    EXPECT_FALSE(first);
    // The other copy stays, so the two share no objects.
    EXPECT_EQ(engine.findAllWithTag("enemy").size(), 1u);
}

// Templates are read along with the scene that names them, so a fault in one shows at load time
// and not at the first spawn.
TEST_F(SceneFile, BadTemplatesRefuseTheSceneThatNamesThem) {
    write(dir / "templates" / "Broken.json",
          R"({"name": "Broken", "components": [{"type": "FixtureProbe", "speed": "fast"}]})");
    // Ping and Pong name each other, which would have the reader go round without end if it did
    // not remember the templates it is inside of.
    write(dir / "templates" / "Ping.json",
          R"({"components": [{"type": "FixtureProbe", "spawn": "template:Pong"}]})");
    write(dir / "templates" / "Pong.json",
          R"({"components": [{"type": "FixtureProbe", "spawn": "template:Ping"}]})");
    EXPECT_FALSE(
        load(R"({"objects": [{"components": [{"type": "FixtureProbe", "spawn": "template:Broken"}]}]})"));
    // Each level puts its own place in front of the inner message: first the field in the scene,
    // then the template's file and the field in it, then the fault.
    EXPECT_EQ(engine.sceneLoadError(),
              "test.json: /objects/0/components/0/spawn: template Broken: templates/Broken.json: "
              "/components/0/speed: expected number, got string");
    EXPECT_FALSE(
        load(R"({"objects": [{"components": [{"type": "FixtureProbe", "spawn": "template:Ping"}]}]})"));
    EXPECT_EQ(
        engine.sceneLoadError(),
        "test.json: /objects/0/components/0/spawn: template Ping: templates/Ping.json: /components/0/spawn: "
        "template Pong: templates/Pong.json: /components/0/spawn: template Ping: template refers to itself: "
        "Ping -> Pong -> Ping");
    // No scene was loaded before these two, so anything found here would be left over from a
    // refused one.
    EXPECT_TRUE(engine.objects().empty());
}

TEST_F(SceneFile, TemplateChainsLoadUpToTheirDepthAndAreRefusedBeyondIt) {
    // Tn names Tn+1; the last names none.
    auto chain = [&](const std::string& prefix, int length) {
        // A length of 3 with prefix A writes A0, which names A1, which names A2, which has null.
        // The returned scene names A0 only, and the rest is reached through it.
        for (int i = 0; i < length; ++i) {
            const std::string next =
                i + 1 < length ? "\"template:" + prefix + std::to_string(i + 1) + "\"" : "null";
            write(dir / "templates" / (prefix + std::to_string(i) + ".json"),
                  R"({"components": [{"type": "FixtureProbe", "spawn": )" + next + "}]}");
        }
        return R"({"objects": [{"components": [{"type": "FixtureProbe", "spawn": "template:)" + prefix +
               R"(0"}]}]})";
    };
    // The files A0 to A63 are exactly 64 levels, the deepest that is allowed.
    EXPECT_TRUE(load(chain("A", 64))) << engine.sceneLoadError();
    // Reading stops at B64, the 65th level, so the other files are not reached. The length is far
    // past the limit on purpose: following it all the way down could use up the stack.
    EXPECT_FALSE(load(chain("B", 5000)));
    EXPECT_EQ(
        engine.sceneLoadError(),
        "test.json: /objects/0/components/0/spawn: template B0: templates nested deeper than 64 levels: "
        "B0 -> B1 -> B2 -> ... -> B61 -> B62 -> B63 -> B64");
    // The refusal leaves nothing behind: the next chain is judged on its own.
    EXPECT_TRUE(load(chain("C", 10))) << engine.sceneLoadError();
}

// Three different paths of one type are read over two scenes, so a single warning means that it is
// given once for the type and not once for each path or load.
TEST_F(SceneFile, AssetsWithoutALoaderKeepTheirPathAndWarnOnce) {
    // Local to this test, so no other test can have added a loader for it or used up its one
    // warning.
    struct Texture : Asset {};
    struct Textured : Component {
        AssetRef<Texture> a, b;
        static void describe(Type<Textured>& t) { t.field("a", &Textured::a).field("b", &Textured::b); }
    };
    registry().add<Textured>("Textured");
    // Marks the place in the log, so that lines written earlier are not counted.
    const std::size_t mark = Log::written();
    ASSERT_TRUE(load(
        R"({"objects": [{"name": "T", "components": [{"type": "Textured", "a": "asset:x.png", "b": "asset:y.png"}]}]})"));
    ASSERT_TRUE(
        load(R"({"objects": [{"name": "T", "components": [{"type": "Textured", "a": "asset:z.png"}]}]})"));
    int warnings = 0;
    // Each comparison is true or false and adds 1 or 0. Looking for the type's name leaves out
    // warnings about other things.
    for (const LogLine& l : Log::since(mark))
        warnings += l.level == LogLevel::Warning && l.text.find("Texture") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    // The object comes from the second load, which replaced the first scene. The path is kept
    // without its prefix.
    EXPECT_EQ(engine.find("/T")->getComponent<Textured>()->a.path, "z.png");

    // With a loader, an asset that cannot load refuses the scene.
    Assets::addLoader(typeid(Texture),
                      [](Assets&, const std::string&, std::string* error) -> std::shared_ptr<Asset> {
                          *error = "not a PNG file";
                          return nullptr;
                      });
    // The same kind of field loaded well a moment ago; what changed is that a loader now exists
    // and has failed. Its text ends the message, after the asset's path.
    EXPECT_FALSE(load(R"({"objects": [{"components": [{"type": "Textured", "a": "asset:bad.png"}]}]})"));
    EXPECT_EQ(engine.sceneLoadError(), "test.json: /objects/0/components/0/a: asset bad.png: not a PNG file");
}

// Paths are checked as text when read; links inside the folder are followed before anything is opened.
TEST_F(SceneFile, LinksThatLeadOutOfTheAssetFolderAreRefused) {
    struct Note : Asset {
        std::string text;
    };
    struct Noted : Component {
        AssetRef<Note> note;
        static void describe(Type<Noted>& t) { t.field("note", &Noted::note); }
    };
    registry().add<Noted>("Noted");
    Assets::addLoader(
        typeid(Note),
        [](Assets& assets, const std::string& path, std::string* error) -> std::shared_ptr<Asset> {
            auto n = std::make_shared<Note>();
            // readText fills in the error itself, so a null result is enough to pass its reason on
            // to the scene's message.
            if (!assets.readText(path, &n->text, error)) return nullptr;
            return n;
        });
    // Stands beside the test folder and begins with the same characters. A plain comparison of the
    // start of the two paths would take it for a folder inside.
    const fs::path outside = dir.string() + "-outside";
    fs::create_directories(outside / "folder");
    write(outside / "secret.txt", "secret");
    write(outside / "folder" / "secret.txt", "secret");
    write(outside / "Thief.json", R"({"components": [{"type": "FixtureProbe"}]})");
    write(dir / "notes" / "plain.txt", "plain");
    // One link is a file and the next a folder. In notes/away/secret.txt the last part is an
    // ordinary file and the link sits in the middle, so each part of the path has to be followed.
    fs::create_symlink(outside / "secret.txt", dir / "notes" / "away.txt");
    fs::create_symlink(outside / "folder", dir / "notes" / "away");
    // Links as such are allowed. This one ends inside the folder and must load like the file it
    // points to.
    fs::create_symlink(dir / "notes" / "plain.txt", dir / "notes" / "alias.txt");
    fs::create_symlink(outside / "Thief.json", dir / "templates" / "Thief.json");
    // Builds a scene with one Noted component whose note is the given reference.
    auto scene = [](const std::string& field) {
        return R"({"objects": [{"components": [{"type": "Noted", "note": ")" + field + R"("}]}]})";
    };
    struct Case {
        std::string scene, error;
    } cases[] = {
        {scene("asset:notes/plain.txt"), ""},
        {scene("asset:notes/alias.txt"), ""},  // a link that stays inside
        {scene("asset:notes/away.txt"),
         "test.json: /objects/0/components/0/note: asset notes/away.txt: a link leads it outside the asset "
         "folder"},
        {scene("asset:notes/away/secret.txt"),
         "test.json: /objects/0/components/0/note: asset notes/away/secret.txt: a link leads it outside the "
         "asset folder"},
        {R"({"objects": [{"components": [{"type": "FixtureProbe", "spawn": "template:Thief"}]}]})",
         "test.json: /objects/0/components/0/spawn: template Thief: templates/Thief.json: a link leads it "
         "outside the templates folder"},
    };
    for (const Case& c : cases) {
        // Makes each case open its file anew instead of getting something an earlier case loaded.
        engine.assets().clearCache();
        // An empty error stands for a scene that must load, so a single table covers both
        // outcomes.
        EXPECT_EQ(load(c.scene), c.error.empty()) << c.scene;
        EXPECT_EQ(engine.sceneLoadError(), c.error) << c.scene;
    }
    // A scene of the build list is held to its folder the same way.
    fs::create_directories(dir / "scenes");
    write(dir / "scenes" / "build.json", R"({"scenes": ["Menu"]})");
    write(outside / "Menu.json", R"({"objects": []})");
    fs::create_symlink(outside / "Menu.json", dir / "scenes" / "Menu.json");
    std::string error;
    // The list itself is accepted, since it only names scenes. The link is found when the scene is
    // opened, which is the load that fails below.
    engine.setBuildList(loadBuildList(engine, dir.string(), &error));
    EXPECT_FALSE(engine.loadSceneNow(0));
    EXPECT_EQ(engine.sceneLoadError(), "scenes/Menu.json: a link leads it outside the scenes folder");
    // TearDown removes only the test folder, and this one lies next to it.
    fs::remove_all(outside);
}

// Walks one list through its uses: loading by index at once, loading by name in a frame, and
// asking for a scene that has no file.
TEST_F(SceneFile, BuildListNamesSceneFilesInOrder) {
    write(dir / "scenes" / "build.json", R"({"scenes": ["Menu", "Play", "Later"]})");
    write(dir / "scenes" / "Menu.json", R"({"objects": [{"name": "MenuRoot"}]})");
    write(dir / "scenes" / "Play.json",
          R"({"objects": [{"name": "PlayRoot", "components": [{"type": "FixtureProbe", "speed": 1}]}]})");
    std::string error;
    const std::size_t mark = Log::written();
    std::vector<SceneSource> list = loadBuildList(engine, dir.string(), &error);
    // A listed scene without a file does not spoil the list. It is noted in the log and keeps its
    // place, so the indexes of the others do not move.
    ASSERT_EQ(list.size(), 3u) << error;
    EXPECT_EQ(list[0].name, "Menu");
    EXPECT_EQ(list[2].name, "Later");
    const auto lines = Log::since(mark);
    ASSERT_EQ(lines.size(), 1u);
    // Scenes are counted from 0 here as well, so the third name is scene 2.
    EXPECT_EQ(lines[0].text, "build list: scene 2 has no file scenes/Later.json yet");

    engine.setBuildList(list);
    ASSERT_TRUE(engine.loadSceneNow(0));
    EXPECT_TRUE(engine.find("/MenuRoot"));
    // loadScene only asks for the change, and the frame below makes it. loadSceneNow has already
    // replaced the scene when it returns.
    ASSERT_TRUE(engine.loadScene("Play"));
    engine.frame(1.0 / 60);
    EXPECT_EQ(engine.activeSceneIndex(), 1);
    EXPECT_TRUE(engine.find("/PlayRoot"));
    EXPECT_FALSE(engine.find("/MenuRoot"));
    // Index 2 is in the list, so the failure is about the file that is not there and not about the
    // number.
    EXPECT_FALSE(engine.loadSceneNow(2));
    EXPECT_EQ(engine.sceneLoadError(), "scenes/Later.json: no such scene file");
    // A failed load leaves the running scene in place, just as bad text does.
    EXPECT_TRUE(engine.find("/PlayRoot"));
}

TEST_F(SceneFile, BadBuildListsAreRefused) {
    // In the cut-off case the text is 12 characters long, so the end of the file is reported at
    // column 13, one past the last.
    const std::pair<const char*, const char*> cases[] = {
        {"", "scenes/build.json: empty file"},
        {"{\"scenes\": [", "scenes/build.json: line 1, column 13: unexpected end of file"},
        {R"({"scenes": []})", "scenes/build.json: /scenes: expected a non-empty list of scene names"},
        {R"({"scenes": ["A", 2]})", "scenes/build.json: /scenes/1: expected string, got number"},
        {R"({"scenes": ["A", "A"]})", "scenes/build.json: /scenes/1: scene \"A\" is listed twice"},
        {R"({"scenes": ["../../x"]})",
         "scenes/build.json: /scenes/0: \"../../x\" is not a scene name (letters, digits, spaces, _ - . ( "
         "))"},
        {R"({"scenes": ["A"], "extra": 1})",
         "scenes/build.json: /extra: unknown key (the build list has \"scenes\")"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        // Each case overwrites the same file, so the folder holds just the one being tried.
        write(dir / "scenes" / "build.json", text);
        std::string error;
        // An empty result can stand for failure because a list with no scenes is itself refused.
        EXPECT_TRUE(loadBuildList(engine, dir.string(), &error).empty());
        EXPECT_EQ(error, message);
    }
    // With the file gone, the message must also say which folder was searched, as the path before
    // it is relative.
    fs::remove(dir / "scenes" / "build.json");
    std::string error;
    EXPECT_TRUE(loadBuildList(engine, dir.string(), &error).empty());
    EXPECT_EQ(error, "scenes/build.json: no such file (in " + dir.string() + ")");
}

// A scene opened by its path needs no build list. Its name is the file's name without folder or
// extension.
TEST_F(SceneFile, SceneFromAFilePathIsNamedAfterTheFile) {
    write(dir / "try" / "Arena.json", R"({"objects": [{"name": "Floor"}]})");
    ASSERT_TRUE(engine.loadSceneNow(sceneFromFile((dir / "try" / "Arena.json").string())));
    EXPECT_EQ(engine.activeSceneName(), "Arena");
    EXPECT_TRUE(engine.find("/Floor"));
    const std::string missing = (dir / "try" / "Nope.json").string();
    // Making the source for a missing file does not fail by itself; the load does. The message
    // gives the path just as it was passed in, not one relative to a scenes folder.
    EXPECT_FALSE(engine.loadSceneNow(sceneFromFile(missing)));
    EXPECT_EQ(engine.sceneLoadError(), missing + ": no such scene file");
}

}  // namespace
