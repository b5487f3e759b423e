// Asset files read through field tables: every kind of field, the refusals with their JSON paths, and
// the table features asset files brought (maps, records written as lists, required fields, read hooks)
// in scene files too.
#include "platform/engine/AssetFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <map>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneFile.h"

using namespace cb;

namespace {

enum class Shade { Dark, Light };

// Carries no data: the tests only look at whether the loader gave an object and which path the
// reference holds.
struct Tone : Asset {};

struct Point2 {
    float x = 0, y = 0;
    // asList makes the record a plain list in files, [x, y] instead of named keys. The order of
    // the field calls is therefore the file format: swapping them would swap the two numbers. A
    // list of another length, such as [2], is refused.
    static void describe(Type<Point2>& t) { t.asList().field("x", &Point2::x).field("y", &Point2::y); }
};

struct Part {
    std::string name;
    std::int32_t hp = 1;
    // A part without a name is refused with "missing", while one without hp keeps the 1 from the
    // member's initializer.
    static void describe(Type<Part>& t) { t.required("name", &Part::name).field("hp", &Part::hp); }
    // Runs once the fields hold the file's values, so it can judge what was read. The name given
    // to fail is added to the record's own path: hp 0 in the second part is reported as
    // "/parts/1/hp: must be above 0".
    void onRead(RecordRead& r) {
        if (hp <= 0) r.fail("hp", "must be above 0");
    }
};

struct Kit {
    bool on = false;
    std::int32_t count = 0;
    float speed = 0;
    std::string label;
    Vec3 offset;
    Color tint;
    Shade shade = Shade::Dark;
    Key key = Key::None;
    LayerMask mask;
    std::vector<Part> parts;
    // Defaults other than zero show which entries a file left alone: {"1": 4} must give 9, 4, 9.
    std::array<float, 3> slots{9, 9, 9};
    // Starts with one entry, so a test can tell merging into the map from replacing it.
    std::map<std::string, float, std::less<>> weights{{"base", 1}};
    std::vector<Point2> points;
    AssetRef<Tone> tone;
    Value extra;
    // Kept out of the field table on purpose of the test: it is set by onRead, is no key a file
    // may give and is never written.
    bool labelGiven = false;
    // The unknown-key message lists the fields in the order of these calls, so adding, renaming or
    // moving one changes the text expected in the damaged-file test.
    static void describe(Type<Kit>& t) {
        t.field("on", &Kit::on)
            .field("count", &Kit::count)
            .field("speed", &Kit::speed)
            .field("label", &Kit::label)
            .field("offset", &Kit::offset)
            .field("tint", &Kit::tint)
            .field("shade", &Kit::shade)
            .field("key", &Kit::key)
            .field("mask", &Kit::mask)
            .field("parts", &Kit::parts)
            .field("slots", &Kit::slots)
            .field("weights", &Kit::weights)
            .field("points", &Kit::points)
            .field("tone", &Kit::tone)
            .field("extra", &Kit::extra);
    }
    // Asks about the key and not the value, as an empty label in the file and no label at all
    // would leave the same string.
    void onRead(RecordRead& r) { labelGiven = r.given("label"); }
};

// The same table features on a component, for scene files.
struct Rig : Component {
    std::map<std::string, float, std::less<>> weights{{"base", 1}};
    Point2 at;
    std::vector<Part> parts;
    static void describe(Type<Rig>& t) {
        t.field("weights", &Rig::weights).field("at", &Rig::at).field("parts", &Rig::parts);
    }
};

class AssetFiles : public ::testing::Test {
  protected:
    // Runs before each test, so the same types, enum and loader are registered again for every one
    // of them.
    void SetUp() override {
        Log::setEcho(false);
        Registry& r = registry();
        // Files name the enumerators by these texts, and the refusal of an unknown one lists them
        // in this order.
        r.addEnum<Shade>("Shade", {{"Dark", 0}, {"Light", 1}});
        r.add<Point2>("Point2");
        r.add<Part>("Part");
        r.add<Kit>("Kit");
        r.add<Rig>("Rig");
        // Stands in for real loading without touching the disk: one path gives an asset, every
        // other path gives null and an error. That error comes out behind the field's path, as in
        // "/tone: not a WAV file".
        Assets::addLoader(typeid(Tone),
                          [](Assets&, const std::string& path, std::string* error) -> std::shared_ptr<Asset> {
                              if (path == "sounds/hum.wav") return std::make_shared<Tone>();
                              *error = "not a WAV file";
                              return nullptr;
                          });
    }
    Assets assets;
};

TEST_F(AssetFiles, ReadEveryKindOfFieldThroughTheTable) {
    std::string error;
    // Covers the less obvious spellings too: a color as hex text, a mask mixing a layer name with
    // a layer number, a fixed array given as an object of index to value, and points as bare
    // lists.
    auto kit = readAssetFile<Kit>(R"({"on": true, "count": -3, "speed": 2.5, "label": "crate",
      "offset": [1, 2, 3], "tint": "#ff000080", "shade": "Light", "key": "Space", "mask": ["UI", 0],
      "parts": [{"name": "lid", "hp": 2}, {"name": "box"}], "slots": {"1": 4}, "weights": {"heavy": 3},
      "points": [[0, 1], [2.5, -1]], "tone": "sounds/hum.wav", "extra": 7})",
                                  &error, &assets);
    ASSERT_TRUE(kit) << error;
    EXPECT_TRUE(kit->on);
    EXPECT_EQ(kit->count, -3);
    EXPECT_FLOAT_EQ(kit->speed, 2.5f);
    EXPECT_EQ(kit->label, "crate");
    EXPECT_EQ(kit->offset, (Vec3{1, 2, 3}));
    // The last two hex digits are the alpha: 0x80 is 128 out of 255.
    EXPECT_NEAR(kit->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(kit->shade, Shade::Light);
    EXPECT_EQ(kit->key, Key::Space);
    // "UI" is layer 5 and the plain 0 is layer 0, so the bits are 32 + 1 = 33.
    EXPECT_EQ(kit->mask.bits, (1u << 5) | 1u);
    ASSERT_EQ(kit->parts.size(), 2u);
    EXPECT_EQ(kit->parts[1].name, "box");
    EXPECT_EQ(kit->parts[1].hp, 1) << "a field the file leaves out keeps its default";
    EXPECT_EQ(kit->slots, (std::array<float, 3>{9, 4, 9}));
    EXPECT_EQ(kit->weights, (std::map<std::string, float, std::less<>>{{"base", 1}, {"heavy", 3}}))
        << "entries the file does not name stay";
    ASSERT_EQ(kit->points.size(), 2u);
    EXPECT_FLOAT_EQ(kit->points[1].x, 2.5f);
    EXPECT_FLOAT_EQ(kit->points[1].y, -1);
    EXPECT_TRUE(kit->tone);
    EXPECT_EQ(kit->tone.path, "sounds/hum.wav");
    // 7 has no decimal point, so the untyped field takes it as an integer; the writing test below
    // checks the other case, 2.0.
    EXPECT_EQ(kit->extra.kind, Value::Kind::Int);
    EXPECT_TRUE(kit->labelGiven);
    // An empty object is a valid Kit, since none of its own fields is required.
    auto bare = readAssetFile<Kit>("{}", &error, &assets);
    ASSERT_TRUE(bare) << error;
    EXPECT_FALSE(bare->labelGiven) << "the read hook sees which keys the file gave";
}

