// The game's own scenes, written back from their live objects as the inspector writes them: each file
// the writer makes loads into the same objects with the same values, and the shipped files themselves
// are never written over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "ScenePicture.h"
#include "app/Types.h"
#include "platform/backend/Presentation.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/SceneWriter.h"
#include "platform/engine/Store.h"

using namespace cb;
namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(CELLBLOCK_SOURCE_DIR) / "assets";

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loading brings the per-mission lists into play order (the mission controller's lists, the handler's
// missions), so a scene written from its live objects holds them in play order and loading it orders
// them once more: those fields are left out of the comparisons.
const std::set<std::string> kPlayOrdered = {"EnemyinLevels", "IntroLevels", "Levels", "AllObjectives",
                                            "AllObjectivesTemp"};

std::vector<std::string> withoutPlayOrder(std::vector<std::string> picture) {
    std::erase_if(picture, [](const std::string& line) {
        const std::size_t at = line.find_first_not_of(' ');
        const std::size_t eq = line.find(" = ");
        return at != std::string::npos && eq != std::string::npos &&
               kPlayOrdered.count(line.substr(at, eq - at));
    });
    return picture;
}

std::string withoutPlayOrder(const std::string& text) {
    nlohmann::json scene = nlohmann::json::parse(text);
    std::function<void(nlohmann::json&)> walk = [&](nlohmann::json& o) {
        if (o.contains("components"))
            for (auto& c : o["components"])
                for (const std::string& f : kPlayOrdered) c.erase(f);
        if (o.contains("children"))
            for (auto& child : o["children"]) walk(child);
    };
    for (auto& o : scene["objects"]) walk(o);
    return scene.dump(1);
}

class ShippedScenesWritten : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        registerAllTypes();
        out = fs::temp_directory_path() / ("cb_written_" + std::to_string(::getpid()));
        fs::remove_all(out);
        fs::create_directories(out);
    }
    void TearDown() override { fs::remove_all(out); }

    // An engine as the game sets one up, headless.
    void prepare(Engine& engine, const std::string& name) {
        engine.assets().setRoot(kAssets.string());
        std::string error;
        auto store = Store::open(out / ("store-" + name), &error);
        ASSERT_TRUE(store) << error;
        engine.setStore(std::move(store));
        engine.setBuildList(loadBuildList(engine, kAssets.string(), &error));
        ASSERT_TRUE(error.empty()) << error;
        installNullPresentation(engine);
    }

    fs::path out;
};

TEST_F(ShippedScenesWritten, EachWrittenSceneLoadsToTheSameObjects) {
    Engine probe;
    prepare(probe, "list");
    ASSERT_GE(probe.buildList().size(), 2u);
    for (std::size_t i = 0; i < probe.buildList().size(); ++i) {
        const std::string name = probe.buildList()[i].name;
        SCOPED_TRACE(name);
        Engine shipped, written;
        prepare(shipped, name + "-shipped");
        prepare(written, name + "-written");
        ASSERT_TRUE(shipped.loadSceneNow(static_cast<int>(i))) << shipped.sceneLoadError();
        const fs::path file = out / (name + ".json");
        std::vector<std::string> notes;
        std::string error;
        ASSERT_TRUE(writeSceneFile(shipped, file.string(), {}, &notes, &error)) << error;
        EXPECT_TRUE(notes.empty()) << notes.front();
        ASSERT_TRUE(written.loadSceneNow(sceneFromFile(file.string()))) << written.sceneLoadError();
        EXPECT_EQ(withoutPlayOrder(cbtest::scenePicture(written)),
                  withoutPlayOrder(cbtest::scenePicture(shipped)));
        EXPECT_LT(cbtest::rotationGap(shipped, written), 1e-6f);
        EXPECT_EQ(withoutPlayOrder(writeScene(written).text), withoutPlayOrder(read(file)))
            << "written again, the same text";
        // A scene that ran a while writes what it holds then, and that loads as well.
        shipped.runFrames(30);
        const SceneText later = writeScene(shipped);
        Engine again;
        prepare(again, name + "-again");
        EXPECT_TRUE(again.loadSceneNow(sceneFromText(name, later.text, "later.json")))
            << again.sceneLoadError();
        for (Engine* e : {&shipped, &written, &again}) e->setStore(nullptr);
    }
}

TEST_F(ShippedScenesWritten, TheShippedFilesAreNotWrittenOverByDefault) {
    Engine engine;
    prepare(engine, "guard");
    ASSERT_TRUE(engine.loadSceneNow(1)) << engine.sceneLoadError();
    const fs::path shipped = kAssets / "scenes" / (engine.activeSceneName() + ".json");
    const std::string before = read(shipped);
    std::string error;
    EXPECT_FALSE(writeSceneFile(engine, shipped.string(), {}, nullptr, &error));
    EXPECT_NE(error.find("one of the game's own files"), std::string::npos) << error;
    EXPECT_EQ(read(shipped), before);
    EXPECT_EQ(fs::path(editedScenePath(engine, engine.activeSceneName())),
              kAssets / "scenes" / (engine.activeSceneName() + ".edited.json"));
    engine.setStore(nullptr);
}

}  // namespace
