// Replays: a run recorded headless plays back, in a process of its own, to the same store, log and
// positions; a replay that goes another way says where; a file of another version or a damaged one is
// refused with why; every frame's input survives the file exactly.
#include "app/Replay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/ReplayFile.h"
#include "app/Types.h"

extern char** environ;

using namespace cb;
namespace fs = std::filesystem;

namespace {

const fs::path kScenarios = fs::path(CELLBLOCK_SOURCE_DIR) / "tests" / "scenarios";

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Ran {
    int status = -1;
    std::string err;
};

class Replays : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        registerAllTypes();
        dir = fs::temp_directory_path() / ("cb_replays_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The test build of the game with these arguments, its standard error kept.
    Ran game(std::vector<std::string> args) {
        args.insert(args.begin(), CELLBLOCK_TEST_GAME);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const fs::path errFile = dir / ("stderr-" + std::to_string(++runs));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        Ran r;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        r.err = read(errFile);
        return r;
    }
    // Records a scenario in a fresh data and settings folder of its own.
    Ran record(const fs::path& scenario, const fs::path& replay) {
        const fs::path data = dir / ("data-" + std::to_string(runs + 1));
        return game({"--headless", "--data-dir", data.string(), "--config-dir", data.string(), "--scenario",
                     scenario.string(), "--record", replay.string()});
    }
    Ran replay(const fs::path& file) { return game({"--replay", file.string()}); }
    ReplayFile load(const fs::path& file) {
        ReplayFile r;
        std::string error;
        EXPECT_TRUE(readReplay(read(file), &r, &error)) << error;
        return r;
    }
    fs::path write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }

    fs::path dir;
    int runs = 0;
};

// The shipped gameplay scene's mission from its play button (a fresh process plays mission 4, the
// station, with its guard, tank and van on the move): the player walks, looks, shoots, pauses with
// the back key and restarts, which saves and reloads the scene; then plays on for a while.
const char* kMission = R"(store set CurrentMission 0
store set Unlocked 2
scene load Gameplay
frames 5
tap type:GameManager_KT70.PlayButton
frames 1
move 0 1 109
hold Mouse1
look 0 20
frames 20
press Mouse0
frames 10
release Mouse1
press Escape
frames 2
tap /UICanvas/PausedPanel/RestartButton
frames 8
tap type:GameManager_KT70.PlayButton
frames 1
move -0.5 1 60
look -30 0
frames 300
)";

TEST_F(Replays, ARecordedRunPlaysBackToTheSameEndInAProcessOfItsOwn) {
    struct Case {
        const char* what;
        fs::path scenario;
    };
    const Case cases[] = {
        {"a mission of the shipped scene", write("mission.scenario", kMission)},
        {"soldiers falling, shot down, a rocket and a crate", kScenarios / "replay" / "soldiers.scenario"},
    };
    std::vector<ReplayFile> recorded;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / "run.replay";
        const Ran run = record(c.scenario, file);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("wrote the replay"), std::string::npos) << run.err;
        const ReplayFile r = load(file);
        EXPECT_GT(r.frames, 200);
        EXPECT_FALSE(r.input.empty());
        EXPECT_FALSE(r.end.log.empty());
        EXPECT_GE(r.end.positions.size(), 1u);

        const Ran played = replay(file);
        EXPECT_EQ(played.status, 0) << played.err;
        EXPECT_NE(played.err.find("the same end after " + std::to_string(r.frames) + " frames"),
                  std::string::npos)
            << played.err;

        // Recorded once more, in another process: the same end, to the bit.
        const fs::path again = dir / "again.replay";
        ASSERT_EQ(record(c.scenario, again).status, 0);
        EXPECT_EQ(compareEnds(r.end, load(again).end), std::vector<std::string>{});
        recorded.push_back(r);
    }
    // The mission began from the stored values set up for it, and wrote to the store as it went.
    const ReplayFile& mission = recorded[0];
    EXPECT_EQ(mission.store, (std::map<std::string, std::int32_t>{{"CurrentMission", 0}, {"Unlocked", 2}}));
    EXPECT_EQ(mission.end.store.at("InventoryStoredToLoad"), 0) << "the restart button's write";
    EXPECT_EQ(mission.scene, "Gameplay");
    EXPECT_EQ(mission.game.at("CurrLevelIndex"), 4) << "a fresh process plays mission 4 until the menu says";
    // The player characters carry the name the lifts know a rider by.
    EXPECT_TRUE(mission.end.positions.count("/First Person Controller"));
    EXPECT_GE(mission.end.positions.size(), 3u) << "the mission's soldiers and vehicles beside the player";
    const ReplayFile& fight = recorded[1];
    for (const char* who : {"/Player", "/SoldierA/Soldier", "/SoldierC/Soldier", "/Crate"})
        EXPECT_TRUE(fight.end.positions.count(who)) << who << " (the one shot down is gone)";
    EXPECT_FALSE(fight.sceneFile.empty());
}

