/*
 * Steps the bot and the engine in turn until the verdict changes, the time limit runs out, the
 * game quits or a scene is refused, then reports simulated time against wall time. In each turn
 * the bot looks first and the engine then runs one frame of o.frameTime simulated seconds, however
 * long that takes on the wall clock. The wall times of missions sit in two lists that match
 * bot.runs() index for index. With --profile, two collectors are fed after each frame and printed
 * at the end, followed by the peak memory.
 */
#include "app/Autoplay.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>

#include "app/Game.h"
#include "autoplay/AutoplayBot.h"
#include "core/GameStates.h"
#include "gameplay/GameManager_KT70.h"
#include "missions/ObjectiveHandler.h"
#include "platform/nav/NavWorld.h"

namespace cb {
namespace {

using WallClock = std::chrono::steady_clock;

double since(WallClock::time_point t) {
    return std::chrono::duration<double>(WallClock::now() - t).count();
}

// Wall seconds per frame: the engine's frame in its parts (the physics steps, the rest of the update,
// drawing) and the bot's look before it.
struct Profile {
    // Parallel lists in seconds: index i in each of them belongs to the same frame.
    std::vector<float> frame, physics, update, draw, bot;

    // Below a millisecond the value is shown in whole microseconds, so 0.00025 gives "250 us";
    // from there up in milliseconds with one decimal, so 0.0025 gives "2.5 ms".
    static std::string micros(double s) {
        std::ostringstream out;
        out.setf(std::ios::fixed);
        out.precision(0);
        if (s < 1e-3) {
            out << s * 1e6 << " us";
        } else {
            out.precision(1);
            out << s * 1e3 << " ms";
        }
        return out.str();
    }
    // Takes a copy because it sorts, which would break the frame order of the recorded lists. The
    // 99% figure is the element at size * 99 / 100: with 200 frames that is index 198, the second
    // longest; with one frame it is index 0.
    static std::string spread(std::vector<float> v) {
        if (v.empty()) return "none";
        double sum = 0;
        for (float x : v) sum += x;
        std::sort(v.begin(), v.end());
        const float p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
        return micros(sum / static_cast<double>(v.size())) + " on average, 99% within " + micros(p99) +
               ", the longest " + micros(v.back());
    }
    // The engine's update time includes its physics steps, so they are subtracted here to keep the
    // printed parts from counting them twice.
    void add(const FrameTimes& t, float frameSeconds, float botSeconds) {
        frame.push_back(frameSeconds);
        physics.push_back(static_cast<float>(t.physics));
        update.push_back(static_cast<float>(t.update - t.physics));
        draw.push_back(static_cast<float>(t.draw));
        bot.push_back(botSeconds);
    }
    void print(std::ostream& out) const {
        out << "profile: " << frame.size() << " frames\n"
            << "  the engine's frame: " << spread(frame) << "\n"
            << "    physics steps:    " << spread(physics) << "\n"
            << "    the rest of it:   " << spread(update) << "\n"
            << "    drawing:          " << spread(draw) << "\n"
            << "  the bot's look:     " << spread(bot) << "\n";
    }
};

// Start-up as a player meets it, in wall seconds from the process's start, with the game seconds the
// game itself spent on the way (the consent screen, an ad, the camera tour, the intro: waits, not work).
struct StartUp {
    // A negative wall time means the mark has not been reached.
    struct Mark {
        double wall = -1, game = 0;
    };
    Mark menu, gameplay, play;
    double longestFrame = 0;  // before play
    double navBuildMs = 0;    // the gameplay scene's navigation mesh, built on its first frames

    void watch(Engine& engine, double frameSeconds) {
        // Once play is in force nothing more is measured, so later slow frames do not count toward
        // the start-up's longest one.
        if (play.wall >= 0) return;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart()).count();
        const double game = engine.time().unscaledTime;
        longestFrame = std::max(longestFrame, frameSeconds);
        const int scene = engine.activeSceneIndex();
        // Each mark is set once, on the first frame that finds its scene active; coming back to
        // the menu later does not move it.
        if (menu.wall < 0 && scene == 0) menu = {wall, game};
        if (gameplay.wall < 0 && scene == 1) gameplay = {wall, game};
        const ObjectiveHandler* handler = ObjectiveHandler::instance.get();
        const GameManager_KT70* manager = GameManager_KT70::instance.get();
        // The gameplay scene being active is not enough: both singletons must exist, the
        // objectives must have started and the manager must be in its Start state.
        if (scene == 1 && handler && handler->Started && manager && manager->State == GameStates::Start) {
            play = {wall, game};
            navBuildMs = NavWorld::of(engine).stats().buildMs;
        }
    }
    static std::string at(const Mark& m) {
        if (m.wall < 0) return "not reached";
        std::ostringstream out;
        out.setf(std::ios::fixed);
        out.precision(3);
        out << m.wall << " s";
        out.precision(1);
        out << " (" << m.game << " s of game time on the way)";
        return out.str();
    }
    void print(std::ostream& out) const {
        // A stream of its own keeps the fixed notation and precision from sticking to the caller's
        // stream. The build time arrives in milliseconds and is printed in seconds.
        std::ostringstream longest;
        longest.setf(std::ios::fixed);
        longest.precision(3);
        longest << longestFrame << " s, the navigation mesh's build " << navBuildMs / 1000 << " s";
        out << "start-up, wall seconds from the process's start:\n"
            << "  the main menu's first frame:     " << at(menu) << "\n"
            << "  the gameplay scene's first frame: " << at(gameplay) << "\n"
            << "  play in force (first objective):  " << at(play) << "\n"
            << "  the longest frame on the way:     " << longest.str() << "\n";
    }
};

// The most memory the process has held, in KiB.
long peakRssKib() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    // Linux gives ru_maxrss in KiB. It is a high-water mark that does not fall when memory is
    // freed, so it is read at the very end.
    return use.ru_maxrss;
}

