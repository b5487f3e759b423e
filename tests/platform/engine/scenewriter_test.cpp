// The scene writer: live objects out as a scene file that the loader reads back to the same objects,
// what it cannot say told as notes, and where it will and will not write.
#include "platform/engine/SceneWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "FixtureTypes.h"
#include "ScenePicture.h"
#include "platform/engine/Binding.h"
#include "platform/engine/FieldEdit.h"
#include "platform/engine/SceneFile.h"

using namespace cb;
namespace fs = std::filesystem;

namespace {

// Kinds FixtureProbe leaves out: a map, a list and a fixed array of records the component starts
// with, a record written as a list, a field of a base class.
struct Stamp {
    float time = 0;
    float value = 0;
    static void describe(Type<Stamp>& t) {
        // The order of the field calls is the order of the list: [0.5, 2] in the fixture below is
        // time 0.5, value 2. Swapping the calls would change what such lists mean.
        t.field("time", &Stamp::time).field("value", &Stamp::value).asList();
    }
};
struct Squad : Component {
    // A file adds to these starting entries and cannot take one out. The fixture's {"run": 3,
    // "crawl": 0.5} should leave walk at 1, run at 3 and crawl at 0.5, and a test below erases
    // walk to see the note that brings.
    std::map<std::string, float> weights{{"walk", 1}, {"run", 2}};
    // Not empty to start with, so a list in a file meets an element that is already there; the
    // fixture gives two members against this one.
    std::vector<FixturePart> members{FixturePart{5, "lead", {}}};
    std::array<FixturePart, 2> pair;
    std::vector<Stamp> stamps;
    static void describe(Type<Squad>& t) {
        t.field("weights", &Squad::weights)
            .field("members", &Squad::members)
            .field("pair", &Squad::pair)
            .field("stamps", &Squad::stamps);
    }
};
struct Veteran : Squad {
    std::int32_t rank = 1;
    // base<Squad>() brings in the fields described by Squad, so a file can set weights, members,
    // pair and stamps on a Veteran beside its own rank.
    static void describe(Type<Veteran>& t) { t.base<Squad>().field("rank", &Veteran::rank); }
};
// Takes its turns in another order than its file gives them, and says how to give them back.
struct Rota : Component {
    std::vector<std::string> turns;
    // Naming asAuthored here is what lets the writer undo onCreate; without it the file would hold
    // the turns in the order they have in play.
    static void describe(Type<Rota>& t) { t.field("turns", &Rota::turns).authored(&Rota::asAuthored); }
    void onCreate() override {
        // Moves the first turn to the end: a, b, c becomes b, c, a. The empty check is needed
        // because begin() + 1 is past the end of an empty vector.
        if (!turns.empty()) std::rotate(turns.begin(), turns.begin() + 1, turns.end());
    }
    // The inverse of onCreate, one step the other way through reverse iterators: b, c, a becomes
    // a, b, c again. The two must be changed together, or a saved scene comes back with its turns
    // shifted.
    void asAuthored() {
        if (!turns.empty()) std::rotate(turns.rbegin(), turns.rbegin() + 1, turns.rend());
    }
};
// Made in code only: no file can build it.
struct CodeOnly : Component {
    // Taking an argument leaves the type without a default constructor, and SetUp does not
    // register it, so the loader has no way to build one.
    explicit CodeOnly(int) {}
};

void write(const fs::path& file, const std::string& text) {
    // Makes the folders on the way, so a test may name a nested path at once. The stream is a
    // temporary, closed at the end of its statement, so the text is in the file when this returns.
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SceneWriter : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        registerEngineTypes();
        registerFixtureProbe();
        registry().add<Stamp>("Stamp");
        registry().add<Squad>("Squad");
        registry().add<Veteran>("Veteran");
        registry().add<Rota>("Rota");
        // Makes a new FixtureSound whatever path is asked for, so asset:sounds/click.wav in the
        // fixture loads although no such file is put in the folder.
        Assets::addLoader(typeid(FixtureSound),
                          [](Assets&, const std::string&, std::string*) -> std::shared_ptr<Asset> {
                              return std::make_shared<FixtureSound>();
                          });
        // The process id and the test's name keep tests that run at the same time in separate
        // processes out of one another's folder; a folder left by an earlier run with the same id
        // is removed first.
        dir = fs::temp_directory_path() / ("cb_scenewriter_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        write(dir / "templates" / "Crate.json",
              R"({"name": "Crate", "components": [{"type": "FixtureProbe"}]})");
        // Both engines look in the same folders, so a template or asset path written by one means
        // the same in the other.
        for (Engine* e : {&first, &second}) {
            setTemplateFolder(*e, (dir / "templates").string());
            e->assets().setRoot(dir.string());
        }
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes `from`'s scene, loads the text into `into`, and checks that both hold the same objects and
    // that the second writes the same text again.
    void roundTrip(Engine& from, Engine& into) {
        const SceneText out = writeScene(from);
        EXPECT_TRUE(out.notes.empty()) << out.notes.front();
        // Stops this helper if the written text does not load, as the comparisons below need a
        // scene in the second engine.
        ASSERT_TRUE(into.loadSceneNow(sceneFromText("Written", out.text, "written.json")))
            << into.sceneLoadError() << "\n"
            << out.text;
        EXPECT_EQ(cbtest::scenePicture(into), cbtest::scenePicture(from)) << out.text;
        // Rotations are compared as a gap below 1e-6 and not for equality, since turning angles
        // into a rotation and back can cost the last digits of a float.
        EXPECT_LT(cbtest::rotationGap(from, into), 1e-6f);
        EXPECT_EQ(writeScene(into).text, out.text) << "writing what was read gives the same text";
    }

    fs::path dir;
    // A test builds its scene in the first and reads it into the second, so what is found in the
    // second came through the text.
    Engine first, second;
};

// A refers to #b, and Hidden to #c, before those objects appear, so references can be settled only
// once the objects exist; A's friends hold a later object, A itself and a null. Layers are given
// by name and by number, tint as a list and as a hex text. Across the four probes arg holds a
// component reference, 2.0, a text that starts with # without being a reference, and 4, so the
// kind of value has to survive as well as the value.
const char* kEveryKind = R"({"objects": [
  {"name": "A", "id": "a", "tag": "Player", "layer": "UI", "position": [1, 2.5, -3], "rotation": [10, 30, 0],
   "scale": [2, 2, 2], "components": [{"type": "FixtureProbe",
    "flag": true, "count": -7, "speed": 0.1, "precise": 0.1, "label": "tab\tquote\" slash\\ é",
    "offset": [1, 2, 3], "tint": [0.5, 0.25, 1, 0.75], "mask": ["UI", 0], "key": "Escape", "mode": "Done",
    "target": "#b", "peer": "#b/FixtureProbe", "spawn": "template:Crate", "sound": "asset:sounds/click.wav",
    "mesh": "asset:meshes/box.obj", "counts": [1, 2, 3], "slots": {"1": 4.5},
    "part": {"hp": 3, "label": "arm", "owner": "#a"}, "parts": [{"hp": 1}, {"hp": 2, "owner": "#b"}],
    "paths": [[[0, 0, 1]], []], "friends": ["#b", "#a", null], "arg": "#b/FixtureProbe"}],
   "children": [
     {"name": "Hidden", "active": false, "layer": 3, "components": [
       {"type": "FixtureProbe", "enabled": false, "arg": 2.0, "target": "#c"}]},
     {"name": "Squad", "id": "c", "rotation": [0, 270, 45], "components": [
       {"type": "Veteran", "rank": 4, "weights": {"run": 3, "crawl": 0.5},
        "members": [{"label": "second"}, {"hp": 9}], "pair": [{"hp": 1}, {"label": "right"}],
        "stamps": [[0, 1], [0.5, 2]]}]}]},
  {"name": "B", "id": "b", "components": [
    {"type": "FixtureProbe", "arg": "##not a reference", "tint": "#ff000080"},
    {"type": "FixtureProbe", "arg": 4, "mode": "Failed"}]}
]})";

