// Enemy soldiers fighting the player in a yard of 1,000 colliders: the game's largest objective holds
// 60 of them. Each frame is the whole logic and physics of the fight (the AI controllers perceive and
// decide, the motors turn, walk and fire through the character controllers, the rifles cast their
// rays and send their hit records, the physics steps); drawing, sound and the characters' models are
// left out. Frames are timed one by one: the counters give the median and the worst frame, and the
// share of the physics step in them.
//  - aware: 60 soldiers that know where the player is: they aim, fire (8 rounds a second each, with
//    reloads) and keep their distance.
//  - watching: 60 soldiers that have not seen him, each looking his way from within sight distance, so
//    every one runs its sight test (one ray, up to 64 hits) every frame; walls around the player keep
//    them from ever seeing him.
//  - aware, holding fire: the first case with Fire off, to show what the shots cost.
// Target: the median frame under 1 ms on one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/character/AIController.h"
#include "platform/character/Attacker.h"
#include "platform/character/CharacterHealth.h"
#include "platform/character/CharacterMotor.h"
#include "platform/character/CharacterPack.h"
#include "platform/character/CharacterTypes.h"
#include "platform/character/HitScanGun.h"
#include "platform/character/PlayerController.h"
#include "platform/character/ThirdPersonCamera.h"
#include "platform/engine/Binding.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"

using namespace cb;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kSoldiers = 60, kColliders = 1000, kFrames = 600;
using Clock = std::chrono::steady_clock;

// Brackets the physics step: added before the physics world and after it, the two see its time.
struct StepTimer : Subsystem {
    Clock::time_point* mark;
    double* total;
    bool opens;
    StepTimer(Clock::time_point* m, double* t, bool o) : mark(m), total(t), opens(o) {}
    void fixedStep(float) override {
        if (opens)
            *mark = Clock::now();
        else
            *total += std::chrono::duration<double>(Clock::now() - *mark).count();
    }
};

enum class Mode { Aware, Watching, HoldingFire };

class Fight {
  public:
    explicit Fight(Mode mode) {
        engine.addSubsystem(std::make_unique<StepTimer>(&mark_, &physics, true));
        installPhysics(engine);
        engine.addSubsystem(std::make_unique<StepTimer>(&mark_, &physics, false));
        installCharacterPack(engine, std::make_unique<CharacterPack>());
        std::mt19937 rng(11);
        auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };

        Object* ground = engine.createObject("Ground");
        ground->setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->size = {200, 1, 200};
        int colliders = 1;
        if (mode == Mode::Watching) {
            for (int side = 0; side < 4; ++side) {
                Object* wall = engine.createObject("Wall");
                const float a = side * 90.0f * kDeg2Rad;
                wall->setPosition({4 * std::sin(a), 2, 4 * std::cos(a)});
                wall->setRotation(Quat::euler(0, side * 90.0f, 0));
                wall->addComponent<BoxCollider>()->size = {8.5f, 4, 0.5f};
                ++colliders;
            }
        }
        // Crates, barrels and posts over the yard, a tenth of them trigger volumes; none on the player.
        while (colliders < kColliders) {
            const Vec3 at{uni(-45, 45), uni(0, 6), uni(-45, 45)};
            if (at.x * at.x + at.z * at.z < 36) continue;
            Object* o = engine.createObject("Thing");
            o->setPosition(at);
            o->setRotation(Quat::euler(0, uni(0, 360), 0));
            Collider* c = nullptr;
            if (colliders % 3 == 0) {
                auto* b = o->addComponent<BoxCollider>();
                b->size = {uni(0.4f, 1.6f), uni(0.4f, 1.6f), uni(0.4f, 1.6f)};
                c = b;
            } else if (colliders % 3 == 1) {
                auto* s = o->addComponent<SphereCollider>();
                s->radius = uni(0.2f, 0.8f);
                c = s;
            } else {
                auto* cap = o->addComponent<CapsuleCollider>();
                cap->radius = uni(0.2f, 0.4f);
                cap->height = uni(1, 2);
                c = cap;
            }
            c->isTrigger = colliders % 10 == 0;
            ++colliders;
        }

        Object* player = engine.createObject("Player");
        player->setTag("Player");
        player->setPosition({0, 0.08f, 0});
        standing(*player);
        player->addComponent<PlayerController>();
        player->addComponent<CharacterMotor>();
        auto* health = player->addComponent<CharacterHealth>();
        health->health = health->maxHealth = 1e9f;
        engine.createObject("Camera")->addComponent<ThirdPersonCamera>()->target = player;