// The bot wins missions 0 to 2 from a fresh store, in three processes of their own: the scene reloads
// between the missions, and every run still takes the same input to the same end, every body to the
// bit; the recording plays back to that end.
TEST_F(Replays, TheBotsRunIsTheSameInEveryProcess) {
    auto bot = [&](const fs::path& file) {
        const fs::path data = dir / ("data-" + std::to_string(runs + 1));
        return game({"--headless", "--autoplay", "--mission", "2", "--data-dir", data.string(),
                     "--config-dir", data.string(), "--record", file.string()});
    };
    const fs::path first = dir / "bot-1.replay";
    const Ran run = bot(first);
    ASSERT_EQ(run.status, 0) << run.err;
    const ReplayFile r = load(first);
    EXPECT_TRUE(r.end.positions.count("/First Person Controller"));
    EXPECT_TRUE(r.end.positions.count("/Prison/Props/Crate3")) << "the crates' bodies are in the end";
    for (const char* name : {"bot-2.replay", "bot-3.replay"}) {
        SCOPED_TRACE(name);
        const fs::path again = dir / name;
        ASSERT_EQ(bot(again).status, 0);
        EXPECT_EQ(compareEnds(r.end, load(again).end), std::vector<std::string>{});
        EXPECT_TRUE(read(first) == read(again)) << "the bot's input differs from one run to another";
    }
    const Ran played = replay(first);
    EXPECT_EQ(played.status, 0) << played.err;
}

TEST_F(Replays, AReplayThatComesToAnotherEndSaysWhere) {
    const fs::path file = dir / "run.replay";
    ASSERT_EQ(record(kScenarios / "replay" / "soldiers.scenario", file).status, 0);
    const std::string text = read(file);
    // The stick pushed a little less far: the player ends elsewhere.
    std::string bent = text;
    const std::size_t at = bent.find("\"Vertical\": 1");
    ASSERT_NE(at, std::string::npos) << text;
    bent.replace(at, 13, "\"Vertical\": 0.75");
    Ran r = replay(write("bent.replay", bent));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("a different end"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("/Player: recorded at ["), std::string::npos) << r.err;
    // An end that says the store held something the run never wrote.
    ReplayFile changed = load(file);
    changed.end.store["Coins"] = 100;
    r = replay(write("coins.replay", writeReplay(changed)));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("store Coins: recorded 100, replayed absent"), std::string::npos) << r.err;
}