TEST_F(SceneWriter, AFileOfEveryKindOfFieldReadsBackToTheSameObjects) {
    ASSERT_TRUE(first.loadSceneNow(sceneFromText("Fixture", kEveryKind, "fixture.json")))
        << first.sceneLoadError();
    roundTrip(first, second);
}

TEST_F(SceneWriter, WhatChangedWhilePlayingIsWhatIsWritten) {
    ASSERT_TRUE(first.loadSceneNow(sceneFromText("Fixture", kEveryKind, "fixture.json")))
        << first.sceneLoadError();
    first.runFrames(3);
    Object* a = first.find("/A");
    Object* b = first.find("/B");
    auto* probe = a->getComponent<FixtureProbe>();
    probe->count = 12;
    // The file gave two parts and the counts 1, 2, 3. One part and an empty list must come back,
    // not the lists the scene was loaded with.
    probe->parts.pop_back();
    probe->counts.clear();
    probe->Spawn();  // a copy of the Crate template, at the root
    b->setActive(false);
    b->getComponents<FixtureProbe>()[1]->setEnabled(false);
    Object* made = first.createObject("Made in play", a);
    made->setLocalEulerAngles({0, 45, 0});
    made->addComponent<FixtureProbe>()->target = b;
    // Hidden still points at Squad through its target, so that reference has to hold after Squad
    // has moved from A to the root.
    first.findIncludingInactive("/A/Squad")->setParent(nullptr, false);
    roundTrip(first, second);
    EXPECT_TRUE(second.find("/Crate(Clone)")) << "objects made in play are part of the scene";
    EXPECT_TRUE(second.find("/Squad"));
    // B was made inactive above, so it is looked up with findIncludingInactive. Comparing pointers
    // shows that the reference leads to the second engine's own B.
    EXPECT_EQ(second.find("/A/Made in play")->getComponent<FixtureProbe>()->target.get(),
              second.findIncludingInactive("/B"));
}

