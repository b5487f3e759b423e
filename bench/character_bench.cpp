// The character pack beside the physics it calls, in one run. Each case builds two worlds, one through
// the pack and one doing the same physics work by hand, and steps them frame by frame in turn (the
// order swapped every frame, so a change in the shared machine's speed falls on both alike); the
// summary prints the pack's time over the plain time per case, and the cost per unit.
//  - characters: 100 characters (character controller, motor and health) wandering over a yard with
//    crates, each driven every frame; the plain side moves the same controllers by the same amounts
//    with one CharacterController::move per character per frame.
//  - shots: 100 hit-scan shots a frame through a hall of 1,000 colliders (boxes, balls and capsules, a
//    tenth of them triggers), each one ray with the 64-hit limit: the pack's guns (the nearest solid
//    hit, the hit record sent as "OnHit", flash, tracer, impact mark, spark, shot and impact sounds)
//    beside the same 100 rays cast straight on the physics world with the nearest solid hit picked out.
// A new case is one more entry in cases().
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/backend/Presentation.h"
#include "platform/character/CharacterHealth.h"
#include "platform/character/CharacterMotor.h"
#include "platform/character/CharacterPack.h"
#include "platform/character/CharacterTypes.h"
#include "platform/character/HitScanGun.h"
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

// One side of a case, stepped a frame at a time.
struct World {
    virtual ~World() = default;
    virtual void frame() = 0;
};

struct Case {
    std::string name;
    std::function<std::unique_ptr<World>()> pack, plain;
    int frames;            // per run
    double unitsPerFrame;  // what the cost is counted per (characters, shots)
    const char* unit;
    double limit;  // the most the pack may take over the plain side
};

// ---- characters ------------------------------------------------------------------------------------

constexpr int kCharacters = 100, kCrates = 60;

// Where character i heads at time t: a slow turn, different for each.
Vec3 heading(int i, double t) {
    const double a = i * 0.7 + t * (0.3 + 0.01 * (i % 7));
    return {static_cast<float>(std::cos(a)), 0, static_cast<float>(std::sin(a))};
}

// Drives a motor as an AI would: a direction at a run and a look target, every frame.
struct Wanderer : Component {
    int index = 0;
    CharacterMotor* motor = nullptr;
    void onFrame() override {
        const Vec3 d = heading(index, engine().time().time);
        motor->inputMovement(d, 1);
        motor->setLookTarget(object().position() + d * 5);
    }
};

// The same walk by hand: the motor's run speed and its pull to the ground, straight into the controller.
struct PlainWalker : Component {
    int index = 0;
    CharacterController* cc = nullptr;
    void onFrame() override {
        const float dt = engine().time().deltaTime;
        cc->move(heading(index, engine().time().time) * (5.5f * dt) + Vec3{0, -10 * dt, 0});
    }
};

class Yard : public World {
  public:
    explicit Yard(bool pack) {
        installPhysics(engine);
        if (pack) installCharacterPack(engine, std::make_unique<CharacterPack>());
        Object* ground = engine.createObject("Ground");
        ground->setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->size = {400, 1, 400};
        std::mt19937 rng(7);
        auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        for (int i = 0; i < kCrates; ++i) {
            Object* crate = engine.createObject("Crate");
            crate->setPosition({uni(-25, 25), 0.5f, uni(-25, 25)});
            crate->addComponent<BoxCollider>();
        }
        for (int i = 0; i < kCharacters; ++i) {
            Object* o = engine.createObject("Character");
            o->setPosition({static_cast<float>(i % 10) * 4 - 18, 0.98f, static_cast<float>(i / 10) * 4 - 18});
            auto* cc = o->addComponent<CharacterController>();
            cc->height = 1.8f;
            cc->radius = 0.4f;
            if (pack) {
                auto* w = o->addComponent<Wanderer>();
                w->index = i;
                w->motor = o->addComponent<CharacterMotor>();
                o->addComponent<CharacterHealth>()->regeneration = 5;
            } else {
                auto* w = o->addComponent<PlainWalker>();
                w->index = i;
                w->cc = cc;
            }
        }
    }
    void frame() override { engine.frame(kFrame); }

  private:
    Engine engine;
};

// ---- shots -----------------------------------------------------------------------------------------

constexpr int kColliders = 1000, kShots = 100;

struct Lane {
    Vec3 from, to;
};