TEST_F(Replays, AFileOfAnotherVersionOrADamagedOneIsRefusedWithWhy) {
    ReplayFile good;
    good.scene = "Gameplay";
    good.frames = 10;
    good.end.frames = 10;
    good.input.push_back({});
    good.input.back().frame = 3;
    good.input.back().keys = {{Key::W, 3}};
    const std::string text = writeReplay(good);
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        const std::size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from << " in\n" << text;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // empty: read
    };
    const Case cases[] = {
        {"as written", text, ""},
        {"an older build's", edited("\"version\": 1", "\"version\": 0"),
         "a replay of version 0, from another build; this build plays version 1"},
        {"a newer build's", edited("\"version\": 1", "\"version\": 2"), "a replay of version 2"},
        {"no version", edited("\"version\": 1,", ""), "a replay without a format version"},
        {"a settings file", R"({"version": 1, "musicVolume": 1})", "not a replay file"},
        {"cut short", text.substr(0, text.size() / 2), "not a replay file: line"},
        {"nothing", "", "not a replay file"},
        {"frames out of order", edited("\"frame\": 3", "\"frame\": 12"),
         "/input/0/frame: frames come in order"},
        {"a frame before the first", edited("\"frame\": 3", "\"frame\": 0"),
         "/input/0/frame: frames count from 1"},
        {"a key of nothing", edited("[\"W\", 3]", "[\"Wheel\", 3]"), "/input/0/keys/0/0: unknown key name"},
        {"a key state past 7", edited("[\"W\", 3]", "[\"W\", 9]"),
         "/input/0/keys/0: a key's state is 0 to 7"},
        {"keys after the last frame", edited("\"frame\": 3", "\"frame\": 11"),
         "/input/0: after the last frame only taps can come"},
        {"an end at another frame", edited("\"end\": {\n    \"frames\": 10", "\"end\": {\n    \"frames\": 9"),
         "/end/frames: the end is at frame 10"},
        {"a seed that is not a number", edited("\"version\": 1,", "\"version\": 1, \"seed\": \"-4\","),
         "/seed: expected a whole number"},
    };
    for (const Case& c : cases) {
        ReplayFile r;
        std::string error;
        const bool ok = readReplay(c.text, &r, &error);
        if (!*c.error) {
            EXPECT_TRUE(ok) << c.what << ": " << error;
        } else {
            EXPECT_FALSE(ok) << c.what;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        }
    }
    // The game refuses them before playing anything, with status 2.
    Ran r = replay(write("old.replay", edited("\"version\": 1", "\"version\": 0")));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("refused: a replay of version 0"), std::string::npos) << r.err;
    good.game["Lives"] = 3;
    r = replay(write("lives.replay", writeReplay(good)));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("/game/Lives: no such value of the game"), std::string::npos) << r.err;
    r = replay(dir / "missing.replay");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot read the replay file"), std::string::npos) << r.err;
}