// Faults in the JSON text give a line and column: {"on": true is 11 characters long, so the
// missing end is at column 12. Faults in a value give the keys and zero-based indexes that lead to
// it, so /parts/1 is the second part.
TEST_F(AssetFiles, ADamagedFileIsRefusedWithItsPathAndFault) {
    // The range cases sit just past what the field's type can hold: 3e10 is above the 32-bit limit
    // of 2147483647, and 3.5e38 is above the largest float, about 3.4028e38. The same check has to
    // reach numbers inside vectors and maps.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"on": true)", "not a JSON object: line 1, column 12: unexpected end of file"},
        {"  ", "not a JSON object: empty file"},
        {R"({"on": true, "on": false})", "not a JSON object: line 1, column 14: duplicate key \"on\""},
        {"[]", "expected an object, got array"},
        {R"({"colour": 1})",
         "/colour: unknown key \"colour\" (Kit has on, count, speed, label, offset, tint, shade, key, mask, "
         "parts, slots, weights, points, tone, extra)"},
        {R"({"count": "3"})", "/count: expected integer, got string"},
        {R"({"count": 3e10})", "/count: 3e10 is out of range"},
        {R"({"speed": 1e39})", "/speed: 1e39 is out of range"},  // beyond a float: no infinity inside
        {R"({"offset": [0, -4e38, 0]})", "/offset/1: -4e38 is out of range"},
        {R"({"weights": {"base": 3.5e38}})", "/weights/base: 3.5e38 is out of range"},
        {R"({"shade": "Dim"})", "/shade: \"Dim\" is not a value of Shade (Dark, Light)"},
        {R"({"parts": [{"name": "lid"}, {"hp": 2}]})", "/parts/1/name: missing"},
        {R"({"parts": [{"name": "lid"}, {"name": "box", "hp": 0}]})", "/parts/1/hp: must be above 0"},
        {R"({"parts": {"name": "lid"}})", "/parts: expected list of Part, got object"},
        {R"({"slots": {"3": 1}})", "/slots/3: index 3 out of range (array of 3 float)"},
        {R"({"weights": {"heavy": "very"}})", "/weights/heavy: expected number, got string"},
        {R"({"weights": [1]})", "/weights: expected map of float (an object of name: value), got array"},
        {R"({"points": [[0, 1], [2]]})", "/points/1: expected [x, y], got array"},
        {R"({"points": [[0, true]]})", "/points/0/1: expected number, got boolean"},
        {R"({"tone": "../hum.wav"})", "/tone: the path must stay inside the asset folder"},
        {R"({"tone": "sounds/buzz.wav"})", "/tone: not a WAV file"},
        {R"({"extra": "#door"})", "/extra: an asset file has no objects to refer to"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(readAssetFile<Kit>(c.text, &error, &assets)) << c.text;
        // The whole message is compared, not a part of it, so any change of wording shows up here.
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST_F(AssetFiles, SceneFilesTakeMapsListFormRecordsAndRequiredFields) {
    Engine engine;
    // The part has hp 0, which its read hook refuses, and yet the load must succeed; the refusal
    // is looked for in the log further down.
    ASSERT_TRUE(engine.loadSceneNow(sceneFromText("T", R"({"objects": [{"name": "R", "components": [
      {"type": "Rig", "weights": {"heavy": 3}, "at": [1, 2], "parts": [{"name": "arm", "hp": 0}]}]}]})",
                                                  "rig.json")))
        << engine.sceneLoadError();
    const Rig* rig = engine.find("/R")->getComponent<Rig>();
    EXPECT_EQ(rig->weights, (std::map<std::string, float, std::less<>>{{"base", 1}, {"heavy", 3}}));
    EXPECT_FLOAT_EQ(rig->at.y, 2);
    // A scene cannot refuse what only shows once built: the read hook's refusal goes to the log.
    bool logged = false;
    // Searches all the lines kept, so it does not matter what else was logged before or after.
    for (const LogLine& l : Log::lines())
        logged = logged || l.text == "rig.json: /objects/0/components/0/parts/0/hp: must be above 0";
    EXPECT_TRUE(logged);

    // These faults show in the text before any component is built, so here the whole load is
    // refused, unlike the hp of 0 above.
    struct Case {
        const char* fields;
        const char* error;
    } cases[] = {
        {R"("parts": [{"hp": 2}])", "rig.json: /objects/0/components/0/parts/0/name: missing"},
        {R"("at": [1, 2, 3])", "rig.json: /objects/0/components/0/at: expected [x, y], got array"},
        {R"("weights": {"heavy": null})",
         "rig.json: /objects/0/components/0/weights/heavy: expected number, got null"},
    };
    for (const Case& c : cases) {
        // The fragment lands inside the Rig component; the closing text then ends the component,
        // its list, the object, the object list and the file.
        const std::string text =
            std::string(R"({"objects": [{"components": [{"type": "Rig", )") + c.fields + "}]}]}";
        EXPECT_FALSE(engine.loadSceneNow(sceneFromText("T", text, "rig.json"))) << c.fields;
        EXPECT_EQ(engine.sceneLoadError(), c.error);
    }
}

