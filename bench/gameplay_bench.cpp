// The shipped gameplay scene's frame at the game's own scale: mission 0 played to its first objective,
// then every mission's soldiers, turrets, vehicles and objective objects put in at once. Each frame is
// the engine's whole update (logic and physics: the soldiers perceive with their sight rays, the motors
// walk and turn through their character controllers, the weapons cast their rays, the physics steps);
// drawing is left out (the null presentation, as headless). Frames are timed one by one from the
// engine's own frame times.
//  - every_mission_aware: every soldier knows where the player is: they close in, aim and fire.
//  - every_mission_unaware: the same soldiers as placed: patrolling and looking out for him.
//  - engine_floor: the first case with every component of the packages and the game switched off;
//    what is left is the engine's own frame over the same objects (colliders, physics, widgets).
//  - mission_in_play: mission 0 as a player has it, before the other missions' soldiers come in.
// Goal: at most 1 ms per frame on one core (run it pinned: taskset -c 3). --frames=N times N frames a
// run instead of 600.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "GameplayScene.h"
#include "app/Options.h"
#include "app/Subsystems.h"
#include "combat/DamageManager.h"

using namespace cb;

namespace {

int gFrames = 600;

enum class Case { Aware, Unaware, Floor, MissionInPlay };

struct Row {
    std::string name;
    double medianMs = 0, p99Ms = 0, worstMs = 0, physicsShare = 0;
    double cpuMedianMs = 0, cpuP99Ms = 0, cpuWorstMs = 0;  // the thread's own CPU time
    int soldiers = 0, aware = 0, objects = 0, switchedOff = 0;
    long long shots = 0, playerDamage = 0;
};
std::vector<Row> gRows;

void installHeadless(Engine& engine) {
    Options o;
    o.headless = true;
    installSubsystems(engine, o);
}

// The timed frames, apart, so that a profiler can be told to look at them alone
// (valgrind --tool=callgrind --toggle-collect='*playFrames*').
// Beside the engine's wall times, the CPU time the thread spent in each frame: on a machine shared
// with other work, time the core was taken away does not count in it.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

[[gnu::noinline]] void playFrames(Engine& engine, int frames, std::vector<double>& times,
                                  std::vector<double>& cpu, double& total, double& physics) {
    for (int i = 0; i < frames; ++i) {
        const double before = threadSeconds();
        engine.frame(1.0 / 60);
        cpu.push_back(threadSeconds() - before);
        const FrameTimes& t = engine.frameTimes();
        times.push_back(t.update);
        total += t.update;
        physics += t.physics;
    }
}

void run(benchmark::State& state, Case which, const char* name) {
    std::vector<double> times, cpu;
    double physics = 0, total = 0;
    Row row;
    row.name = name;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<GameplayScene>(installHeadless);
        std::string why;
        if (!scene->toPlay(&why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        if (which != Case::MissionInPlay) scene->spawnEveryMission();
        if (which == Case::Aware || which == Case::Floor) scene->alertEveryone();
        scene->keepPlayerAlive();
        scene->run(0.5);  // aims settle, the copies' first frames pass
        if (which == Case::Floor) row.switchedOff = scene->switchOffGame();
        const long long shotsBefore = scene->shotsFired();
        const long long poolBefore = DamageManager::plHP;
        state.ResumeTiming();
        playFrames(scene->engine, gFrames, times, cpu, total, physics);
        state.PauseTiming();
        row.soldiers = static_cast<int>(scene->engine.findObjectsOfType<AIController>(true).size());
        row.aware = scene->aware();
        row.shots += scene->shotsFired() - shotsBefore;
        row.playerDamage += poolBefore - DamageManager::plHP;
        row.objects = static_cast<int>(scene->engine.objects().size());
        scene.reset();
        state.ResumeTiming();
    }
    // Per run of the timed frames.
    row.shots /= static_cast<long long>(state.iterations());
    row.playerDamage /= static_cast<long long>(state.iterations());
    std::sort(times.begin(), times.end());
    row.medianMs = times[times.size() / 2] * 1e3;
    row.p99Ms = times[times.size() * 99 / 100] * 1e3;
    row.worstMs = times.back() * 1e3;
    std::sort(cpu.begin(), cpu.end());
    row.cpuMedianMs = cpu[cpu.size() / 2] * 1e3;
    row.cpuP99Ms = cpu[cpu.size() * 99 / 100] * 1e3;
    row.cpuWorstMs = cpu.back() * 1e3;
    row.physicsShare = total > 0 ? physics / total : 0;
    state.counters["median_ms"] = row.medianMs;
    state.counters["p99_ms"] = row.p99Ms;
    state.counters["worst_ms"] = row.worstMs;
    state.counters["cpu_median_ms"] = row.cpuMedianMs;
    state.counters["cpu_worst_ms"] = row.cpuWorstMs;
    state.counters["physics_share"] = row.physicsShare;
    state.counters["soldiers"] = row.soldiers;
    state.counters["aware"] = row.aware;
    state.counters["objects"] = row.objects;
    state.counters["shots"] = static_cast<double>(row.shots);
    state.counters["player_damage"] = static_cast<double>(row.playerDamage);
    gRows.push_back(row);
}

class Summary : public benchmark::ConsoleReporter {
  public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("gameplay frame, logic and physics, %u cores on the machine, one used:\n",
                    std::thread::hardware_concurrency());
        for (const Row& r : gRows) {
            std::printf(
                "%-22s median %.3f ms, 99%% within %.3f ms, worst %.3f ms (CPU time: %.3f, %.3f, %.3f ms); "
                "physics step %.0f%%; %d soldiers, %d aware, %lld shots and %lld damage to the player per "
                "run, "
                "%d objects%s (goal: at most 1 ms)\n",
                r.name.c_str(), r.medianMs, r.p99Ms, r.worstMs, r.cpuMedianMs, r.cpuP99Ms, r.cpuWorstMs,
                r.physicsShare * 100, r.soldiers, r.aware, r.shots, r.playerDamage, r.objects,
                r.switchedOff ? (", " + std::to_string(r.switchedOff) + " game components off").c_str() : "");
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    // --frames=N: timed frames per run (600 by default); fewer for a profiler.
    if (const char* frames = takeOption(argc, argv, "--frames=")) gFrames = std::max(1, std::atoi(frames));
    struct Named {
        Case which;
        const char* name;
    };
    for (const Named n :
         {Named{Case::Aware, "every_mission_aware"}, Named{Case::Unaware, "every_mission_unaware"},
          Named{Case::Floor, "engine_floor"}, Named{Case::MissionInPlay, "mission_in_play"}}) {
        benchmark::RegisterBenchmark(n.name, [n](benchmark::State& s) { run(s, n.which, n.name); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    benchmark::Shutdown();
    return 0;
}