        for (int i = 0; i < kSoldiers; ++i) {
            const float a = i * (360.0f / kSoldiers) * kDeg2Rad;
            const float r = mode == Mode::Watching ? uni(8, 18) : uni(6, 24);
            Object* o = engine.createObject("Soldier");
            o->setTag("enemy");
            o->setPosition({r * std::sin(a), 0.08f, r * std::cos(a)});
            // Facing the player.
            o->setRotation(Quat::euler(0, a * kRad2Deg + 180, 0));
            standing(*o);
            auto* motor = o->addComponent<CharacterMotor>();
            o->addComponent<CharacterHealth>()->health = 1e9f;
            auto* ai = o->addComponent<AIController>();
            ai->Fire = mode == Mode::Aware;
            ai->Look = true;
            ai->NoticeDistance = 2;
            ai->SightDistance = 30;
            ai->MinStandDistance = 5;
            ai->MaxStandDistance = 20;
            Object* rifle = engine.createObject("Rifle", o);
            rifle->setLocalPosition({0.2f, 1.4f, 0.4f});
            auto* gun = rifle->addComponent<HitScanGun>();
            gun->damage = 25;
            gun->fireRate = 8;
            gun->magazineSize = gun->ammo = 30;
            gun->reloadTime = 1.6f;
            gun->range = 120;
            gun->spread = 1.2f;
            auto* hurt = rifle->addComponent<Attacker>();
            hurt->amount = 20;
            hurt->tags = {"Player"};
            motor->weapons = {gun};
            soldiers_.push_back(ai);
        }
        engine.frame(kFrame);  // starts everything and builds the physics world
        if (mode == Mode::Watching) return;
        HitInfo hit;
        for (AIController* ai : soldiers_) engine.sendMessage(&ai->object(), "OnHit", Value::ofData(hit));
        for (int i = 0; i < 30; ++i) engine.frame(kFrame);  // aims settle
    }

    // One frame's wall time.
    double frame() {
        const auto t0 = Clock::now();
        engine.frame(kFrame);
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }
    int aware() const {
        return static_cast<int>(std::count_if(soldiers_.begin(), soldiers_.end(),
                                              [](const AIController* ai) { return ai->isAware(); }));
    }
    double physics = 0;

  private:
    static void standing(Object& o) {
        auto* cc = o.addComponent<CharacterController>();
        cc->height = 1.8f;
        cc->radius = 0.35f;
        cc->center = {0, 0.9f, 0};
    }
    Engine engine;
    Clock::time_point mark_;
    std::vector<AIController*> soldiers_;
};

struct Row {
    std::string name;
    double medianMs, worstMs, physicsShare;
    int aware;
};
std::vector<Row> gRows;

void run(benchmark::State& state, Mode mode, const char* name) {
    std::vector<double> times;
    double physics = 0, total = 0;
    int aware = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fight = std::make_unique<Fight>(mode);
        fight->physics = 0;
        state.ResumeTiming();
        for (int i = 0; i < kFrames; ++i) {
            const double t = fight->frame();
            times.push_back(t);
            total += t;
        }
        physics += fight->physics;
        aware = fight->aware();
        state.PauseTiming();
        fight.reset();
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    const Row row{name, times[times.size() / 2] * 1e3, times.back() * 1e3, physics / total, aware};
    state.counters["median_ms"] = row.medianMs;
    state.counters["worst_ms"] = row.worstMs;
    state.counters["physics_share"] = row.physicsShare;
    state.counters["aware"] = row.aware;
    gRows.push_back(row);
}

class Summary : public benchmark::ConsoleReporter {
  public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Row& r : gRows) {
            std::printf(
                "%-22s median %.3f ms, worst %.3f ms per frame, physics step %.0f%%, %d of %d aware"
                " (target: median under 1 ms)\n",
                r.name.c_str(), r.medianMs, r.worstMs, r.physicsShare * 100, r.aware, kSoldiers);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    Log::setEcho(false);
    registerEngineTypes();
    registerPhysicsTypes();
    registerRenderTypes();
    registerUiTypes();
    registerAudioTypes();
    registerAnimTypes();
    registerCharacterTypes();
    struct Named {
        Mode mode;
        const char* name;
    };
    for (const Named n : {Named{Mode::Aware, "aware"}, Named{Mode::Watching, "watching"},
                          Named{Mode::HoldingFire, "aware_holding_fire"}}) {
        benchmark::RegisterBenchmark(n.name, [n](benchmark::State& s) { run(s, n.mode, n.name); })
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