// The hall and the lanes of fire, the same on both sides.
class Hall : public World {
  public:
    explicit Hall(bool pack) {
        world_ = &installPhysics(engine);
        installNullPresentation(engine);
        if (pack) installCharacterPack(engine, std::make_unique<CharacterPack>());
        std::mt19937 rng(5);
        auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        for (int i = 0; i < kColliders; ++i) {
            Object* o = engine.createObject("Thing");
            o->setPosition({uni(-20, 20), uni(0, 8), uni(-20, 20)});
            o->setRotation(Quat::euler(uni(0, 360), uni(0, 360), uni(0, 360)));
            Collider* c = nullptr;
            if (i % 3 == 0) {
                auto* b = o->addComponent<BoxCollider>();
                b->size = {uni(0.3f, 2), uni(0.3f, 2), uni(0.3f, 2)};
                c = b;
            } else if (i % 3 == 1) {
                auto* ball = o->addComponent<SphereCollider>();
                ball->radius = uni(0.2f, 1);
                c = ball;
            } else {
                auto* cap = o->addComponent<CapsuleCollider>();
                cap->radius = uni(0.2f, 0.5f);
                cap->height = uni(1, 2.5f);
                c = cap;
            }
            c->isTrigger = i % 10 == 0;
        }
        for (int i = 0; i < kShots; ++i) {
            lanes_.push_back({{uni(-20, 20), uni(0.5f, 7), -24}, {uni(-20, 20), uni(0.5f, 7), 24}});
        }
        if (!pack) return;
        auto look = std::make_shared<Material>();
        auto shot = AudioClip::make("gunshot", 0.3f), impact = AudioClip::make("impact", 0.1f);
        for (const Lane& l : lanes_) {
            Object* o = engine.createObject("Gun");
            o->setPosition(l.from);
            auto* g = o->addComponent<HitScanGun>();
            g->fireRate = 0;
            g->magazineSize = g->ammo = 1 << 30;
            g->range = 60;
            g->spread = 0;  // the very rays the plain side casts
            g->flashMaterial.ptr = g->tracerMaterial.ptr = g->impactMaterial.ptr = look;
            g->shotSound.ptr = shot;
            g->impactSound.ptr = impact;
            guns_.push_back(g);
        }
    }
    void frame() override {
        if (!guns_.empty()) {
            for (std::size_t i = 0; i < guns_.size(); ++i) guns_[i]->fire(lanes_[i].to);
        } else {
            for (const Lane& l : lanes_) {
                const int n =
                    world_->raycastNonAlloc(l.from, l.to - l.from, hits_.data(), HitScanGun::kMaxHits, 60,
                                            PhysicsWorld::defaultRaycastLayers, QueryTriggers::Hit);
                int k = 0;
                while (k < n && hits_[static_cast<std::size_t>(k)].isTrigger) ++k;
                solid_ += k < n;
            }
        }
        engine.frame(kFrame);
    }

  private:
    Engine engine;
    PhysicsWorld* world_ = nullptr;
    std::vector<Lane> lanes_;
    std::vector<HitScanGun*> guns_;
    std::array<RaycastHit, HitScanGun::kMaxHits> hits_;
    long long solid_ = 0;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"characters", [] { return std::make_unique<Yard>(true); },
         [] { return std::make_unique<Yard>(false); }, 600, kCharacters, "character per frame", 1.2},
        {"shots", [] { return std::make_unique<Hall>(true); }, [] { return std::make_unique<Hall>(false); },
         300, kShots, "shot", 1.2},
    };
    return all;
}

// ---- stepping in turn ------------------------------------------------------------------------------

struct Result {
    double packUs = 0, plainUs = 0, ratio = 0;
};
std::vector<std::pair<const Case*, Result>> gResults;

void inTurn(benchmark::State& state, const Case& c) {
    using Clock = std::chrono::steady_clock;
    auto timed = [](World& w) {
        const auto t0 = Clock::now();
        w.frame();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    double pack = 0, plain = 0;
    long long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<World> a = c.pack(), b = c.plain();
        a->frame();  // the first frame builds the physics world
        b->frame();
        state.ResumeTiming();
        for (int i = 0; i < c.frames; ++i) {
            if (i % 2) {
                pack += timed(*a);
                plain += timed(*b);
            } else {
                plain += timed(*b);
                pack += timed(*a);
            }
        }
        frames += c.frames;
        state.PauseTiming();
        a.reset();
        b.reset();
        state.ResumeTiming();
    }
    const double units = static_cast<double>(frames) * c.unitsPerFrame;
    Result r{pack / units * 1e6, plain / units * 1e6, pack / plain};
    state.counters["pack_us"] = r.packUs;
    state.counters["plain_us"] = r.plainUs;
    state.counters["ratio"] = r.ratio;
    gResults.emplace_back(&c, r);
}

class Summary : public benchmark::ConsoleReporter {
  public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [c, r] : gResults) {
            std::printf(
                "%-12s pack %.2f us, plain %.2f us per %s: pack / plain = %.2f (target at most %.1f)\n",
                c->name.c_str(), r.packUs, r.plainUs, c->unit, r.ratio, c->limit);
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
    registry().add<Wanderer>("BenchWanderer");
    registry().add<PlainWalker>("BenchPlainWalker");
    for (const Case& c : cases()) {
        benchmark::RegisterBenchmark((c.name + "_InTurn").c_str(),
                                     [&c](benchmark::State& s) { inTurn(s, c); })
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