// Settings and replays are written through the same tables they are read with: what is written reads
// back to the same values, floats to the bit, and writing that again gives the same text.
TEST_F(AssetFiles, WrittenFilesReadBackToTheSameValues) {
    Kit kit;
    kit.on = true;
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest value cannot
    // be spelled as one negated literal.
    kit.count = -2147483647 - 1;
    // 0.1 has no exact binary form, so the text needs enough digits to lead back to the same
    // float.
    kit.speed = 0.1f;
    // Quotes, a line break, a tab and a control character all need escaping in JSON. The space
    // after \x01 matters in C++ as well: the "a" of "and" would otherwise be read as another hex
    // digit.
    kit.label = "a \"quoted\"\nline\twith\x01 and \u00e9";
    // The ends of the normal float range: the largest finite value must not be taken for one out
    // of range, and the small ones must not turn into 0.
    kit.offset = {FLT_MAX, -FLT_MIN, 1e-30f};
    kit.tint = {0.2f, 0.4f, 0.6f, 0.8f};
    kit.shade = Shade::Light;
    kit.key = Key::JoystickButton7;
    // Sets the highest and the lowest bit, so a mask that went through a signed number or lost a
    // layer would show.
    kit.mask.bits = 0x80000001u;
    kit.parts = {{"lid", 2}, {"box", 1}};
    kit.slots = {1.5f, 0, -3};
    // 16777217 is 2^24 + 1, which a float cannot hold: the literal already becomes 16777216, and
    // that is the value compared after reading.
    kit.weights = {{"base", 1}, {"heavy", 16777217.0f}};
    kit.points = {{0.3f, -0.7f}};
    // Only the path is set and no asset is loaded, so writing has to work from the path alone.
    kit.tone.path = "sounds/hum.wav";
    kit.extra = Value::of(2.0f);
    const std::string text = writeAssetFile(kit);
    std::string error;
    auto back = readAssetFile<Kit>(text, &error, &assets);
    ASSERT_TRUE(back) << error << "\n" << text;
    EXPECT_EQ(back->count, kit.count);
    // Compared with EXPECT_EQ and not EXPECT_FLOAT_EQ, which would let a difference in the last
    // bits pass.
    EXPECT_EQ(back->speed, kit.speed);
    EXPECT_EQ(back->label, kit.label);
    EXPECT_EQ(back->offset, kit.offset);
    EXPECT_EQ(back->tint.a, kit.tint.a);
    EXPECT_EQ(back->shade, Shade::Light);
    EXPECT_EQ(back->key, Key::JoystickButton7);
    EXPECT_EQ(back->mask.bits, kit.mask.bits);
    ASSERT_EQ(back->parts.size(), 2u);
    EXPECT_EQ(back->parts[0].hp, 2);
    EXPECT_EQ(back->slots, kit.slots);
    EXPECT_EQ(back->weights, kit.weights);
    EXPECT_EQ(back->points[0].y, -0.7f);
    EXPECT_EQ(back->tone.path, "sounds/hum.wav");
    EXPECT_EQ(back->extra.kind, Value::Kind::Float) << "2.0 stays a number with a point";
    EXPECT_EQ(writeAssetFile(*back), text);
    // A text that starts like a reference stays a text.
    kit.extra = Value::of(std::string("#door"));
    // A bare "#door" in an asset file is refused as an object reference, so the writer has to mark
    // this string in a way the reader takes as text.
    back = readAssetFile<Kit>(writeAssetFile(kit), &error, &assets);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->extra.kind, Value::Kind::String);
    EXPECT_EQ(back->extra.s, "#door");
}

