// The player's settings file: read at start, written whole, and when it cannot be read the game plays
// on the defaults, keeps the file for a look and says so once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Types.h"
#include "options/PlayerSettings.h"
#include "platform/audio/AudioSystem.h"
#include "platform/backend/Presentation.h"
#include "platform/character/PlayerInput.h"
#include "platform/render/Screen.h"

using namespace cb;
namespace fs = std::filesystem;

namespace {

// Checks the settings at both ends: the file they are kept in and the engine they are applied to.
// The file tests write or save settings.json in a temporary folder, load it with a PlayerSettings
// and compare values, notice and the files left behind. The last test needs no file: it hands over
// values directly and reads them back from sound, input and screen. changed() supplies the sample
// settings for both kinds.
class Settings : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        registerAllTypes();
        // The process id keeps test programs running side by side apart. Within one process the
        // name repeats from test to test, so the folder is emptied before use.
        dir = fs::temp_directory_path() / ("cb_settings_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Binary mode writes the bytes exactly as given, line ends included. The stream is a
    // temporary, so the file is closed and complete when the statement ends.
    void put(const std::string& text) { std::ofstream(dir / "settings.json", std::ios::binary) << text; }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        // A directory is listed in no fixed order, so the names are sorted to let a test compare
        // the whole list.
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir;
};

GameSettings changed() {
    GameSettings s;
    s.musicVolume = 0.3f;
    s.effectsVolume = 0.65f;
    s.lookSensitivity = 1.75f;
    s.invertY = true;
    // One binding gives Jump another key and the other leaves Crouch with none on the controller,
    // so an action without a key has to survive saving as well.
    s.bindings = {{"Jump", InputDevice::KeyboardMouse, Key::F},
                  {"Crouch", InputDevice::Controller, Key::None}};
    s.windowMode = WindowMode::Fullscreen;
    s.width = 1920;
    s.height = 1080;
    s.vsync = false;
    s.frameRateCap = 144;
    s.pauseOnFocusLoss = false;
    s.muteOnFocusLoss = false;
    // The largest scale the file accepts (0.75 to 1.25), so the limit itself must read back as
    // valid.
    s.hudScale = 1.25f;
    s.subtitles = true;
    return s;
}

TEST_F(Settings, WithNoFileTheDefaultsAreInForceAndNothingIsSaid) {
    PlayerSettings s;
    std::string notice;
    // A missing folder is the normal first start and not damage, so the notice stays empty.
    s.load(dir / "never-made", &notice);
    EXPECT_EQ(s.values(), GameSettings{});
    EXPECT_TRUE(notice.empty());
}

TEST_F(Settings, SavedSettingsReadBackAsSaved) {
    PlayerSettings s;
    // Nothing is there to read yet; loading tells the object which folder save() will write to.
    s.load(dir, nullptr);
    Engine engine;
    s.set(engine, changed());
    std::string error;
    ASSERT_TRUE(s.save(&error)) << error;
    // The exact list also shows that saving leaves no second file, such as a half-written one,
    // beside the settings.
    EXPECT_EQ(files(), std::vector<std::string>{"settings.json"});
    PlayerSettings again;
    std::string notice;
    again.load(dir, &notice);
    EXPECT_TRUE(notice.empty()) << notice;
    EXPECT_EQ(again.values(), changed());
    // A person can read and edit it: every setting is spelled out, by name.
    std::ifstream in(dir / "settings.json");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const char* key : {"\"musicVolume\": 0.3", "\"windowMode\": \"Fullscreen\"", "\"key\": \"F\"",
                            "\"device\": \"Controller\"", "\"subtitles\": true"})
        EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;
}

