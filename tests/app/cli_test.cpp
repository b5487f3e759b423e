/*
 * Drives the game through cb::runGame as a command line would, then checks the exit status, what
 * was printed and the files left behind. Cheap cases call run() inside the test process with gtest
 * capturing the streams. Cases that could crash, hang or need altered process state go through
 * runInChild(), which forks, calls run() in the child and collects its standard error through a
 * pipe. Both ways pass through configHome(), which points XDG_CONFIG_HOME at a private folder
 * before the game starts.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/Game.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// Allocations made between the two calls are left out of the leak report. The calls nest, so each
// OFF needs its ON, or leak checking stays off for the rest of the thread.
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
    // A function-local static runs its initializer once, so the first call sets up the folder and
    // the variable, and later calls only return the path.
    static const std::filesystem::path dir = [] {
        auto d =
            std::filesystem::temp_directory_path() / ("cellblock-cli-config-" + std::to_string(::getpid()));
        std::filesystem::remove_all(d);
        ::setenv("XDG_CONFIG_HOME", d.c_str(), 1);
        // atexit takes a plain function pointer, so the lambda cannot capture the path and reads
        // it back from the environment. The error_code overload keeps a failed removal from
        // throwing while the process exits.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::getenv("XDG_CONFIG_HOME"), ec);
        });
        return d;
    }();
    return dir;
}

// Builds an argument vector with the program name first, so {"--help"} becomes argc 2. The
// arguments are taken by value because runGame gets writable pointers into these strings, which
// live until it returns.
int run(std::vector<std::string> args) {
    configHome();
    args.insert(args.begin(), "cellblock");
    std::vector<char*> argv;
    // Pointers are gathered only after the insert above: inserting moves the strings, and pointers
    // taken earlier would no longer be valid.
    for (std::string& a : args) argv.push_back(a.data());
    return cb::runGame(static_cast<int>(argv.size()), argv.data());
}

// A run of the game in a child process, for input that might crash or hang it: `status` is the exit
// status, or kCrashed / kHung, and `err` what it wrote on standard error.
struct ChildRun {
    // Negative, so neither can be mistaken for a real exit status, which WEXITSTATUS gives as 0 to
    // 255.
    static constexpr int kCrashed = -1, kHung = -2;
    // Stays at this value when the child dies from a signal, since only a normal exit or a timeout
    // overwrites it.
    int status = kCrashed;
    std::string err;
};

// `before` runs in the child after the fork, so environment variables, signal settings and
// resource limits it changes never reach the test process. `seconds` limits the whole run, not
// each wait for output.
ChildRun runInChild(std::vector<std::string> args, std::function<void()> before = {}, int seconds = 30) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        dup2(fds[1], STDERR_FILENO);
        if (before) before();
        // What main() would do with an exception that got out: nothing may return into the test.
        try {
            // _exit skips atexit handlers and static destructors, so the child neither deletes the
            // config folder inherited from the parent nor runs the rest of gtest.
            _exit(run(std::move(args)));
        } catch (...) {
            // Ends the child by SIGABRT, which the parent reports as kCrashed.
            std::abort();
        }
    }
    // The parent must give up its copy of the write end. While it stays open, read never sees end
    // of file, and even a child that finished at once would count as hung.
    close(fds[1]);
    ChildRun out;
    bool hung = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        // Worked out again on each pass, so a child that keeps printing cannot stretch its limit:
        // with 30 seconds allowed and 12 gone, poll waits at most 18000 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        // The time left is tested first because a negative timeout makes poll wait forever. A
        // result of 0 means time ran out; data or a closed pipe both go on to read.
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) == 0) {
            hung = true;
            kill(child, SIGKILL);
            break;
        }
        char buf[4096];
        const ssize_t got = read(fds[0], buf, sizeof buf);
        // Zero is end of file: the child's ends of the pipe are closed, normally because it
        // exited.
        if (got <= 0) break;
        out.err.append(buf, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    int status = 0;
    // Reaps the child on every path, including after SIGKILL, so none is left as a zombie.
    waitpid(child, &status, 0);
    // Tested before the exit status, since a child killed for hanging also ended by a signal and
    // would otherwise be reported as crashed.
    if (hung)
        out.status = ChildRun::kHung;
    else if (WIFEXITED(status))
        out.status = WEXITSTATUS(status);
    return out;
}

// Returns an empty folder whose name carries the process id, so test programs running side by side
// do not share it. The caller removes it.
std::filesystem::path scratch(const std::string& name) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("cellblock-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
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
    // rfind with position 0 can match only at the start, so this asks for a prefix, not for the
    // word somewhere in the output.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("cellblock ", 0), 0u);
}

TEST(CommandLine, UnknownFlagIsOneLineAndStatusTwo) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--no-such-flag"}), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--frames", "many"}), 2);
    // The text is not checked, but the capture has to be closed: gtest allows one standard error
    // capture at a time.
    testing::internal::GetCapturedStderr();
}

// Numbers that would crash the run, never end it, or answer with a page of digits.
TEST(CommandLine, BadNumbersAreOneReadableLineAndStatusTwo) {
    const auto dir = scratch("numbers");
    // Some values overflow (1e400 is beyond a double, 99999999999 beyond a 32-bit int), some are
    // not finite, and some parse but make no usable run: at 1e-50 seconds a frame, one second
    // would take 1e50 frames.
    const std::vector<std::vector<std::string>> cases = {
        {"--scene", "99999999999"},
        {"--scene", "5"},
        {"--seconds", "nan"},
        {"--seconds", "inf"},
        {"--seconds", "-1"},
        {"--frame-time", "1e-50", "--seconds", "1"},
        {"--frame-time", "nan", "--seconds", "1"},
        {"--frame-time", "0"},
        {"--frames", "1e400"},
        {"--frames", "99999999999999999999999"},
        {"--frames", "2.5"},
        {"--fps", "1e400"},
    };
    for (std::vector<std::string> args : cases) {
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        SCOPED_TRACE(shown);
        // Added at the end so that args[0] is still the flag under test, which the message is
        // expected to name.
        args.insert(args.end(), {"--headless", "--data-dir", (dir / "data").string()});
        const ChildRun r = runInChild(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_LT(r.err.size(), 200u) << r.err;
        EXPECT_NE(r.err.find(args[0]), std::string::npos) << r.err;
    }
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, AScreenshotThatCannotBeWrittenEndsTheRunWithStatusOne) {
    const auto dir = scratch("screenshot");
    // /dev/full can be opened, but every write to it fails with ENOSPC, so the failure shows up
    // only while the picture is being written.
    const ChildRun r = runInChild(
        {"--windowed", "--screenshot", "/dev/full", "--frames", "1", "--data-dir", (dir / "data").string()},
        [] { setenv("SDL_VIDEODRIVER", "offscreen", 1); });
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("screenshot: cannot write /dev/full: No space left on device"), std::string::npos)
        << r.err;
    // The error has "cannot write" between the prefix and the path, so this search finds only a
    // line that puts the path straight after "screenshot: ".
    EXPECT_EQ(r.err.find("screenshot: /dev/full"), std::string::npos) << r.err;
    std::filesystem::remove_all(dir);
}

// The game's own font cut short, as a broken download or a full disk leaves it.
TEST(CommandLine, ATruncatedFontIsRefusedWithAMessageHeadlessAndInAWindow) {
    const auto dir = scratch("font");
    // Works on a copy of the assets, so cutting the font short leaves the source tree alone.
    std::filesystem::copy(CELLBLOCK_SOURCE_DIR "/assets", dir / "assets",
                          std::filesystem::copy_options::recursive);
    std::filesystem::resize_file(dir / "assets/fonts/DejaVuSans.ttf", 50000);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the child reads it.
    std::ofstream(dir / "label.json") << R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}],
        "children": [{"name": "Label", "components": [{"type": "RectTransform"},
          {"type": "Text", "text": "Hello", "font": "asset:fonts/DejaVuSans.ttf"}]}]}]})";
    const std::vector<std::string> common = {
        "--assets", (dir / "assets").string(), "--data-dir", (dir / "data").string(), "--frames", "3"};
    std::vector<std::string> headless = {"--headless", "--scene", (dir / "label.json").string()};
    headless.insert(headless.end(), common.begin(), common.end());
    ChildRun r = runInChild(headless);
    EXPECT_EQ(r.status, 2) << r.err;
    // The path leads to the text's font: object 0 is UI, its child 0 is Label, and component 1 is
    // Text, after RectTransform at 0.
    EXPECT_NE(r.err.find("label.json: /objects/0/children/0/components/1/font: asset fonts/DejaVuSans.ttf: "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("runs past the end of the file (50000 bytes)"), std::string::npos) << r.err;
    // In a window the main menu draws with the default font: the damaged copy is passed over, said once.
    std::vector<std::string> windowed = {"--windowed"};
    windowed.insert(windowed.end(), common.begin(), common.end());
    r = runInChild(windowed, [] { setenv("SDL_VIDEODRIVER", "offscreen", 1); });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("default font fonts/DejaVuSans.ttf refused"), std::string::npos) << r.err;
    std::filesystem::remove_all(dir);
}

// A disk that stops taking writes once the store's files are in place (a file size limit stands in
// for a full disk): the quit hook's write is lost, the store says so, and the run must not end as a
// success.
TEST(CommandLine, ProgressLostAtExitEndsTheRunWithAFailingStatus) {
    const auto dir = scratch("lost");
    const std::filesystem::path data = dir / "data";
    const ChildRun r = runInChild(
        {"--headless", "--scene", "Gameplay", "--frames", "30", "--data-dir", data.string()}, [data] {
            // A first connection that stays open keeps the log and its index in place, so the game's
            // own store opens without writing; from then on no file may grow.
            std::string error;
            // release() gives up ownership on purpose, so no destructor closes this connection
            // before the game runs.
            auto* first = cb::Store::open(data, &error).release();
            // 10 and 11 mark a failed setup, so it cannot pass for the status 1 the test expects.
            if (!first) _exit(10);
            first->setInt("Before", 1);
            if (!first->save()) _exit(11);
            // Going over the file size limit raises SIGXFSZ, which kills the process by default.
            // Ignored, it leaves the write to fail with EFBIG, an error the store can report.
            signal(SIGXFSZ, SIG_IGN);
            // One byte, as both soft and hard limit. The limit covers files, not pipes, so the
            // child's messages still reach the parent.
            const rlimit none{1, 1};
            setrlimit(RLIMIT_FSIZE, &none);
        });
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("could not be saved to"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cellblock: saved progress was not all written to "), std::string::npos) << r.err;
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, UnwritableDataFolderIsAClearErrorAtStart) {
    const auto dir = std::filesystem::temp_directory_path() / "cellblock-cli-test";
    std::filesystem::create_directories(dir);
    const auto file = dir / "plain-file";
    std::ofstream(file) << "not a folder";
    testing::internal::CaptureStderr();
    // A folder cannot be created beneath a plain file, whatever the user's rights, so this fails
    // even for root, where permission bits would not stop it.
    EXPECT_EQ(run({"--headless", "--frames", "1", "--data-dir", (file / "data").string()}), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot keep saved progress"), std::string::npos) << err;
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, HeadlessRunOfTheGameplaySceneSavesWhatQuitWrites) {
    const auto dir = std::filesystem::temp_directory_path() / "cellblock-cli-quit";
    // Clears what an earlier run may have left, so the value read below can only come from this
    // one.
    std::filesystem::remove_all(dir);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--headless", "--scene", "Gameplay", "--frames", "30", "--data-dir", dir.string()}), 0);
    testing::internal::GetCapturedStderr();
    std::string error;
    auto store = cb::Store::open(dir, &error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->getInt("InventoryStoredToLoad"), 1) << "the quit hook ran before the store was saved";
    // Closes the store before its folder is deleted.
    store.reset();
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, RefusedFirstSceneEndsAHeadlessRunWithStatusTwo) {
    const auto dir = std::filesystem::temp_directory_path() / "cellblock-cli-refused";
    std::filesystem::create_directories(dir);
    // Valid JSON with a number where the name belongs, so the refusal concerns the scene's content
    // and not its syntax.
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
    // This run is in the test process, so the variable is removed again afterwards to keep it from
    // later tests.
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
            // Four bytes a pixel in rows of 1280: x 20, y 380 starts at byte (380 * 1280 + 20) * 4
            // = 1945680.
            const std::uint8_t* p = &picture->pixels()[(static_cast<std::size_t>(y) * 1280 + x) * 4];
            sum += p[0] + p[1] + p[2];
            ++n;
        }
    }
    EXPECT_EQ(picture->width, 1280);
    // Each sample adds three channels, 0 to 765 in all, so a mean below 150 is under 50 a channel
    // over the 260 by 60 patch.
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
    // Stops after a key's colon, as a write cut off midway would, so it does not parse as JSON.
    std::ofstream(dir / "config" / "settings.json") << "{\"version\": 1, \"musicVolume\": ";
    // Both runs share these arguments and folders, so the second one meets what the first left
    // behind.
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
    // Exactly one: the damaged file was renamed and kept, not deleted or copied twice.
    EXPECT_EQ(aside, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(args), 0);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("was damaged"), std::string::npos) << "said once: " << err;
    std::filesystem::remove_all(dir);
}
