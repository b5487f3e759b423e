// What recording costs a frame (the frame's input told apart from the last one's, the recorder's
// work inside every recorded frame), and writing and reading back a minute of play in which the mouse
// looks around every frame, the heaviest kind of replay.
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/Replay.h"
#include "app/ReplayFile.h"
#include "app/Types.h"

namespace {

cb::Input::Frame looking(int n) {
    cb::Input::Frame f;
    f.pointerX = 640;
    f.pointerY = 360;
    f.deltaX = std::round(60 * std::sin(n / 23.0)) / 10;
    f.deltaY = std::round(30 * std::cos(n / 31.0)) / 10;
    f.axes["Touch Move X"] = 0;
    f.axes["Touch Move Y"] = 0;
    f.held[static_cast<std::size_t>(cb::Key::W)] = (n / 120) % 2 == 0;
    return f;
}

void BM_RecordAFrame(benchmark::State& state) {
    const cb::Input::Frame a = looking(1), b = looking(2);
    for (auto _ : state) {
        cb::ReplayFrame entry;
        benchmark::DoNotOptimize(cb::diffReplayFrame(a, b, &entry));
    }
}
BENCHMARK(BM_RecordAFrame);

cb::ReplayFile aMinute() {
    cb::registerAllTypes();
    cb::ReplayFile file;
    file.scene = "Gameplay";
    file.frames = 3600;
    file.end.frames = 3600;
    cb::Input::Frame before;
    for (int n = 1; n <= file.frames; ++n) {
        const cb::Input::Frame now = looking(n);
        cb::ReplayFrame entry;
        entry.frame = n;
        if (cb::diffReplayFrame(before, now, &entry)) file.input.push_back(std::move(entry));
        before = now;
    }
    return file;
}

void BM_WriteAMinuteOfMouseLook(benchmark::State& state) {
    const cb::ReplayFile file = aMinute();
    std::size_t bytes = 0;
    for (auto _ : state) bytes = cb::writeReplay(file).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteAMinuteOfMouseLook)->Unit(benchmark::kMillisecond);

void BM_ReadAMinuteOfMouseLook(benchmark::State& state) {
    const std::string text = cb::writeReplay(aMinute());
    for (auto _ : state) {
        cb::ReplayFile back;
        std::string error;
        benchmark::DoNotOptimize(cb::readReplay(text, &back, &error));
    }
}
BENCHMARK(BM_ReadAMinuteOfMouseLook)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
