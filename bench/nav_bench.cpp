// Navigation over a prison-sized scene of 1,000 static colliders: a 240 m yard inside a perimeter
// wall, six cell blocks of forty cells on a corridor each (every cell with a doorway), crates, pillars,
// watchtowers on capsule legs, stairs up to the towers' decks and a lift link per tower.
//  - BM_NavBuild: the whole mesh, from gathering the colliders to the last tile;
//  - BM_NavReload: the same scene again, its tiles taken from the last build;
//  - BM_NavPaths: 1,000 path queries between random points of the yard and the cells (corners
//    included), reported per path;
//  - BM_NavDoorRebuild: the tiles around one cell's doorway rebuilt after its door opens;
//  - BM_NavRandomPoint: a patrol point within 20 m of a soldier.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/nav/NavMeshLink.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavTypes.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/SphereCollider.h"

using namespace cb;

namespace {

constexpr float kYard = 240;
constexpr int kBlocks = 6, kCellsPerRow = 20;
constexpr float kCellWidth = 3, kCellDepth = 4, kCorridor = 4, kDoor = 1.6f, kWallHeight = 3, kWall = 0.3f;

struct Prison {
    std::unique_ptr<Engine> engine;
    int colliders = 0;
    Object* door = nullptr;  // a cell door, closed
    std::vector<Vec3> starts, goals;

    Object* box(Vec3 at, Vec3 size, Object* parent = nullptr) {
        Object* o = engine->createObject("Box", parent);
        o->setPosition(at);
        o->addComponent<BoxCollider>()->size = size;
        ++colliders;
        return o;
    }
    void wallX(float x0, float x1, float z) {
        box({(x0 + x1) / 2, kWallHeight / 2, z}, {x1 - x0, kWallHeight, kWall});
    }
    void wallZ(float x, float z0, float z1) {
        box({x, kWallHeight / 2, (z0 + z1) / 2}, {kWall, kWallHeight, z1 - z0});
    }

    // A row of cells facing the corridor at z = front, running back toward z = front + depth * side.
    void cellRow(float x0, float front, float side) {
        const float back = front + side * kCellDepth;
        wallX(x0, x0 + kCellsPerRow * kCellWidth, back);
        for (int i = 0; i <= kCellsPerRow; ++i) {
            const float x = x0 + static_cast<float>(i) * kCellWidth;
            wallZ(x, std::min(front, back), std::max(front, back));
            if (i == kCellsPerRow) break;
            const float post = (kCellWidth - kDoor) / 2;
            wallX(x, x + post, front);
            wallX(x + kCellWidth - post, x + kCellWidth, front);
        }
    }

    Prison() : engine(std::make_unique<Engine>()) {
        installPhysics(*engine);
        Object* nav = engine->createObject("Navigation");
        auto* surface = nav->addComponent<NavMeshSurface>();
        // The game's character: a controller 1.8 m tall and 0.4 m across the middle.
        surface->agentRadius = 0.4f;
        surface->agentHeight = 1.8f;

        box({0, -0.5f, 0}, {kYard, 1, kYard});
        const float h = kYard / 2;
        wallX(-h, h, -h);
        wallX(-h, h, h);
        wallZ(-h, -h, h);
        wallZ(h, -h, h);

        // Cell blocks: two rows either side of a corridor, in two columns of three.
        for (int b = 0; b < kBlocks; ++b) {
            const float x0 = (b % 2 == 0 ? -100.0f : 10.0f);
            const float zc = -80.0f + static_cast<float>(b / 2) * 60.0f;
            cellRow(x0, zc - kCorridor / 2, -1);
            cellRow(x0, zc + kCorridor / 2, 1);
            for (int i = 0; i < kCellsPerRow; i += 5) {
                const float x = x0 + (static_cast<float>(i) + 0.5f) * kCellWidth;
                starts.push_back({x, 0, zc - kCorridor / 2 - kCellDepth / 2});
                goals.push_back({x, 0, zc + kCorridor / 2 + kCellDepth / 2});
            }
        }
        // One cell's doorway closed by a door.
        door =
            box({-100 + 1.5f * kCellWidth, kWallHeight / 2, -80 - kCorridor / 2}, {kDoor, kWallHeight, 0.2f});

        std::mt19937 rng(5);
        auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        // Crates and pillars in the open strips between the blocks.
        for (int i = 0; i < 148; ++i) box({uni(-110, 110), 0.5f, uni(-50, -40) + 60 * (i % 3)}, {1, 1, 1});
        for (int i = 0; i < 26; ++i) {
            Object* o = engine->createObject("Pillar");
            o->setPosition({uni(-110, 110), 0, uni(-35, -25) + 60 * (i % 3)});
            o->addComponent<SphereCollider>()->radius = 0.6f;
            ++colliders;
        }
        // Watchtowers in the corners: four capsule legs, a deck at 4.2 m, stairs of 0.3 m up to it, a lift.
        for (int t = 0; t < 4; ++t) {
            const float sx = t % 2 ? 1.0f : -1.0f, sz = t / 2 ? 1.0f : -1.0f;
            const Vec3 c{sx * 108, 0, sz * 108};
            for (int leg = 0; leg < 4; ++leg) {
                Object* o = engine->createObject("Leg");
                o->setPosition(c + Vec3{(leg % 2 ? 2.5f : -2.5f), 2, (leg / 2 ? 2.5f : -2.5f)});
                auto* cap = o->addComponent<CapsuleCollider>();
                cap->radius = 0.3f;
                cap->height = 4;
                ++colliders;
            }
            box(c + Vec3{0, 4.1f, 0}, {6, 0.2f, 6});
            for (int s = 0; s < 14; ++s) {
                const float rise = 0.3f * static_cast<float>(s + 1);
                box(c + Vec3{-3.5f - 0.4f * static_cast<float>(13 - s), rise / 2, -sz * 5},
                    {0.4f, rise, 1.5f});
            }
            Object* lift = engine->createObject("Lift");
            lift->setPosition(c + Vec3{0, 0, -sz * 8});
            auto* link = lift->addComponent<NavMeshLink>();
            link->start = {};
            link->end = {0, 4.2f, sz * 6};
        }
        // Fill to a thousand with barriers along the yard's edge.
        for (int i = 0; colliders < 1000; ++i)
            box({-115 + static_cast<float>(i % 70) * 3.3f, 0.6f, (i % 2 ? 116.0f : -116.0f)},
                {1.5f, 1.2f, 0.4f});
    }

