// The character pack beside the physics it calls:
//  - 100 hit-scan shots a frame through a hall of 1,000 colliders (boxes, balls and capsules, a tenth
//    of them triggers), each shot one ray with the 64-hit limit: the pack's guns (spread, the nearest
//    solid hit, the hit record sent as "OnHit", flash, tracer, impact mark, spark and sounds) beside the
//    same 100 ray casts made straight on the physics world; both run the engine's frame after them.
// At the end it prints the pack's time over the plain ray casts' and the time per shot.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/backend/Presentation.h"
#include "platform/character/CharacterTypes.h"
#include "platform/character/HitScanGun.h"
#include "platform/engine/Binding.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"

using namespace cb;

namespace {

constexpr int kColliders = 1000, kShots = 100;
constexpr double kFrame = 1.0 / 60.0;

struct Lane {
    Vec3 from, to;
};

// The hall and the lanes of fire, the same for both sides.
struct Range {
    Engine engine;
    PhysicsWorld* world = nullptr;
    std::vector<Lane> lanes;

    Range() {
        Log::setEcho(false);
        registerEngineTypes();
        registerRenderTypes();
        registerUiTypes();
        registerAudioTypes();
        registerAnimTypes();
        registerPhysicsTypes();
        registerCharacterTypes();
        world = &installPhysics(engine);
        installNullPresentation(engine);
        std::mt19937 rng(5);
        auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        for (int i = 0; i < kColliders; ++i) {
            Object* o = engine.createObject("Thing");
            o->setPosition({uni(-20, 20), uni(0, 8), uni(-20, 20)});
            o->setRotation(Quat::euler(uni(0, 360), uni(0, 360), uni(0, 360)));
            Collider* c = nullptr;
            switch (i % 3) {
                case 0: {
                    auto* b = o->addComponent<BoxCollider>();
                    b->size = {uni(0.3f, 2), uni(0.3f, 2), uni(0.3f, 2)};
                    c = b;
                    break;
                }
                case 1: {
                    auto* s = o->addComponent<SphereCollider>();
                    s->radius = uni(0.2f, 1);
                    c = s;
                    break;
                }
                default: {
                    auto* cap = o->addComponent<CapsuleCollider>();
                    cap->radius = uni(0.2f, 0.5f);
                    cap->height = uni(1, 2.5f);
                    c = cap;
                }
            }
            c->isTrigger = i % 10 == 0;
        }
        for (int i = 0; i < kShots; ++i) {
            lanes.push_back({{uni(-20, 20), uni(0.5f, 7), -24}, {uni(-20, 20), uni(0.5f, 7), 24}});
        }
        world->syncTransforms();
        engine.runFrames(2);
    }
};

std::vector<HitScanGun*> arm(Range& r, bool effects) {
    std::vector<HitScanGun*> guns;
    auto look = std::make_shared<Material>();
    for (const Lane& l : r.lanes) {
        Object* o = r.engine.createObject("Gun");
        o->setPosition(l.from);
        auto* g = o->addComponent<HitScanGun>();
        g->fireRate = 0;
        g->magazineSize = g->ammo = 1 << 30;
        g->range = 60;
        g->spread = 0;  // the very rays the plain side casts
        if (effects) {
            g->flashMaterial.ptr = g->tracerMaterial.ptr = g->impactMaterial.ptr = look;
            g->shotSound.ptr = AudioClip::make("gunshot", 0.3f);
            g->impactSound.ptr = AudioClip::make("impact", 0.1f);
        }
        guns.push_back(g);
    }
    return guns;
}

// One frame of the pack's shots; returns how many hit something solid.
int packFrame(Range& r, const std::vector<HitScanGun*>& guns) {
    int hits = 0;
    for (std::size_t i = 0; i < guns.size(); ++i) {
        guns[i]->fire(r.lanes[i].to);
        hits += guns[i]->lastShot().hit;
    }
    r.engine.frame(kFrame);
    return hits;
}

// One frame of the same rays cast straight on the world, the nearest solid hit picked out.
int plainFrame(Range& r, std::vector<RaycastHit>& hits) {
    int solid = 0;
    for (const Lane& l : r.lanes) {
        const int n = r.world->raycastNonAlloc(l.from, l.to - l.from, hits.data(), HitScanGun::kMaxHits, 60,
                                               PhysicsWorld::defaultRaycastLayers, QueryTriggers::Hit);
        for (int k = 0; k < n; ++k) {
            if (!hits[static_cast<std::size_t>(k)].isTrigger) {
                ++solid;
                break;
            }
        }
    }
    r.engine.frame(kFrame);
    return solid;
}

std::map<std::string, double> gInTurn;

void BM_Shots_Pack(benchmark::State& state) {
    Range r;
    const std::vector<HitScanGun*> guns = arm(r, state.range(0) != 0);
    long long hits = 0, shots = 0;
    for (auto _ : state) {
        hits += packFrame(r, guns);
        shots += kShots;
    }
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(shots);
    state.counters["us_per_shot"] = benchmark::Counter(
        static_cast<double>(shots), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}
BENCHMARK(BM_Shots_Pack)->Arg(1)->ArgName("effects")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Shots_Pack)->Arg(0)->ArgName("effects")->Unit(benchmark::kMicrosecond);

void BM_Shots_RaysOnly(benchmark::State& state) {
    Range r;
    std::vector<RaycastHit> hits(HitScanGun::kMaxHits);
    long long solid = 0, shots = 0;
    for (auto _ : state) {
        solid += plainFrame(r, hits);
        shots += kShots;
    }
    state.counters["hit_share"] = static_cast<double>(solid) / static_cast<double>(shots);
    state.counters["us_per_shot"] = benchmark::Counter(
        static_cast<double>(shots), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}
BENCHMARK(BM_Shots_RaysOnly)->Unit(benchmark::kMicrosecond);

// Both sides a frame each in turn, so a busy machine slows them alike: the steadier ratio.
void BM_Shots_InTurn(benchmark::State& state) {
    Range pack, plain;
    const std::vector<HitScanGun*> guns = arm(pack, true);
    std::vector<RaycastHit> hits(HitScanGun::kMaxHits);
    using Clock = std::chrono::steady_clock;
    Clock::duration packTime{}, plainTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(packFrame(pack, guns));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(plainFrame(plain, hits));
        packTime += t1 - t0;
        plainTime += Clock::now() - t1;
    }
    const double ratio = std::chrono::duration<double>(packTime) / std::chrono::duration<double>(plainTime);
    state.counters["pack_over_plain"] = ratio;
    gInTurn["ratio"] = ratio;
    gInTurn["us_per_shot"] = std::chrono::duration<double, std::micro>(packTime).count() /
                             static_cast<double>(state.iterations() * kShots);
}
BENCHMARK(BM_Shots_InTurn)->Unit(benchmark::kMicrosecond)->MinTime(2);

class Summary : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string name = r.benchmark_name();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                seconds[r.run_name.str()] = r.GetAdjustedRealTime();
                medians.insert(r.run_name.str());
            } else if (r.run_type == Run::RT_Iteration && !medians.count(r.run_name.str())) {
                seconds[r.run_name.str()] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const std::string plain = "BM_Shots_RaysOnly";
        if (!seconds.count(plain)) return;
        for (const char* pack : {"BM_Shots_Pack/effects:1", "BM_Shots_Pack/effects:0"}) {
            if (!seconds.count(pack)) continue;
            std::printf("%-30s pack / plain ray casts = %.2f (target at most 1.2), %.2f us per shot\n", pack,
                        seconds[pack] / seconds[plain], seconds[pack] / kShots);
        }
        std::printf("%-30s %.2f us per shot\n", plain.c_str(), seconds[plain] / kShots);
        if (gInTurn.count("ratio")) {
            std::printf(
                "%-30s pack / plain ray casts = %.2f (target at most 1.2), %.2f us per shot, in turn\n",
                "shots with effects", gInTurn["ratio"], gInTurn["us_per_shot"]);
        }
    }
    std::map<std::string, double> seconds;
    std::set<std::string> medians;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    benchmark::Shutdown();
    return 0;
}
