#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "platform/engine/Engine.h"
#include "platform/engine/JsonDoc.h"
#include "platform/engine/SceneFile.h"

using namespace cb;

namespace {
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Visits every value, so a document that parsed but is inconsistent inside shows up here.
std::size_t walk(const JsonValue& v, int depth = 0) {
    std::size_t n = 1;
    if (depth > 300) return n;
    switch (v.type()) {
        case JsonValue::Type::Array:
            for (std::size_t i = 0; i < v.size(); ++i) n += walk(v[i], depth + 1);
            break;
        case JsonValue::Type::Object:
            for (std::size_t i = 0; i < v.size(); ++i) {
                n += !v.key(i).empty();
                n += walk(v.value(i), depth + 1);
            }
            break;
        case JsonValue::Type::String:
            n += v.str().size() > 0;
            break;
        default:
            n += v.text().size() > 0;
            break;
    }
    return n;
}

// Damages a text the ways a half-written or hand-edited file is damaged.
std::string mutate(std::string text, std::mt19937& rng) {
    const int edits = 1 + static_cast<int>(rng() % 4);
    static const char kBytes[] = "{}[]\",:\\0123456789.eE+-tfnul \n\x01\xff#";
    for (int e = 0; e < edits && !text.empty(); ++e) {
        const std::size_t at = rng() % text.size();
        switch (rng() % 5) {
            case 0:
                text[at] = kBytes[rng() % (sizeof kBytes - 1)];
                break;
            case 1:
                text.erase(at, 1 + rng() % 8);
                break;
            case 2:
                text.insert(at, 1, kBytes[rng() % (sizeof kBytes - 1)]);
                break;
            case 3:
                text.resize(at);
                break;
            default:
                text.insert(at, text.substr(rng() % text.size(), 1 + rng() % 16));
                break;
        }
    }
    return text;
}
}  // namespace

// Thousands of damaged scene files: each one is read or refused with a message, never a crash (the
// sanitizer build turns any bad read into a failure here).
TEST(SceneFileRobustness, DamagedFilesAreRefusedNeverCrash) {
    Log::setEcho(false);
    const std::string root = CELLBLOCK_SOURCE_DIR;
    const std::vector<std::string> seeds = {
        readFile(root + "/assets/scenes/Consent.json"),
        readFile(root + "/tests/scenarios/console/scenes/Console.json"),
        R"({"a": [1, -2.5e3, "x\u00e9\n", true, false, null, {"b": {}}], "c": 18446744073709551615})",
    };
    std::mt19937 rng(1223);
    Engine engine;
    int refused = 0, parsed = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::string& seed = seeds[static_cast<std::size_t>(round) % seeds.size()];
        ASSERT_FALSE(seed.empty());
        const std::string text = mutate(seed, rng);
        JsonDoc doc;
        std::string error;
        if (doc.parse(text, &error)) {
            ++parsed;
            EXPECT_GT(walk(doc.root()), 0u);
        } else {
            ++refused;
            EXPECT_FALSE(error.empty());
        }
        // The scene loader on the same text: prepared or refused with a message naming the file.
        SceneSource source = sceneFromText("damaged", text, "damaged.json");
        std::string why;
        if (!source.prepare(engine, &why)) {
            EXPECT_EQ(why.rfind("damaged.json", 0), 0u) << why;
        }
    }
    EXPECT_GT(refused, 1000);
    EXPECT_GT(parsed, 10);
}