// With 120 simulated and 4 wall seconds this gives "120.0 s simulated, 4.00 s wall (30x real
// time)". The ratio is left out when the wall time is zero, which would divide by zero.
std::string figures(double simulated, double wall) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(1);
    out << simulated << " s simulated, ";
    out.precision(2);
    out << wall << " s wall";
    if (wall > 0) {
        out.precision(0);
        out << " (" << simulated / wall << "x real time)";
    }
    return out.str();
}

}  // namespace

int runAutoplay(Engine& engine, const Options& o) {
    AutoplayBot bot(engine, AutoplayPlan{o.mission, o.autoplayChain});
    // The scene load failures are a running count, so a refusal during this run shows as a
    // difference from this value.
    const int failuresBefore = engine.sceneLoadFailures();
    const auto wallStart = WallClock::now();
    // Wall seconds at which each mission of bot.runs() began and was won.
    std::vector<double> began, won;
    Profile profile;
    StartUp startUp;
    int status = 0;
    while (bot.verdict() == AutoplayBot::Verdict::Playing) {
        if (engine.quitRequested()) {
            std::cerr << "cellblock: the game quit before the bot had won\n";
            status = 1;
            break;
        }
        // A negative --seconds means no limit. The limit is held against the bot's own clock, not
        // wall time.
        if (o.seconds >= 0 && bot.seconds() >= o.seconds) {
            std::cerr << "cellblock: --seconds " << o.seconds << " ran out before the bot had won\n";
            status = 1;
            break;
        }
        const auto before = WallClock::now();
        bot.beforeFrame();
        const auto looked = WallClock::now();
        // Wins are noted right after the bot's look and before the verdict can end the loop, so
        // the last mission gets its wall time as well.
        const auto& runs = bot.runs();
        while (won.size() < runs.size() && runs[won.size()].won >= 0) won.push_back(since(wallStart));
        // The look itself can settle the verdict; no further frame is run then.
        if (bot.verdict() != AutoplayBot::Verdict::Playing) break;
        engine.frame(o.frameTime);
        if (o.profile) {
            // Measured from the end of the bot's look, so the engine's share and the bot's share
            // of the turn do not overlap.
            const float frameSeconds = std::chrono::duration<float>(WallClock::now() - looked).count();
            profile.add(engine.frameTimes(), frameSeconds,
                        std::chrono::duration<float>(looked - before).count());
            startUp.watch(engine, frameSeconds);
        }
        // A refused scene leaves at once with status 2, without the summary or the profile.
        if (engine.sceneLoadFailures() != failuresBefore) {
            std::cerr << "cellblock: scene refused: " << engine.sceneLoadError() << "\n";
            return 2;
        }
        while (began.size() < bot.runs().size()) began.push_back(since(wallStart));
    }
    const double wall = since(wallStart);
    const auto& runs = bot.runs();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const MissionRun& r = runs[i];
        // Missions that were begun but not won have no end time and are left out; the size test
        // also guards the index into won.
        if (r.won < 0 || i >= won.size()) continue;
        std::cout << "autoplay: mission " << r.mission << " won"
                  << (r.deaths ? " after " + std::to_string(r.deaths) + " deaths" : std::string()) << ": "
                  << figures(r.won - r.started, won[i] - began[i]) << "\n";
    }
    // Running out of time or quitting has already set the status in the loop; giving up shows in
    // the verdict alone, so it is turned into a status here.
    if (bot.verdict() == AutoplayBot::Verdict::GaveUp) {
        std::cerr << bot.report() << "\n";
        status = 1;
    }
    std::cout << "autoplay: " << (bot.verdict() == AutoplayBot::Verdict::Won ? "won" : "not won") << ", "
              << figures(bot.seconds(), wall) << " in all\n";
    if (o.profile) {
        profile.print(std::cout);
        startUp.print(std::cout);
        // The session ends where it began: back at the menu, whose load counts toward the peak.
        if (status == 0 && engine.loadSceneNow(0)) {
            for (int i = 0; i < 60; ++i) engine.frame(o.frameTime);
        }
        std::cout << "peak memory (max RSS) of the session: " << peakRssKib() / 1024 << " MiB ("
                  << peakRssKib() << " KiB)\n";
    }
    std::cout.flush();
    return status;
}

}  // namespace cb