TEST_F(AssetFiles, ALeanFileLeavesOutWhatAFreshRecordHas) {
    // Every field equals that of a fresh Kit, so nothing but the empty object remains.
    EXPECT_EQ(writeAssetFileLean(Kit{}), "{}\n");
    Kit kit;
    kit.count = 5;
    // The first part has the default hp of 1, so only its name is written; the second differs and
    // keeps both keys.
    kit.parts = {{"lid", 1}, {"box", 3}};
    // A record in list form has no keys to tell its numbers apart, so it is written with both.
    kit.points = {{1, 2}};
    // Entries of lists are written against a fresh entry, one record a line when asked.
    EXPECT_EQ(writeAssetFileLean(kit, true),
              "{\n  \"count\": 5,\n  \"parts\": [\n    {\"name\": \"lid\"},\n    {\"name\": \"box\", \"hp\": "
              "3}\n  ],\n"
              "  \"points\": [\n    [1, 2]\n  ]\n}\n");
    std::string error;
    auto back = readAssetFile<Kit>(writeAssetFileLean(kit), &error, &assets);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->parts[0].hp, 1);
    // What the file leaves out comes from the defaults in Kit at the time of reading, so changing
    // a default also changes what an existing lean file means.
    EXPECT_EQ(back->slots, (std::array<float, 3>{9, 9, 9}));
    EXPECT_EQ(back->weights.at("base"), 1);
}

}  // namespace
