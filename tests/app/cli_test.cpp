#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/Game.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define CB_LSAN_OFF() __lsan_disable()
#define CB_LSAN_ON() __lsan_enable()
#else
#define CB_LSAN_OFF()
#define CB_LSAN_ON()
#endif
#include "platform/engine/Store.h"
#include "platform/render/Texture.h"

namespace {
// The runs here read and write no player's settings: theirs live in a folder of this test's own.
const std::filesystem::path& configHome() {
    static const std::filesystem::path dir = [] {
        auto d =
            std::filesystem::temp_directory_path() / ("cellblock-cli-config-" + std::to_string(::getpid()));
        std::filesystem::remove_all(d);
        ::setenv("XDG_CONFIG_HOME", d.c_str(), 1);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::getenv("XDG_CONFIG_HOME"), ec);
        });
        return d;
    }();
    return dir;
}

int run(std::vector<std::string> args) {
    configHome();
    args.insert(args.begin(), "cellblock");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return cb::runGame(static_cast<int>(argv.size()), argv.data());
}
}  // namespace

TEST(CommandLine, HelpAndVersionGoToStdoutAndSucceed) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"--help"}), 0);
    const std::string help = testing::internal::GetCapturedStdout();
    for (const char* flag :
         {"--headless", "--scene", "--frames", "--seconds", "--seed", "--scenario", "--data-dir"}) {
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"--version"}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("cellblock ", 0), 0u);
}

TEST(CommandLine, UnknownFlagIsOneLineAndStatusTwo) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--no-such-flag"}), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--frames", "many"}), 2);
    testing::internal::GetCapturedStderr();
}

TEST(CommandLine, UnwritableDataFolderIsAClearErrorAtStart) {
    const auto dir = std::filesystem::temp_directory_path() / "cellblock-cli-test";
    std::filesystem::create_directories(dir);
    const auto file = dir / "plain-file";
    std::ofstream(file) << "not a folder";
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--headless", "--frames", "1", "--data-dir", (file / "data").string()}), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot keep saved progress"), std::string::npos) << err;
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, HeadlessRunOfTheGameplaySceneSavesWhatQuitWrites) {
    const auto dir = std::filesystem::temp_directory_path() / "cellblock-cli-quit";
    std::filesystem::remove_all(dir);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--headless", "--scene", "Gameplay", "--frames", "30", "--data-dir", dir.string()}), 0);
    testing::internal::GetCapturedStderr();
    std::string error;
    auto store = cb::Store::open(dir, &error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->getInt("InventoryStoredToLoad"), 1) << "the quit hook ran before the store was saved";
    store.reset();
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, RefusedFirstSceneEndsAHeadlessRunWithStatusTwo) {
    const auto dir = std::filesystem::temp_directory_path() / "cellblock-cli-refused";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "broken.json") << "{\"objects\": [{\"name\": 3}]}";
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--headless", "--scene", (dir / "broken.json").string(), "--frames", "5", "--data-dir",
                   (dir / "data").string()}),
              2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("broken.json"), std::string::npos) << err;
    std::filesystem::remove_all(dir);
}

// --gles and --inspector reach the window: the run draws on an ES context, with the inspector open in
// the picture it writes (its dark scene panel on the left, over the game's light floor).
TEST(CommandLine, GlesAndInspectorFlagsReachTheWindow) {
    const auto dir = std::filesystem::temp_directory_path() / "cellblock-cli-gles";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto shot = dir / "shot.png";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    testing::internal::CaptureStderr();
    // Mesa keeps allocations for the life of the process; the leak check sits out the window.
    CB_LSAN_OFF();
    EXPECT_EQ(run({"--gles", "--inspector", "--scene", "Gameplay", "--frames", "3", "--screenshot",
                   shot.string(), "--data-dir", (dir / "data").string()}),
              0);
    CB_LSAN_ON();
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_NE(err.find(", OpenGL ES 3."), std::string::npos) << err;
    std::string error;
    const auto picture = cb::Texture::open(shot.string(), &error);
    ASSERT_TRUE(picture) << error;
    double sum = 0;
    int n = 0;
    for (int y = 380; y < 440; ++y) {
        for (int x = 20; x < 280; ++x) {
            const std::uint8_t* p = &picture->pixels()[(static_cast<std::size_t>(y) * 1280 + x) * 4];
            sum += p[0] + p[1] + p[2];
            ++n;
        }
    }
    EXPECT_EQ(picture->width, 1280);
    EXPECT_LT(sum / n, 150) << "the inspector's scene panel";
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, AutoplayArgumentsAreCheckedBeforeAnythingRuns) {
    const std::vector<std::vector<std::string>> bad = {
        {"--autoplay", "--mission", "5"},  // the game has missions 0 to 4
        {"--autoplay", "--mission", "-1"},
        {"--autoplay", "--mission", "two"},
        {"--mission", "2"},  // only the bot takes a mission
        {"--autoplay-chain"},
        {"--autoplay", "--scenario", "some.scenario"},
    };
    for (const std::vector<std::string>& args : bad) {
        std::string line;
        for (const std::string& a : args) line += a + " ";
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(args), 2) << line;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("cellblock: "), std::string::npos) << line << ": " << err;
    }
}

TEST(CommandLine, ADamagedSettingsFileIsSaidOnceAndSetAside) {
    const auto dir = std::filesystem::temp_directory_path() / "cellblock-cli-settings";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "config");
    std::ofstream(dir / "config" / "settings.json") << "{\"version\": 1, \"musicVolume\": ";
    const std::vector<std::string> args = {"--headless",
                                           "--scene",
                                           "Gameplay",
                                           "--frames",
                                           "2",
                                           "--data-dir",
                                           (dir / "data").string(),
                                           "--config-dir",
                                           (dir / "config").string()};
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(args), 0) << "play goes on, on the defaults";
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("settings: " + (dir / "config" / "settings.json").string() + " was damaged"),
              std::string::npos)
        << err;
    EXPECT_FALSE(std::filesystem::exists(dir / "config" / "settings.json"));
    int aside = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir / "config"))
        aside += e.path().filename().string().starts_with("settings.json.damaged-");
    EXPECT_EQ(aside, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(args), 0);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("was damaged"), std::string::npos) << "said once: " << err;
    std::filesystem::remove_all(dir);
}