TEST_F(Settings, ADamagedFileGivesTheDefaultsIsKeptAsideAndIsToldOfOnce) {
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // Each reason starts with the path of the value at fault where there is one, and list entries
    // count from 0: in the case with two keys for Jump, the second entry is /bindings/1.
    const Case cases[] = {
        {"cut short", R"({"version": 1, "musicVolume": 0.)", "not a JSON object"},
        {"empty", "", "empty file"},
        {"not JSON at all", std::string("\x89PNG\r\n\x1a\n", 8), "not a JSON object"},
        {"no version", R"({"musicVolume": 0.5})", "/version: missing"},
        {"another version", R"({"version": 2})",
         "/version: settings of version 2; this build reads version 1"},
        {"a volume out of range", R"({"version": 1, "musicVolume": 7})", "/musicVolume: 7 is outside 0..1"},
        {"a key of nothing", R"({"version": 1, "bindings": [{"control": "Jump", "key": "Banana"}]})",
         "/bindings/0/key: unknown key name \"Banana\""},
        {"two keys for one control",
         R"({"version": 1, "bindings": [{"control": "Jump", "key": "F"}, {"control": "Jump", "key": "G"}]})",
         "/bindings/1: a second key for Jump"},
        {"an unknown setting", R"({"version": 1, "gamma": 2})", "/gamma: unknown key \"gamma\""},
        {"a window too small", R"({"version": 1, "width": 10})", "/width: 10 is outside 320..16384"},
        {"a HUD too large", R"({"version": 1, "hudScale": 2})", "/hudScale: 2 is outside 0.75..1.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file set aside by the case before would otherwise be counted among those left by
        // this one.
        fs::remove_all(dir);
        fs::create_directories(dir);
        put(c.text);
        PlayerSettings s;
        std::string notice;
        s.load(dir, &notice);
        // One bad value turns down the whole file: nothing is taken from it, not even settings
        // that were fine.
        EXPECT_EQ(s.values(), GameSettings{});
        EXPECT_NE(notice.find(c.reason), std::string::npos) << notice;
        EXPECT_NE(notice.find("went back to the default settings"), std::string::npos) << notice;
        const std::vector<std::string> left = files();
        // One file and no more: the damaged one has been renamed, and loading has not written a
        // new settings.json in its place.
        ASSERT_EQ(left.size(), 1u);
        EXPECT_TRUE(left[0].starts_with("settings.json.damaged-")) << left[0];
        EXPECT_NE(notice.find(left[0]), std::string::npos) << "the notice names where it went";
        // The next start finds no file: said once.
        PlayerSettings next;
        notice.clear();
        // With the damaged file moved away, this start looks like a first one. Had it kept its
        // name, the player would be told again at every start.
        next.load(dir, &notice);
        EXPECT_TRUE(notice.empty()) << notice;
    }
}

// Applied, the settings reach the sound, the player's controls and the display; the window is asked
// again only when the display settings change.
TEST_F(Settings, SettingsReachTheSoundTheControlsAndTheDisplay) {
    Engine engine;
    installNullPresentation(engine);
    PlayerSettings& s = PlayerSettings::of(engine);
    // use() takes the values without reading a file, and apply() then passes them on to the
    // engine; together they make one display request, as checked below.
    s.use(dir, changed());
    s.apply(engine);
    // The references to sound, input and screen are taken once and stay valid, so the later checks
    // see the state after each set().
    const AudioSystem& audio = *AudioSystem::of(engine);
    EXPECT_FLOAT_EQ(audio.groupVolume(AudioGroup::Music), 0.3f);
    EXPECT_FLOAT_EQ(audio.groupVolume(AudioGroup::Effects), 0.65f);
    EXPECT_FALSE(audio.muteWithoutFocus());
    const PlayerInput& input = PlayerInput::of(engine);
    EXPECT_FLOAT_EQ(input.lookSensitivity(), 1.75f);
    EXPECT_TRUE(input.invertY());
    EXPECT_EQ(input.remaps(), changed().bindings);
    const Screen& screen = Screen::of(engine);
    EXPECT_EQ(screen.display(), changed().display());
    EXPECT_EQ(screen.displayRequests(), 1u);
    GameSettings quieter = changed();
    quieter.musicVolume = 0.1f;
    // set() passes on all the settings, but only the music volume differs, so the count of display
    // requests stays at 1.
    s.set(engine, quieter);
    EXPECT_FLOAT_EQ(audio.groupVolume(AudioGroup::Music), 0.1f);
    EXPECT_EQ(screen.displayRequests(), 1u) << "a volume does not resize the window";
    const std::uint64_t version = input.version();
    // Setting equal values again must leave the input's version alone, as a new version would make
    // the players bind their keys again.
    s.set(engine, quieter);
    EXPECT_EQ(input.version(), version) << "the same remaps do not rebind the players";
    quieter.width = 1600;
    quieter.height = 900;
    // Width and height change in the same call, so the window is asked once for both and the count
    // goes from 1 to 2.
    s.set(engine, quieter);
    EXPECT_EQ(screen.displayRequests(), 2u);
    EXPECT_EQ(screen.display().size, (Resolution{1600, 900}));

    // What the command line says for a run goes over the settings without changing them.
    Engine run;
    installNullPresentation(run);
    PlayerSettings& r = PlayerSettings::of(run);
    r.use(dir, changed());
    PlayerSettings::RunOverrides o;
    o.display = true;
    o.displayMode.window = WindowMode::Windowed;
    o.displayMode.size = {800, 600};
    o.soundWithoutFocus = true;
    // The overrides are in place before apply(), so the first display mode the screen gets is
    // already the one meant for this run.
    r.setRunOverrides(o);
    r.apply(run);
    EXPECT_EQ(Screen::of(run).display().window, WindowMode::Windowed);
    // The screen is windowed while the stored choice is still fullscreen, so the player's own
    // setting outlasts the run.
    EXPECT_EQ(r.values().windowMode, WindowMode::Fullscreen);
    EXPECT_FALSE(AudioSystem::of(run)->muteWithoutFocus());
}

}  // namespace
