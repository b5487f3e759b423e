/*
 * Reads the command line, sets up the engine in a fixed order and runs it in one of several ways:
 * a replay, a scenario, the bot, a window or headless. The order is store, build list, player
 * settings, subsystems, then the first scene, and a failure in the store or the build list ends
 * the run before anything is played. After the run the recorder finishes first, then the
 * components get their quit message, and the store closes last. Exit status 2 stands for a run
 * that could not be set up or started, and a later failure does not replace an earlier one.
 */
#include "app/Game.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "app/Autoplay.h"
#include "app/Desktop.h"
#include "app/FirstScene.h"
#include "app/Options.h"
#include "app/Replay.h"
#include "app/Scenario.h"
#include "app/Subsystems.h"
#include "app/Types.h"
#include "options/PlayerSettings.h"
#include "options/SettingsNotice.h"
#include "platform/engine/ApplicationQuit.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/Store.h"

namespace cb {
namespace {

// Initialized with the other globals before main runs, so start-up times include the parsing and
// loading done there. The clock is steady, so a change of the system time does not disturb them.
const std::chrono::steady_clock::time_point gProcessStart = std::chrono::steady_clock::now();

// A variable that is set but empty counts as unset. With XDG_DATA_HOME=/x the folder is
// /x/cellblock; with neither variable it is relative to the working directory.
std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/cellblock";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/cellblock";
    return ".cellblock";
}

std::string defaultConfigDir() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/cellblock";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/cellblock";
    return ".cellblock";
}

// CELLBLOCK_ASSETS wins over the folder fixed at build time. Both are defaults; --assets goes
// before them.
std::string defaultAssetDir() {
    if (const char* env = std::getenv("CELLBLOCK_ASSETS"); env && *env) return env;
    return CELLBLOCK_ASSET_DIR;
}

// Digits alone, so "-1" and "1.5" are not numbers here and are looked up as scene names.
bool isNumber(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Bounds as a person writes them: 1000000 and 0.0001, not 1.000000e+06.
std::string plain(double v) {
    std::ostringstream s;
    s.imbue(std::locale::classic());
    // Fixed notation writes 15 decimals, which are trimmed below: 0.0001 comes out as
    // 0.000100000000000 and is cut to 0.0001, and 1000000 loses its zeros and then the bare point.
    // The classic locale makes sure the point is a '.', which the trimming looks for.
    s << std::setprecision(15) << (std::fabs(v) < 1e15 ? std::fixed : std::defaultfloat) << v;
    std::string text = s.str();
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

// A number option, finite and within [lo, hi]; whole numbers only when `whole`. The message names
// the bounds and what was given, so a typo reads as one short line.
CLI::Validator within(double lo, double hi, bool whole, const std::string& unit) {
    const std::string expected = "expected " + std::string(whole ? "a whole number" : "a number") + unit +
                                 " from " + plain(lo) + " to " + plain(hi);
    // The lambda copies the bounds and the message because it is called at parse time, after this
    // function has returned. An empty string accepts the value; other text becomes the error.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            const char* end = text.data() + text.size();
            double v = 0;
            bool read = false;
            if (whole) {
                // Whole numbers are read as integers, so "1.5" stops at the point and is refused
                // instead of being rounded. A number too large for long long fails through the
                // error code.
                long long n = 0;
                const auto r = std::from_chars(text.data(), end, n);
                read = r.ec == std::errc() && r.ptr == end;
                v = static_cast<double>(n);
            } else {
                const auto r = std::from_chars(text.data(), end, v);
                read = r.ec == std::errc() && r.ptr == end;
            }
            // The finite test is needed for "nan": it parses as a double, and both comparisons
            // with the bounds are false for it. The test on the end pointer refuses trailing text
            // such as "10x".
            if (!read || !std::isfinite(v) || v < lo || v > hi) {
                // Long input is cut to 40 characters so that the message stays short.
                return expected + ", got " + (text.size() > 40 ? text.substr(0, 40) + "..." : text);
            }
            return {};
        },
        plain(lo) + ".." + plain(hi));
}

