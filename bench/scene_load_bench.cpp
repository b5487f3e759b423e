// Loading a 5,000-object scene file, reading the file included: the target is under 50 ms in a
// release build.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/Binding.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneFile.h"

namespace {

// Times loading a generated JSON scene of 1,000 groups of five objects into an engine. The two
// component types publish their fields and the Go operation under the names that the generated
// text uses. A fixture registers them and writes that text to a temporary file, which the
// benchmark then loads over and over. Between loads it swaps in an empty scene with the timer
// paused, so a timed load never includes tearing down the previous one.
struct BenchMover : cb::Component {
    float speed = 0;
    cb::Vec3 direction;
    std::string label;
    cb::Ref<cb::Object> target;
    std::vector<cb::Vec3> stops;
    void Go() {}
    static void describe(cb::Type<BenchMover>& t) {
        t.field("speed", &BenchMover::speed)
            .field("direction", &BenchMover::direction)
            .field("label", &BenchMover::label)
            .field("target", &BenchMover::target)
            .field("stops", &BenchMover::stops)
            .op("Go", &BenchMover::Go);
    }
};

struct BenchSwitch : cb::Component {
    bool on = false;
    std::int32_t count = 0;
    std::vector<cb::Binding> onClick;
    static void describe(cb::Type<BenchSwitch>& t) {
        t.field("on", &BenchSwitch::on)
            .field("count", &BenchSwitch::count)
            .field("onClick", &BenchSwitch::onClick);
    }
};

// 1,000 groups of a parent and four children: every object has a transform, the parents a mover whose
// target is a child, the children a switch with a binding to their parent's mover.
std::string sceneText() {
    std::ostringstream s;
    s << "{\"objects\": [\n";
    for (int g = 0; g < 1000; ++g) {
        // The comma goes before a group, not after it, because JSON allows none after the last
        // element. The heading wraps at 360, so group 725 is turned by 5 degrees.
        s << (g ? ",\n" : "") << "{\"name\": \"Group" << g << "\", \"id\": \"g" << g
          << "\", \"tag\": \"enemy\", \"position\": [" << g << ", 0, " << -g << "], \"rotation\": [0, "
          << g % 360 << ", 0],\n \"components\": [{\"type\": \"BenchMover\", \"speed\": " << g * 0.5
          << ", \"direction\": [0, 0, 1], \"label\": \"group " << g << "\", \"target\": \"#g" << g
          << "c0\", \"stops\": [[0, 0, 0], [1, 0, 1], [2, 0, 2]]}],\n \"children\": [";
        // Child 0 of group 7 has the id g7c0, which the parent's target names before the child
        // appears in the text. The binding points back up to g7, so a load has references to
        // resolve in both directions.
        for (int c = 0; c < 4; ++c) {
            s << (c ? ", " : "") << "{\"name\": \"Child" << c << "\", \"id\": \"g" << g << "c" << c
              << "\", \"position\": [0, " << c
              << ", 0], \"scale\": [1, 1, 1], \"components\": [{\"type\": "
                 "\"BenchSwitch\", \"on\": true, \"count\": "
              << c << ", \"onClick\": [{\"target\": \"#g" << g
              << "\", \"component\": \"BenchMover\", \"op\": \"Go\"}]}]}";
        }
        s << "]}";
    }
    s << "\n]}\n";
    return s.str();
}

struct SceneFileFixture {
    std::filesystem::path file;
    SceneFileFixture() {
        cb::Log::setEcho(false);
        cb::registerEngineTypes();
        cb::registry().add<BenchMover>("BenchMover");
        cb::registry().add<BenchSwitch>("BenchSwitch");
        // The process id keeps two runs at the same time from sharing a file.
        file = std::filesystem::temp_directory_path() /
               ("cb_scene_bench_" + std::to_string(::getpid()) + ".json");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before anything loads it.
        std::ofstream(file) << sceneText();
    }
    ~SceneFileFixture() { std::filesystem::remove(file); }
};

void BM_LoadSceneFile5000Objects(benchmark::State& state) {
    // Declared before the engine, so the file is removed only after the engine is gone.
    SceneFileFixture fixture;
    cb::Engine engine;
    const cb::SceneSource empty = cb::sceneFromText("Empty", R"({"objects": []})", "empty.json");
    const cb::SceneSource scene = cb::sceneFromFile(fixture.file.string());
    for (auto _ : state) {
        if (!engine.loadSceneNow(scene)) state.SkipWithError(engine.sceneLoadError().c_str());
        state.PauseTiming();
        if (engine.objects().size() != 5000) state.SkipWithError("wrong object count");
        engine.loadSceneNow(empty);  // the unload of the big scene is not part of the figure
        state.ResumeTiming();
    }
    // The fixture is still alive here, so the file exists to be measured.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(fixture.file));
}
BENCHMARK(BM_LoadSceneFile5000Objects)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
