// What the inspector shows of a component's fields and how it takes typed values back: through the
// scene files' converters, with objects named by path.
#include "platform/engine/FieldEdit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FixtureTypes.h"
#include "platform/engine/Binding.h"
#include "platform/engine/SceneFile.h"

using namespace cb;
namespace fs = std::filesystem;

namespace {

// Loads a scene with three kinds of object: A, whose probe has its own counts and parts and is the
// one edited; B, inactive below Hold, with a probe left at its defaults; and C, which has no
// probe, for the refusals.
class FieldEdit : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        registerEngineTypes();
        registerFixtureProbe();
        // Accepts a single path, so both a loaded sound and a refused one can be tested without
        // sound files.
        Assets::addLoader(typeid(FixtureSound),
                          [](Assets&, const std::string& path, std::string* error) -> std::shared_ptr<Asset> {
                              if (path != "sounds/click.wav") {
                                  *error = "no such sound";
                                  return nullptr;
                              }
                              return std::make_shared<FixtureSound>();
                          });
        dir = fs::temp_directory_path() / ("cb_fieldedit_" + std::to_string(::getpid()));
        fs::create_directories(dir / "templates");
        // Written before the scene loads, so that the template Crate can be found by name in the
        // folder set next.
        std::ofstream(dir / "templates" / "Crate.json") << R"({"name": "Crate"})";
        setTemplateFolder(engine, (dir / "templates").string());
        engine.assets().setRoot(dir.string());
        // The owner "#b" names B by its id although B comes later in the text, so references must
        // be resolved across the whole scene.
        ASSERT_TRUE(engine.loadSceneNow(sceneFromText("Edit", R"({"objects": [
          {"name": "A", "components": [{"type": "FixtureProbe", "counts": [4, 5],
            "parts": [{"hp": 2, "label": "arm", "owner": "#b"}]}]},
          {"name": "Hold", "children": [{"name": "B", "id": "b", "active": false,
            "components": [{"type": "FixtureProbe"}]}]},
          {"name": "C"}
        ]})",
                                                      "edit.json")))
            << engine.sceneLoadError();
        probe = engine.find("/A")->getComponent<FixtureProbe>();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Looks the field up again at each call, so the slot describes the probe as it is now. An
    // unknown name fails the test and gives an empty slot.
    FieldSlot slot(const std::string& name) {
        for (const FieldSlot& s : fieldsOf(*probe)) {
            if (s.label == name) return s;
        }
        ADD_FAILURE() << "no field " << name;
        return {};
    }

    fs::path dir;
    Engine engine;
    // Not owned: the component belongs to the engine's scene, which stays loaded for the whole
    // test.
    FixtureProbe* probe = nullptr;
};

TEST_F(FieldEdit, EveryRegisteredFieldIsListedWithWhatItHolds) {
    std::vector<std::string> names;
    for (const FieldSlot& s : fieldsOf(*probe)) names.push_back(s.label);
    std::vector<std::string> registered;
    for (const Field& f : probe->type().fields) registered.push_back(f.name);
    // Compares the order as well as the names, so the inspector shows fields as they were
    // registered.
    EXPECT_EQ(names, registered);

    // Slots hold the address of a value. Those of list items point into the list's own storage,
    // which resizing may move, so the ones taken here are not used after the resizes below.
    const std::vector<FieldSlot> counts = membersOf(slot("counts"));
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[1].label, "[1]");
    EXPECT_EQ(fieldText(*counts[1].type, counts[1].at), "5");
    const std::vector<FieldSlot> part = membersOf(membersOf(slot("parts"))[0]);
    ASSERT_EQ(part.size(), 3u);
    EXPECT_EQ(part[2].label, "owner");
    // The file named the owner by id, but it is shown by its path in the scene.
    EXPECT_EQ(fieldText(*part[2].type, part[2].at), "/Hold/B");
    EXPECT_EQ(fieldText(*slot("parts").type, slot("parts").at), "[{hp: 2, label: arm, owner: /Hold/B}]");
    // A fixed array opens into its items like a list does, while a plain number has no members.
    EXPECT_EQ(membersOf(slot("slots")).size(), 3u);
    EXPECT_TRUE(membersOf(slot("speed")).empty());

    // A list grows with items as a file's new items start, and shrinks from the end.
    ASSERT_TRUE(resizeList(slot("parts"), 3));
    EXPECT_EQ(probe->parts.size(), 3u);
    // A new item starts with hp 0, and the items that were there keep their values.
    EXPECT_EQ(probe->parts[2].hp, 0);
    EXPECT_EQ(probe->parts[0].label, "arm");
    ASSERT_TRUE(resizeList(slot("counts"), 1));
    EXPECT_EQ(probe->counts, std::vector<std::int32_t>{4});
    EXPECT_FALSE(resizeList(slot("slots"), 5)) << "a fixed array keeps its length";
}