// Queues the first scene: a build index, a scene name, or the path of a scene file.
bool loadFirstScene(Engine& engine, const std::string& scene) {
    if (scene.empty()) return engine.loadSceneNow(firstSceneIndex(engine));
    // Digits are tried as a build index before names are looked at, so a scene named with digits
    // alone can be reached by its index but not by its name.
    if (isNumber(scene)) {
        const int count = static_cast<int>(engine.buildList().size());
        int index = -1;
        const auto r = std::from_chars(scene.data(), scene.data() + scene.size(), index);
        // A number too large for int fails through the error code; one that fits is held against
        // the list's size. With five scenes, 4 is the last that passes.
        if (r.ec != std::errc() || index >= count) {
            Log::error("--scene " + (scene.size() > 40 ? scene.substr(0, 40) + "..." : scene) +
                       ": no scene with that build index (the build list has 0 to " +
                       std::to_string(count - 1) + ")");
            return false;
        }
        return engine.loadSceneNow(index);
    }
    // A slash or a .json ending marks a path; other text is looked up as a name in the build list,
    // where the first match wins.
    const bool looksLikeFile = scene.find('/') != std::string::npos || scene.ends_with(".json");
    if (looksLikeFile) return engine.loadSceneNow(sceneFromFile(scene));
    for (std::size_t i = 0; i < engine.buildList().size(); ++i) {
        if (engine.buildList()[i].name == scene) return engine.loadSceneNow(static_cast<int>(i));
    }
    Log::error("no scene named " + scene + " in the build list");
    return false;
}

int runHeadless(Engine& engine, const Options& o) {
    // Failures are compared with this count because a failed load before the loop must not end the
    // run on its first frame.
    const int failuresBefore = engine.sceneLoadFailures();
    long long frames = 0;
    // Seconds count frame time, not game time: a frozen game (a dialog, the camera tour) still ends.
    const double start = engine.time().unscaledTime;
    while (!engine.quitRequested()) {
        // The limits are tested before the frame, so --frames 0 runs none. When both limits are
        // given, the first one reached ends the run.
        if (o.frames >= 0 && frames >= o.frames) break;
        // Adding frame times can land just under the limit, as ten times 0.1 does in doubles; the
        // margin keeps that from costing an extra frame.
        if (o.seconds >= 0 && engine.time().unscaledTime - start + 1e-9 >= o.seconds) break;
        if (o.frames < 0 && o.seconds < 0 && frames >= 600) break;  // ten seconds unless told otherwise
        engine.frame(o.frameTime);
        ++frames;
        // A refused scene ends a headless run: there is no menu to fall back on.
        if (engine.sceneLoadFailures() != failuresBefore) return 2;
    }
    return 0;
}

}  // namespace

std::chrono::steady_clock::time_point processStart() {
    return gProcessStart;
}