    NavWorld& nav() { return NavWorld::of(*engine); }
};

Prison& prison() {
    static Prison p;
    return p;
}

bool ready(benchmark::State& state) {
    Prison& p = prison();
    if (!p.nav().ready()) {
        state.SkipWithError(p.nav().error().c_str());
        return false;
    }
    return true;
}

void BM_NavBuild(benchmark::State& state) {
    Prison& p = prison();
    for (auto _ : state) {
        if (!p.nav().build()) {
            state.SkipWithError(p.nav().error().c_str());
            return;
        }
    }
    const NavStats& s = p.nav().stats();
    state.counters["colliders"] = s.colliders;
    state.counters["triangles"] = s.triangles;
    state.counters["tiles"] = s.tiles;
    state.counters["polygons"] = s.polygons;
}
BENCHMARK(BM_NavBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same scene loaded again (a restart): the tiles of the last build are taken again.
void BM_NavReload(benchmark::State& state) {
    Prison& p = prison();
    if (!ready(state)) return;
    NavMeshSurface* surface = p.engine->findObjectOfType<NavMeshSurface>();
    for (auto _ : state) {
        surface->setEnabled(false);
        surface->setEnabled(true);
        if (!p.nav().update() || !p.nav().stats().reused) {
            state.SkipWithError("the reloaded mesh was built afresh");
            return;
        }
    }
}
BENCHMARK(BM_NavReload)->Unit(benchmark::kMillisecond);

void BM_NavPaths(benchmark::State& state) {
    Prison& p = prison();
    if (!ready(state)) return;
    // A thousand pairs: cell to cell across the prison, and random points of the mesh.
    std::vector<std::pair<Vec3, Vec3>> pairs;
    p.engine->random().seed(3);
    for (std::size_t i = 0; pairs.size() < 1000; ++i) {
        if (i % 2 == 0) {
            pairs.emplace_back(p.starts[i % p.starts.size()], p.goals[(i * 7 + 3) % p.goals.size()]);
        } else {
            Vec3 a, b;
            p.nav().randomPoint(&a);
            p.nav().randomPoint(&b);
            pairs.emplace_back(a, b);
        }
    }
    std::size_t complete = 0, corners = 0;
    for (auto _ : state) {
        complete = corners = 0;
        for (const auto& [a, b] : pairs) {
            const NavPath path = p.nav().path(a, b);
            complete += path.complete();
            corners += path.corners.size();
        }
        benchmark::DoNotOptimize(corners);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pairs.size()));
    state.counters["us_per_path"] = benchmark::Counter(
        static_cast<double>(state.iterations() * pairs.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    state.counters["complete"] = static_cast<double>(complete);
    state.counters["corners"] = static_cast<double>(corners) / static_cast<double>(pairs.size());
}
BENCHMARK(BM_NavPaths)->Unit(benchmark::kMillisecond);

void BM_NavDoorRebuild(benchmark::State& state) {
    Prison& p = prison();
    if (!ready(state)) return;
    bool open = false;
    for (auto _ : state) {
        p.nav().invalidate(*p.door);
        open = !open;
        p.door->setActive(!open);
        p.nav().update();
    }
    p.door->setActive(true);
    p.nav().invalidate(*p.door);
    p.nav().update();
    state.counters["tiles"] = p.nav().stats().tilesBuilt;
}
BENCHMARK(BM_NavDoorRebuild)->Unit(benchmark::kMillisecond);

void BM_NavRandomPoint(benchmark::State& state) {
    Prison& p = prison();
    if (!ready(state)) return;
    Vec3 out;
    for (auto _ : state) benchmark::DoNotOptimize(p.nav().randomPointAround({0, 0, -20}, 20, &out));
}
BENCHMARK(BM_NavRandomPoint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    registerPhysicsTypes();
    registerNavTypes();
    Log::setEcho(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("prison: %d colliders\n", prison().colliders);
    return 0;
}
