#include "app/Autoplay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "autoplay/AutoplayBot.h"

namespace cb {
namespace {

using WallClock = std::chrono::steady_clock;

double since(WallClock::time_point t) {
    return std::chrono::duration<double>(WallClock::now() - t).count();
}

// Wall seconds per frame: the engine's frame in its parts (the physics steps, the rest of the update,
// drawing) and the bot's look before it.
struct Profile {
    std::vector<float> frame, physics, update, draw, bot;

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
    static std::string spread(std::vector<float> v) {
        if (v.empty()) return "none";
        double sum = 0;
        for (float x : v) sum += x;
        std::sort(v.begin(), v.end());
        const float p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
        return micros(sum / static_cast<double>(v.size())) + " on average, 99% within " + micros(p99) +
               ", the longest " + micros(v.back());
    }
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
    const int failuresBefore = engine.sceneLoadFailures();
    const auto wallStart = WallClock::now();
    // Wall seconds at which each mission of bot.runs() began and was won.
    std::vector<double> began, won;
    Profile profile;
    int status = 0;
    while (bot.verdict() == AutoplayBot::Verdict::Playing) {
        if (engine.quitRequested()) {
            std::cerr << "cellblock: the game quit before the bot had won\n";
            status = 1;
            break;
        }
        if (o.seconds >= 0 && bot.seconds() >= o.seconds) {
            std::cerr << "cellblock: --seconds " << o.seconds << " ran out before the bot had won\n";
            status = 1;
            break;
        }
        const auto before = WallClock::now();
        bot.beforeFrame();
        const auto looked = WallClock::now();
        const auto& runs = bot.runs();
        while (won.size() < runs.size() && runs[won.size()].won >= 0) won.push_back(since(wallStart));
        if (bot.verdict() != AutoplayBot::Verdict::Playing) break;
        engine.frame(o.frameTime);
        if (o.profile) {
            profile.add(engine.frameTimes(), std::chrono::duration<float>(WallClock::now() - looked).count(),
                        std::chrono::duration<float>(looked - before).count());
        }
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
        if (r.won < 0 || i >= won.size()) continue;
        std::cout << "autoplay: mission " << r.mission << " won"
                  << (r.deaths ? " after " + std::to_string(r.deaths) + " deaths" : std::string()) << ": "
                  << figures(r.won - r.started, won[i] - began[i]) << "\n";
    }
    if (bot.verdict() == AutoplayBot::Verdict::GaveUp) {
        std::cerr << bot.report() << "\n";
        status = 1;
    }
    std::cout << "autoplay: " << (bot.verdict() == AutoplayBot::Verdict::Won ? "won" : "not won") << ", "
              << figures(bot.seconds(), wall) << " in all\n";
    if (o.profile) profile.print(std::cout);
    std::cout.flush();
    return status;
}

}  // namespace cb