// Returns the process's exit status. Bad options, help and version return before anything is
// created.
int runGame(int argc, char** argv) {
    Options o;
    CLI::App cli("Cellblock: five prison-break and rescue missions.", "cellblock");
    cli.set_version_flag("--version", std::string("cellblock ") + CELLBLOCK_VERSION);
    cli.add_flag("--headless", o.headless,
                 "Run without window, sound or input devices, at a fixed frame time");
    cli.add_option("--scene", o.scene,
                   "First scene: a name, a build index, or the path of a scene file (default: the consent "
                   "screen, which goes on to the menu once answered)");
    // The checks start at 0, so a negative count cannot be typed and is free to mean "no limit" in
    // the loops.
    cli.add_option("--frames", o.frames, "Stop after N frames")->check(within(0, 1e9, true, " of frames"));
    cli.add_option("--seconds", o.seconds, "Stop after S seconds of play (frame time, frozen or not)")
        ->check(within(0, 1e6, false, " of seconds"));
    cli.add_option("--frame-time", o.frameTime, "Headless frame time in seconds (default 1/60)")
        ->check(within(1e-4, 1, false, " of seconds"));
    cli.add_option("--seed", o.seed, "Seed of the game's random numbers");
    cli.add_option("--scenario", o.scenario,
                   "Play a scenario file headless; exit 0 pass, 1 fail, 2 malformed");
    auto* record = cli.add_option(
        "--record", o.record, "Write the run's input, where it started and how it ended to a replay file");
    auto* replay =
        cli.add_option("--replay", o.replay,
                       "Play a replay file back headless; exit 0 when it ends as recorded, 1 when it "
                       "does not, 2 when it cannot be played");
    // Giving both is a parse error: a replay's input comes from its file, so there is nothing new
    // to record.
    replay->excludes(record);
    cli.add_option("--data-dir", o.dataDir, "Folder of saved progress (default $XDG_DATA_HOME/cellblock)");
    cli.add_option("--config-dir", o.configDir,
                   "Folder of the player's settings (default $XDG_CONFIG_HOME/cellblock)");
    cli.add_option("--assets", o.assetDir, "Folder of the game's data (scenes, templates, sounds)");
    CLI::Option* autoplay =
        cli.add_flag("--autoplay", o.autoplay,
                     "The bot plays headless, through input, from the first scene; exit 0 when the mission's "
                     "success dialog opens, 1 when it gives up");
    cli.add_option(
           "--mission", o.mission,
           "With --autoplay: the mission to win (0-4); the ones the mission list keeps locked are won "
           "first")
        ->check(CLI::Range(0, 4))
        ->needs(autoplay);
    cli.add_flag("--autoplay-chain", o.autoplayChain,
                 "With --autoplay: go on through the next-mission button after every success, to the last")
        ->needs(autoplay);
    cli.add_flag("--profile", o.profile,
                 "With --autoplay: print how long the frames took in wall time, the engine's and the bot's, "
                 "the start-up times and the session's peak memory")
        ->needs(autoplay);
    cli.add_option("--ads", o.ads, "How the ad networks answer: fill (default), nofill or offline")
        ->check(CLI::IsMember({"fill", "nofill", "offline"}));
    cli.add_flag("--windowed", o.windowed, "Open in a window");
    cli.add_flag("--fullscreen", o.fullscreen, "Open full screen");
    cli.add_option("--size", o.size, "Window size WxH");
    // 0 is accepted and leaves the player's own cap in force, since the code that uses it asks for
    // a value above 0.
    cli.add_option("--fps", o.fps, "Frame rate cap")->check(within(0, 1000, true, " of frames a second"));
    cli.add_option("--screenshot", o.screenshot, "Write a PNG of the frame after --frames N");
    cli.add_flag("--background-sound", o.backgroundSound,
                 "Keep the sound playing when the window loses focus");
    cli.add_flag("--gles", o.gles, "Draw on an OpenGL ES 3.0 context (as phones have) instead of OpenGL 3.3");
    cli.add_flag("--inspector", o.inspector, "Open the inspector at start (F1 opens and closes it)");
    // Help and version arrive as exceptions that derive from ParseError, so their handlers must
    // come first; otherwise --help would be printed as an error and exit with 2.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << cli.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::cout << cli.version() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << "cellblock: " << e.what() << " (see --help)\n";
        return 2;
    }
    // Asks whether the option was given, not what its value is, so a seed that happens to equal
    // the default still counts as given.
    o.seedGiven = cli.count("--seed") > 0;
    if (o.autoplay && !o.scenario.empty()) {
        std::cerr << "cellblock: --autoplay and --scenario do not go together (see --help)\n";
        return 2;
    }
    // A scenario and the bot supply the input themselves, so both force headless whether or not
    // the flag was given.
    if (!o.scenario.empty() || o.autoplay) o.headless = true;
    // Defaults are filled in after parsing, so the environment is consulted just for folders that
    // were not named.
    if (o.dataDir.empty()) o.dataDir = defaultDataDir();
    if (o.configDir.empty()) o.configDir = defaultConfigDir();
    if (o.assetDir.empty()) o.assetDir = defaultAssetDir();

    if (!o.replay.empty()) {
        if (!o.scenario.empty()) {
            std::cerr << "cellblock: --replay plays its own input; it takes no --scenario\n";
            return 2;
        }
        // Leaves before this function registers types, creates an engine or opens the store;
        // runReplay gets the options with their folders filled in.
        return runReplay(o);
    }
    registerAllTypes();

    Engine engine;
    // Seeded before a subsystem or scene can draw a number, so that the same seed gives the same
    // sequence from the start.
    engine.random().seed(o.seedGiven ? o.seed : Random::defaultSeed);
    engine.assets().setRoot(o.assetDir);
    std::string error;
    // Without a store there is nowhere to keep progress, so the run ends here and does not play on
    // and lose it.
    std::unique_ptr<Store> store = Store::open(o.dataDir, &error);
    if (!store) {
        std::cerr << "cellblock: cannot keep saved progress: " << error << "\n";
        return 2;
    }
    engine.setStore(std::move(store));

    std::vector<SceneSource> scenes = loadBuildList(engine, o.assetDir, &error);
    // An empty list has two causes: the loading failed and left a message, or the list has no
    // scenes and the message is empty.
    if (scenes.empty()) {
        std::cerr << "cellblock: " << (error.empty() ? "no scenes in the build list" : error) << "\n";
        return 2;
    }
    engine.setBuildList(std::move(scenes));
    // Read before the window opens: it opens as the player left it.
    std::string damaged;
    PlayerSettings::of(engine).load(o.configDir, &damaged);
    if (!damaged.empty()) Log::warning(damaged);
    installSubsystems(engine, o);
    // Applied after the subsystems are installed, when the devices that the settings act on are
    // there and the overrides of this run have been set.
    PlayerSettings::of(engine).apply(engine);
    // The log has the warning already; this one is for the player, and it has to wait until the
    // subsystems are on the engine.
    if (!damaged.empty()) {
        SettingsNotice::show(engine,
                             "Your settings file was damaged. It has been set aside and the default settings "
                             "are in use.");
    }

    std::unique_ptr<ReplayRecorder> recorder;
    // Created before the first scene loads, because the recorder must be told of the moments just
    // before and just after that load.
    if (!o.record.empty()) recorder = std::make_unique<ReplayRecorder>(engine, o, o.record);

    int status = 0;
    if (!o.scenario.empty()) {
        // The console tells the recorder of its scene load.
        status = runScenario(engine, o.scenario);
    } else if (o.autoplay) {
        if (recorder) recorder->beforeFirstScene();
        const bool loaded = loadFirstScene(engine, o.scene);
        if (recorder) recorder->firstSceneLoaded();
        // The bot has nothing to play without a scene, so a failed load gives 2 without starting
        // it.
        status = loaded ? runAutoplay(engine, o) : 2;
    } else {
        if (recorder) recorder->beforeFirstScene();
        const bool loaded = loadFirstScene(engine, o.scene);
        if (recorder) recorder->firstSceneLoaded();
        if (!o.headless) status = runDesktop(engine, o);
        // -1 from runDesktop means that there is no window, and the run goes on headless with the
        // scene already loaded. A failed load ends a headless run with 2.
        if (o.headless || status == -1) status = loaded ? runHeadless(engine, o) : 2;
    }
    if (recorder) {
        // Before the application's last word, which is no part of the run.
        std::string why;
        if (recorder->finish(&why)) {
            std::error_code ec;
            // The error code form of file_size does not throw, so trouble reading the size cannot
            // end the run after the replay has been written.
            std::cerr << "cellblock: wrote the replay " << o.record << " (" << recorder->frames()
                      << " frames, " << std::filesystem::file_size(o.record, ec) << " bytes)\n";
        } else {
            std::cerr << "cellblock: no replay written to " << o.record << ": " << why << "\n";
            // A missing replay fails a run that went well, but the status of a run that had
            // already failed is kept.
            if (status == 0) status = 2;
        }
        // Destroyed while the engine still exists and before the quit message goes out, which
        // keeps that message out of the recording.
        recorder.reset();
    }
    // Components save what must outlive the run, then the store makes it durable. Progress that could
    // not be written fails the run, after the store has said what was lost.
    sendApplicationQuit(engine);
    // Closing has to follow the quit message, since components may still write to the store while
    // they handle it.
    if (!engine.store().close()) {
        std::cerr << "cellblock: saved progress was not all written to " << engine.store().file().string()
                  << "\n";
        if (status == 0) status = 1;
    }
    return status;
}

}  // namespace cb