// Frame after frame of every kind of input, through the file and back: each frame comes out as it went
// in, keys that went down and up within one frame, a release and a press again, and all.
TEST_F(Replays, EveryFramesInputSurvivesTheFileExactly) {
    std::vector<Input::Frame> frames(9);
    auto key = [](Input::Frame& f, Key k, bool held, bool down, bool up) {
        const auto i = static_cast<std::size_t>(k);
        f.held[i] = held;
        f.down[i] = down;
        f.up[i] = up;
    };
    key(frames[0], Key::W, true, true, false);
    frames[0].pointerX = 640.5f;
    frames[0].pointerY = 0.1f;
    frames[1] = frames[0];
    frames[1].down.reset();
    key(frames[1], Key::Mouse0, false, true, true);  // clicked between two frames
    frames[1].deltaX = -3.25f;
    frames[1].deltaY = 1e-7f;
    frames[1].axes["Vertical"] = 1;
    frames[1].axes["Look X"] = -0.333333343f;
    frames[2] = frames[1];
    frames[2].down.reset();
    frames[2].up.reset();
    frames[2].deltaX = frames[2].deltaY = 0;
    key(frames[2], Key::W, true, true, true);  // let go and pressed again
    frames[2].scroll = -1;
    frames[2].touches = {{0, 100, 200, Touch::Phase::Began}, {1, 5, 6, Touch::Phase::Began}};
    frames[2].controllers = 1;
    frames[3] = frames[2];
    frames[3].down.reset();
    frames[3].up.reset();
    frames[3].scroll = 0;
    frames[3].touches = {{0, 110, 190, Touch::Phase::Moved}, {1, 5, 6, Touch::Phase::Stationary}};
    frames[3].axes.erase("Look X");
    frames[3].events = {AppEvent::FocusLost, AppEvent::EnteredBackground};
    frames[4] = frames[3];
    frames[4].events.clear();
    frames[4].touches.clear();
    frames[4].axes.clear();
    frames[4].controllers = 0;
    key(frames[4], Key::W, false, false, true);
    frames[5] = frames[4];
    frames[5].up.reset();
    frames[6] = frames[5];  // nothing at all changes
    frames[7] = frames[6];
    key(frames[7], Key::JoystickButton19, true, true, false);
    frames[7].events = {AppEvent::ControllerLost};
    frames[8] = frames[7];
    frames[8].down.reset();
    frames[8].events.clear();

    ReplayFile file;
    file.scene = "Gameplay";
    file.frames = static_cast<std::int32_t>(frames.size());
    file.end.frames = file.frames;
    Input::Frame before;
    for (std::size_t n = 0; n < frames.size(); ++n) {
        ReplayFrame entry;
        entry.frame = static_cast<std::int32_t>(n + 1);
        if (diffReplayFrame(before, frames[n], &entry)) file.input.push_back(entry);
        before = frames[n];
    }
    EXPECT_EQ(file.input.size(), 6u) << "frames 6, 7 and 9 change nothing a new frame does not by itself";
    ReplayFile back;
    std::string error;
    ASSERT_TRUE(readReplay(writeReplay(file), &back, &error)) << error;
    before = {};
    std::size_t next = 0;
    for (std::size_t n = 0; n < frames.size(); ++n) {
        SCOPED_TRACE("frame " + std::to_string(n + 1));
        const ReplayFrame* entry =
            next < back.input.size() && back.input[next].frame == static_cast<std::int32_t>(n + 1)
                ? &back.input[next++]
                : nullptr;
        const Input::Frame got = applyReplayFrame(before, entry);
        const Input::Frame& want = frames[n];
        EXPECT_TRUE(got.held == want.held && got.down == want.down && got.up == want.up);
        EXPECT_EQ(got.pointerX, want.pointerX);
        EXPECT_EQ(got.pointerY, want.pointerY);
        EXPECT_EQ(got.deltaX, want.deltaX);
        EXPECT_EQ(got.deltaY, want.deltaY);
        EXPECT_EQ(got.scroll, want.scroll);
        EXPECT_EQ(got.axes, want.axes);
        EXPECT_EQ(got.controllers, want.controllers);
        ASSERT_EQ(got.touches.size(), want.touches.size());
        for (std::size_t t = 0; t < got.touches.size(); ++t) {
            EXPECT_EQ(got.touches[t].id, want.touches[t].id);
            EXPECT_EQ(got.touches[t].x, want.touches[t].x);
            EXPECT_EQ(got.touches[t].phase, want.touches[t].phase);
        }
        EXPECT_EQ(got.events, want.events);
        before = got;
    }
}

// What a replay holds is the player's input and where the run began: a recorded scenario may set up
// the store before its scene, and then only do what a player does.
TEST_F(Replays, ARecordedScenarioDoesOnlyWhatAPlayerCanDo) {
    struct Case {
        const char* what;
        const char* scenario;
        int status;
        const char* said;
    };
    const Case cases[] = {
        {"set up, then played", "store set Coins 5\nscene load Gameplay\nframes 3\npress Escape\nframes 2\n",
         0, "wrote the replay"},
        {"a call no player makes",
         "scene load Gameplay\nframes 3\ncall type:GameManager_KT70 GameManager_KT70 OnTapPause\n", 2,
         "this step cannot be replayed"},
        {"a second scene", "scene load Gameplay\nframes 3\nscene load 0\n", 2,
         "this step cannot be replayed"},
        {"the store changed in play", "scene load Gameplay\nframes 3\nstore set Coins 5\n", 2,
         "this step cannot be replayed"},
        {"input before the scene", "press Escape\nscene load Gameplay\n", 2, "loads its scene first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / "steps.replay";
        fs::remove(file);
        const Ran r = record(write("steps.scenario", c.scenario), file);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        if (c.status == 0) {
            EXPECT_EQ(load(file).store.at("Coins"), 5);
        }
    }
}

}  // namespace