// A component that reorders its file's list when it is created is written with the list as the file
// had it, so loading the written file reorders it once, not twice; the live component is left alone.
TEST_F(SceneWriter, AComponentThatRearrangesItsFileAtCreationIsWrittenAsAuthored) {
    ASSERT_TRUE(first.loadSceneNow(sceneFromText(
        "Rota",
        R"({"objects": [{"name": "Desk", "components": [{"type": "Rota", "turns": ["a", "b", "c"]}]}]})",
        "rota.json")))
        << first.sceneLoadError();
    // A reference and not a copy, so the check after writing looks at the component itself.
    const Rota& live = *first.find("/Desk")->getComponent<Rota>();
    ASSERT_EQ(live.turns, (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_NE(writeScene(first).text.find(R"("turns": ["a", "b", "c"])"), std::string::npos);
    EXPECT_EQ(live.turns, (std::vector<std::string>{"b", "c", "a"})) << "written from a copy";
    roundTrip(first, second);
    // Had the play order been written, creation would have rotated it again and left c, a, b here.
    EXPECT_EQ(second.find("/Desk")->getComponent<Rota>()->turns, (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(SceneWriter, LeavesOutWhatAFileNeedNotSayAndGivesIdsOnlyToWhatIsReferredTo) {
    ASSERT_TRUE(first.loadSceneNow(sceneFromText("Small", R"({"objects": [
      {"name": "Plain", "components": [{"type": "FixtureProbe"}]},
      {"name": "Twin", "id": "t1"}, {"name": "Twin", "id": "t2"},
      {"name": "Pointer", "components": [{"type": "FixtureProbe", "friends": ["#t1", "#t2"]}]}
    ]})",
                                                 "small.json")))
        << first.sceneLoadError();
    const SceneText out = writeScene(first);
    EXPECT_TRUE(out.notes.empty());
    // Ids are made from names: the first Twin gets Twin, the next Twin_2, and t1 and t2 are gone.
    // Plain and Pointer get none because nothing refers to them. The whole text is compared, so a
    // change of indentation or line breaks must be made here too.
    EXPECT_EQ(out.text, R"({
  "objects": [
    {
      "name": "Plain",
      "components": [
        {
          "type": "FixtureProbe"
        }
      ]
    },
    {
      "name": "Twin",
      "id": "Twin"
    },
    {
      "name": "Twin",
      "id": "Twin_2"
    },
    {
      "name": "Pointer",
      "components": [
        {
          "type": "FixtureProbe",
          "friends": ["#Twin", "#Twin_2"]
        }
      ]
    }
  ]
}
)");
}

TEST_F(SceneWriter, WhatAFileCannotSayIsNotedAndTheFileStillLoads) {
    // The make function builds a scene in an empty engine; note is the full text of the single
    // note expected from writing it.
    struct Case {
        const char* name;
        std::function<void(Engine&)> make;
        const char* note;
    };
    const Case cases[] = {
        {"a component only code can make",
         [](Engine& e) {
             Object* o = e.createObject("Holder");
             o->addComponent<CodeOnly>(1);
             o->addComponent<FixtureProbe>();
         },
         "/Holder (anonymous namespace)::CodeOnly: (anonymous namespace)::CodeOnly cannot be made from a "
         "scene "
         "file; left out"},
        {"a reference to an object kept across loads",
         [](Engine& e) {
             Object* kept = e.createObject("Kept");
             e.keepAcrossLoads(kept);
             e.createObject("Holder")->addComponent<FixtureProbe>()->target = kept;
         },
         "/Holder FixtureProbe.target: refers to /Kept, which is not in the scene; written as none"},
        {"an asset made in code",
         [](Engine& e) {
             auto* p = e.createObject("Holder")->addComponent<FixtureProbe>();
             // Setting the pointer directly bypasses the asset loader, so there is no path the
             // writer could give.
             p->sound.ptr = std::make_shared<FixtureSound>();
         },
         "/Holder FixtureProbe.sound: an asset made in code has no path to write; written as none"},
        {"the second component of a type",
         [](Engine& e) {
             Object* o = e.createObject("Pair");
             o->addComponent<FixtureProbe>();
             // A file names a component by object and type, as in #b/FixtureProbe, so a second one
             // of the same type cannot be told from the first.
             auto* second = o->addComponent<FixtureProbe>();
             e.createObject("Holder")->addComponent<FixtureProbe>()->peer = second;
         },
         "/Holder FixtureProbe.peer: refers to a FixtureProbe of /Pair after the first, which a file cannot "
         "name; written as the first"},
        {"a number that is not finite",
         [](Engine& e) { e.createObject("Holder")->addComponent<FixtureProbe>()->speed = std::nanf(""); },
         "/Holder FixtureProbe.speed: not a finite number; written as 0"},
        {"an enum value without a name",
         [](Engine& e) { e.createObject("Holder")->addComponent<FixtureProbe>()->mode = FixtureMode{3}; },
         "/Holder FixtureProbe.mode: 3 is not a value of FixtureMode; written as Idle"},
        {"a map entry the component starts with, taken out",
         [](Engine& e) { e.createObject("Holder")->addComponent<Squad>()->weights.erase("walk"); },
         "/Holder Squad.weights: entries the component starts with were taken out, which a file cannot say"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        engine.assets().setRoot(dir.string());
        c.make(engine);
        const SceneText out = writeScene(engine);
        EXPECT_EQ(out.notes, std::vector<std::string>{c.note});
        Engine reader;
        // Dropping or replacing a value must still leave a file that loads, here in an engine that
        // has been given no asset folder.
        EXPECT_TRUE(reader.loadSceneNow(sceneFromText("Noted", out.text, "noted.json")))
            << reader.sceneLoadError() << "\n"
            << out.text;
    }
}

TEST_F(SceneWriter, ShippedFilesAreNotWrittenOverUnlessSaidAndEditedCopiesGoBesideThem) {
    const fs::path shipped = dir / "scenes" / "Shipped.json";
    write(shipped, R"({"objects": []})");
    // A second path to the same file, which comparing the path texts would not reveal.
    fs::create_symlink(dir / "scenes", dir / "elsewhere");
    first.createObject("Edited");
    const std::string edited = editedScenePath(first, "Shipped");
    EXPECT_EQ(fs::path(edited), dir / "scenes" / "Shipped.edited.json");
    struct Case {
        std::string file;
        bool overwrite;
        bool written;
    };
    // The order matters. The first three name the shipped file plainly, through .. and through the
    // link. The edited path comes twice, once as a new file and once as one that exists. The
    // overwrite is last because it replaces the shipped text that the earlier cases must leave
    // alone.
    const Case cases[] = {
        {shipped.string(), false, false},
        {(dir / "scenes" / ".." / "scenes" / "Shipped.json").string(), false, false},
        {(dir / "elsewhere" / "Shipped.json").string(), false, false},
        {edited, false, true},
        {edited, false, true},  // an edited copy is written again
        {(dir / "scenes" / "New.json").string(), false, true},
        {(dir / "outside.json").string(), false, true},
        {shipped.string(), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + (c.overwrite ? " (may overwrite)" : ""));
        const std::string before = fs::exists(c.file) ? read(c.file) : "";
        std::string error;
        // Starts with an old entry, so the empty check below also shows that a successful write
        // clears the caller's list.
        std::vector<std::string> notes{"stale"};
        SceneFileOptions options;
        options.overwriteAssets = c.overwrite;
        EXPECT_EQ(writeSceneFile(first, c.file, options, &notes, &error), c.written) << error;
        if (c.written) {
            EXPECT_TRUE(notes.empty());
            EXPECT_EQ(read(c.file), writeScene(first).text);
        } else {
            EXPECT_NE(error.find("one of the game's own files"), std::string::npos) << error;
            EXPECT_EQ(read(c.file), before);
        }
    }
    std::string error;
    EXPECT_FALSE(writeSceneFile(first, (dir / "no" / "such" / "folder.json").string(), {}, nullptr, &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    // The writes, the refusals and the failure above must leave no file ending in .writing behind.
    // The iterator does not follow the link, so the scenes folder is visited once.
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        EXPECT_FALSE(entry.path().string().ends_with(".writing")) << entry.path();
}

}  // namespace
