// The menu's tweens advanced once a frame: a thousand running at once, beside a plain loop that eases
// the same fields in the same binary.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"

using namespace cb;

namespace {

constexpr int kTweens = 1000;
constexpr float kFrame = 1.0f / 60;

// The pointers lead to objects created through the engine member, so they are usable only while
// this struct lives. Both benchmarks build the same set.
struct Widgets {
    Engine engine;
    TweenSystem* tweens;
    std::vector<Image*> images;
    std::vector<RectTransform*> rects;
    Widgets() {
        Log::setEcho(false);
        registerUiTypes();
        tweens = &installTweens(engine);
        for (int i = 0; i < kTweens; ++i) {
            Object* o = engine.createObject("W");
            images.push_back(o->addComponent<Image>());
            rects.push_back(o->addComponent<RectTransform>());
        }
    }
};

// Loops never end, so the set stays the same size however long the benchmark runs.
void BM_TweensAdvance(benchmark::State& state) {
    Widgets w;
    for (int i = 0; i < kTweens; ++i) {
        // Deals the three kinds out in turn: of 1000 tweens, 334 are fills (i = 0, 3, ... 999),
        // 333 colours and 333 positions.
        switch (i % 3) {
            case 0:
                tween::fill(*w.images[i], 0, 1.5f).setLoopPingPong();
                break;
            case 1:
                tween::color(*w.images[i], {1, 0, 0, 1}, 1.5f).setLoopPingPong();
                break;
            default:
                tween::anchoredPosition(*w.rects[i], {0, 0, 0}, 2).setEase(Ease::BounceOut).setLoopPingPong();
                break;
        }
    }
    for (auto _ : state) {
        // A fixed step of a sixtieth of a second keeps the simulated time per iteration
        // independent of how fast the machine runs.
        w.tweens->advance(kFrame);
        benchmark::ClobberMemory();
    }
    // Counts single tweens, not frames, so the rate compares directly with the plain loop's.
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_TweensAdvance);

void BM_PlainEasingLoop(benchmark::State& state) {
    Widgets w;
    std::vector<float> t(kTweens, 0);
    for (auto _ : state) {
        for (int i = 0; i < kTweens; ++i) {
            t[i] += kFrame;
            // The fractional part of t / 1.5 makes progress repeat from 0 up to 1: t = 2 gives
            // 1.333 - 1 = 0.333. The cast truncates, which equals rounding down here because t
            // never goes negative.
            const float p = t[i] / 1.5f - static_cast<float>(static_cast<int>(t[i] / 1.5f));
            switch (i % 3) {
                case 0:
                    w.images[i]->fillAmount = 1 - p;
                    break;
                case 1:
                    w.images[i]->color = lerp(Color::white(), Color{1, 0, 0, 1}, p);
                    break;
                default:
                    w.rects[i]->anchoredPosition = lerp(Vec3{}, Vec3{0, 0, 0}, p);
                    break;
            }
        }
        // Makes the compiler treat the fields written above as observed, so the stores stay in the
        // timed loop.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_PlainEasingLoop);

}  // namespace

BENCHMARK_MAIN();