TEST_F(FieldEdit, TypedValuesGoThroughTheSceneFilesConvertersAndObjectsByPath) {
    // The rows run in order on the same probe, and each starts from what the one before left:
    // after " 12 " is taken, the refused "1.5" must leave count at 12.
    struct Case {
        const char* field;
        const char* typed;
        const char* shown;  // the field afterwards; for a refusal, what the message says
        bool taken = true;
    };
    // Shown text can differ from what was typed. "#ff000080" becomes four numbers with alpha 128 /
    // 255 = 0.5019608, a color of three numbers gets alpha 1, and a mask lists layer names from
    // the lowest bit up. Text that is not JSON is taken as a string, which is why "yes" is refused
    // as one and hello gains quotes. The label keeps its outer spaces, while count drops them.
    const Case cases[] = {
        {"flag", "true", "true"},
        {"flag", "yes", "expected boolean, got string", false},
        {"count", " 12 ", "12"},
        {"count", "1.5", "expected integer, got 1.5", false},
        {"count", "3000000000", "3000000000 is out of range", false},
        {"speed", "2.5", "2.5"},
        {"speed", "[1]", "expected number, got array", false},
        {"speed", "1e39", "1e39 is out of range", false},
        {"precise", "0.1", "0.1"},
        {"label", "  spaced and \"quoted\" ", "  spaced and \"quoted\" "},
        {"offset", "[1, -2, 3.5]", "[1, -2, 3.5]"},
        {"offset", "[1, 2]", "expected [x, y, z], got array", false},
        {"tint", "#ff000080", "[1, 0, 0, 0.5019608]"},
        {"tint", "[0, 1, 0]", "[0, 1, 0, 1]"},
        {"mask", "[\"UI\", 0]", "[\"Default\", \"UI\"]"},
        {"mask", "[\"Nowhere\"]", "unknown layer \"Nowhere\"", false},
        {"key", "Escape", "Escape"},
        {"key", "\"Mouse0\"", "Mouse0"},
        {"key", "NoSuchKey", "unknown key name \"NoSuchKey\"", false},
        {"mode", "Done", "Done"},
        {"mode", "3", "3 is not a value of FixtureMode (Idle, Running, Done, Failed)", false},
        {"target", "/Hold/B", "/Hold/B"},
        {"target", "/Nowhere", "no object at /Nowhere", false},
        {"target", "none", "none"},
        {"peer", "/Hold/B", "/Hold/B"},
        {"peer", "/C", "/C has no FixtureProbe", false},
        {"friends", "[]", "a list of object reference changes through its members", false},
        {"spawn", "template:Crate", "template:Crate"},
        {"spawn", "template:Nope", "template Nope: no template named Nope", false},
        {"spawn", "none", "none"},
        {"sound", "asset:sounds/click.wav", "asset:sounds/click.wav"},
        {"sound", "sounds/click.wav", "asset:sounds/click.wav"},
        {"sound", "asset:sounds/other.wav", "asset sounds/other.wav: no such sound", false},
        {"sound", "../outside.wav", "must stay inside the asset folder", false},
        {"mesh", "asset:meshes/box.obj", "asset:meshes/box.obj"},
        {"arg", "4", "4"},
        {"arg", "2.0", "2.0"},
        {"arg", "\"#text\"", "name an object by its path", false},
        {"arg", "hello", "\"hello\""},
        {"arg", "/Hold/B", "/Hold/B"},
        {"arg", "/Hold/B (FixtureProbe)", "/Hold/B (FixtureProbe)"},
        {"arg", "/C (FixtureProbe)", "/C has no FixtureProbe", false},
        {"arg", "none", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.typed);
        const FieldSlot s = slot(c.field);
        // Kept as text, so one comparison works for fields of every type.
        const std::string before = fieldText(*s.type, s.at);
        std::string error;
        EXPECT_EQ(setFieldText(engine, *s.type, s.at, c.typed, &error), c.taken) << error;
        if (c.taken) {
            EXPECT_EQ(fieldText(*s.type, s.at), c.shown);
        } else {
            // For a refusal, shown only has to appear somewhere in the message.
            EXPECT_NE(error.find(c.shown), std::string::npos) << error;
            EXPECT_EQ(fieldText(*s.type, s.at), before) << "a refused value leaves the field as it was";
        }
    }
    // What the texts named is really there: the component, the loaded asset, the template.
    setFieldText(engine, *slot("peer").type, slot("peer").at, "/Hold/B", nullptr);
    // B is inactive, so it is looked up with the call that includes inactive objects. Comparing
    // pointers shows that peer holds B's component and not just its path.
    EXPECT_EQ(probe->peer.get(), engine.findIncludingInactive("/Hold/B")->getComponent<FixtureProbe>());
    setFieldText(engine, *slot("sound").type, slot("sound").at, "sounds/click.wav", nullptr);
    EXPECT_TRUE(probe->sound);
    setFieldText(engine, *slot("spawn").type, slot("spawn").at, "template:Crate", nullptr);
    ASSERT_TRUE(probe->spawn);
    // Uses the reference for real: the copy must turn up at the top of the scene under the
    // template's object name with "(Clone)" added.
    probe->Spawn();
    EXPECT_TRUE(engine.find("/Crate(Clone)"));
}

TEST_F(FieldEdit, SameValueComparesWhatTheFieldsHold) {
    FixtureProbe* other = engine.findIncludingInactive("/Hold/B")->getComponent<FixtureProbe>();
    for (const FieldSlot& s : fieldsOf(*other)) {
        // Both probes have the same type, so fields are paired by label.
        FieldSlot mine = slot(s.label);
        // The scene sets only these two on A and nothing on B, so all other fields must compare
        // equal.
        const bool differs = s.label == "counts" || s.label == "parts";
        EXPECT_EQ(sameValue(*s.type, s.at, mine.at), !differs) << s.label;
    }
    // Copies the records with their owner references, so the lists are equal until one owner is
    // cleared below.
    other->parts = probe->parts;
    EXPECT_TRUE(sameValue(*slot("parts").type, slot("parts").at, &other->parts));
    other->parts[0].owner = nullptr;
    EXPECT_FALSE(sameValue(*slot("parts").type, slot("parts").at, &other->parts))
        << "a reference inside a record";
}

}  // namespace
