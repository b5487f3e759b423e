// The game's own scenes, written back from their live objects as the inspector writes them: each file
// the writer makes loads into the same objects with the same values, and the shipped files themselves
// are never written over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "ScenePicture.h"
#include "app/Types.h"
#include "core/GlobalScripts.h"
#include "gameplay/GameManager_KT70.h"
#include "missions/MissionController.h"
#include "missions/ObjectiveHandler.h"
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

// The lists the gameplay scene gives per mission, which loading brings into play order: a file written
// from the live objects must give them in the order of the file it was loaded from.
const std::set<std::string> kPerMission = {"EnemyinLevels", "IntroLevels", "Levels", "AllObjectives",
                                           "AllObjectivesTemp"};

// Every per-mission list a scene file gives, by "object path Type.field", each entry by what tells it
// apart: a text, the path of the object it refers to (the writer makes its own ids), a mission's Name.
std::map<std::string, std::vector<std::string>> perMissionLists(const std::string& text) {
    const nlohmann::json scene = nlohmann::json::parse(text);
    const nlohmann::json none = nlohmann::json::array();
    std::map<std::string, std::string> pathOf;
    std::function<void(const nlohmann::json&, const std::string&)> name = [&](const nlohmann::json& o,
                                                                              const std::string& at) {
        const std::string path = at + "/" + o["name"].get<std::string>();
        if (o.contains("id")) pathOf[o["id"]] = path;
        for (const auto& child : o.value("children", none)) name(child, path);
    };
    for (const auto& o : scene["objects"]) name(o, "");
    auto entry = [&](const nlohmann::json& v) -> std::string {
        if (v.is_object()) return "mission " + v.value("Name", std::string("(no name)"));
        const std::string s = v.get<std::string>();
        if (!s.starts_with('#')) return s;
        const auto it = pathOf.find(s.substr(1));
        return it == pathOf.end() ? "(no object " + s + ")" : it->second;
    };
    std::map<std::string, std::vector<std::string>> lists;
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& o,
                                                                              const std::string& at) {
        const std::string path = at + "/" + o["name"].get<std::string>();
        for (const auto& c : o.value("components", none))
            for (const std::string& f : kPerMission) {
                if (!c.contains(f)) continue;
                std::vector<std::string>& list = lists[path + " " + c["type"].get<std::string>() + "." + f];
                for (const auto& v : c[f]) list.push_back(entry(v));
            }
        for (const auto& child : o.value("children", none)) walk(child, path);
    };
    for (const auto& o : scene["objects"]) walk(o, "");
    return lists;
}

// Per play number: the mission statement, the intro and the enemy group.
std::vector<std::string> played(const MissionController& c) {
    std::vector<std::string> out = c.Levels;
    for (const auto* list : {&c.IntroLevels, &c.EnemyinLevels})
        for (const Ref<Object>& o : *list) out.push_back(o ? o->path() : "none");
    return out;
}

class ShippedScenesWritten : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        registerAllTypes();
        levelIndex = GlobalScripts::CurrLevelIndex;
        out = fs::temp_directory_path() / ("cb_written_" + std::to_string(::getpid()));
        fs::remove_all(out);
        fs::create_directories(out);
    }
    void TearDown() override {
        fs::remove_all(out);
        GlobalScripts::CurrLevelIndex = levelIndex;
    }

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
    std::int32_t levelIndex = 0;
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
        EXPECT_EQ(cbtest::scenePicture(written), cbtest::scenePicture(shipped));
        EXPECT_LT(cbtest::rotationGap(shipped, written), 1e-6f);
        EXPECT_EQ(writeScene(written).text, read(file)) << "written again, the same text";
        EXPECT_EQ(perMissionLists(read(file)), perMissionLists(read(kAssets / "scenes" / (name + ".json"))))
            << "the per-mission lists as the shipped file gives them";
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

// The gameplay scene written in the middle of a mission, as a designer writes it from the inspector:
// the per-mission lists come back as the shipped file gives them (an edit made in play to a played
// entry in its authored place), and the file loads into the same play order again.
TEST_F(ShippedScenesWritten, TheGameplaySceneWrittenInTheMiddleOfAMissionGivesItsListsAsAuthored) {
    GlobalScripts::CurrLevelIndex = 2;
    Engine playing, again;
    prepare(playing, "playing");
    prepare(again, "again");
    const std::vector<SceneSource>& scenes = playing.buildList();
    const auto gameplay =
        std::find_if(scenes.begin(), scenes.end(), [](auto& s) { return s.name == "Gameplay"; });
    ASSERT_NE(gameplay, scenes.end());
    ASSERT_TRUE(playing.loadSceneNow(static_cast<int>(gameplay - scenes.begin())))
        << playing.sceneLoadError();
    playing.runFrames(10);
    GameManager_KT70::instance->StartGame();
    playing.runFrames(8 * 60);
    const ObjectiveHandler& handler = *ObjectiveHandler::instance.get();
    ASSERT_TRUE(handler.Started) << "the mission has begun";
    MissionController& controller = *MissionController::instance.get();
    controller.Levels[0] = "Edited in play";
    const std::vector<std::string> live = played(controller);

    const fs::path file = out / "Gameplay.edited.json";
    std::string error;
    ASSERT_TRUE(writeSceneFile(playing, file.string(), {}, nullptr, &error)) << error;
    std::map<std::string, std::vector<std::string>> authored =
        perMissionLists(read(kAssets / "scenes" / "Gameplay.json"));
    std::vector<std::string>& statements = authored["/Missionhandler MissionController.Levels"];
    ASSERT_EQ(statements.size(), handler.LevelsOrder.size());
    statements[static_cast<std::size_t>(handler.LevelsOrder[0])] = "Edited in play";
    EXPECT_EQ(perMissionLists(read(file)), authored);
    EXPECT_EQ(played(controller), live) << "the game plays on with its lists as they were";

    ASSERT_TRUE(again.loadSceneNow(sceneFromFile(file.string()))) << again.sceneLoadError();
    EXPECT_EQ(played(*MissionController::instance.get()), live);
    for (Engine* e : {&playing, &again}) e->setStore(nullptr);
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
