// What drawing the shipped gameplay scene asks of the GPU, counted on the OpenGL path (SDL's offscreen
// driver, Mesa's software renderer; its times are not the figure here, the counts are): draw calls of
// the view, into the sun's shadow map and of the HUD, triangles, state changes between draws, meshes
// drawn and culled. Budget for a mid-range phone: under 150 draw calls, under 300,000 triangles.
//  - mission_in_play: mission 0 as a player has it, through the game's camera (his cell, the cell block).
//  - every_mission_play_camera: every mission's soldiers, vehicles, turrets and objective objects in
//    at once, through the game's camera.
//  - every_mission_in_view: the same, with the camera lifted over the middle of the prison, looking
//    down on all of it: nothing is culled for being out of view.
// Each count is the frame's own, the largest over the timed frames. --screenshots=DIR writes a PNG of
// each case's last frame there.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "GameplayScene.h"
#include "app/AdsSetup.h"
#include "app/Options.h"
#include "combat/CharacterHooks.h"
#include "platform/backend/DesktopWindow.h"
#include "platform/backend/Presentation.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/TweenSystem.h"

using namespace cb;

namespace {

std::string gShots;

enum class View { MissionInPlay, PlayCamera, Overview };

struct Row {
    std::string name;
    RenderStats most;
    int shownMeshes = 0;
    std::string heaviest;  // the meshes that bring the most triangles into the scene
};

// The meshes of the active renderers by the triangles they bring, the first few.
std::string heaviestMeshes(Engine& engine, int count) {
    std::map<std::string, std::pair<int, long long>> by;  // copies, triangles
    long long all = 0;
    for (MeshRenderer* r : engine.findObjectsOfType<MeshRenderer>()) {
        if (!r->mesh) continue;
        auto& [copies, tris] = by[r->mesh.path.empty() ? r->mesh->path : r->mesh.path];
        ++copies;
        tris += static_cast<long long>(r->mesh->triangleCount());
        all += static_cast<long long>(r->mesh->triangleCount());
    }
    std::vector<std::pair<std::string, std::pair<int, long long>>> list(by.begin(), by.end());
    std::sort(list.begin(), list.end(),
              [](const auto& a, const auto& b) { return a.second.second > b.second.second; });
    std::string out = std::to_string(all) + " triangles in the active meshes; the most from";
    for (int i = 0; i < count && i < static_cast<int>(list.size()); ++i) {
        const auto& [path, n] = list[static_cast<std::size_t>(i)];
        out += (i ? ", " : " ") + path + " " + std::to_string(n.second) + " (" + std::to_string(n.first) +
               "x " + std::to_string(n.second / std::max(n.first, 1)) + ")";
    }
    return out;
}
std::vector<Row> gRows;

void installWindowed(Engine& engine) {
    installPhysics(engine);
    installTweens(engine);
    installCharacterHooks(engine);
    DesktopOptions d;
    d.width = 1280;
    d.height = 720;
    d.hidden = true;
    d.vsync = false;
    d.audio = false;
    std::string error;
    if (!installDesktopPresentation(engine, d, &error))
        std::fprintf(stderr, "no window: %s\n", error.c_str());
    Options o;
    installAds(engine, o);
}

// Lifts the game's camera over the middle of what is drawn, looking straight down, high enough that
// the whole of it is inside the view; nothing moves the camera afterwards.
void lookDownOnEverything(Engine& engine) {
    const std::vector<Camera*> cameras = Camera::allCameras(engine);
    if (cameras.empty()) return;
    Camera* camera = cameras.back();  // the one drawn last, over the others
    for (Component* c : camera->object().components()) {
        if (c != camera) c->setEnabled(false);
    }
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (MeshRenderer* r : engine.findObjectsOfType<MeshRenderer>()) {
        const Vec3 p = r->object().position();
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const Vec3 centre = (lo + hi) * 0.5f;
    const float halfHeight = std::tan(camera->fieldOfView * 0.5f * kDeg2Rad);
    const float halfWidth = halfHeight * camera->aspect();
    const float reach = std::max((hi.z - lo.z) * 0.5f / halfHeight, (hi.x - lo.x) * 0.5f / halfWidth) + 10;
    camera->object().setPosition({centre.x, hi.y + reach, centre.z});
    camera->object().setEulerAngles({90, 0, 0});
    camera->farClipPlane = std::max(camera->farClipPlane, reach + (hi.y - lo.y) + 50);
}

void run(benchmark::State& state, View view, const char* name) {
    Row row;
    row.name = name;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<GameplayScene>(installWindowed);
        auto* window = scene->engine.subsystem<DesktopWindow>();
        std::string why;
        if (!window) {
            state.SkipWithError("no window on the offscreen driver");
            return;
        }
        if (!scene->toPlay(&why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        if (view != View::MissionInPlay) {
            scene->spawnEveryMission();
            scene->alertEveryone();
        }
        scene->keepPlayerAlive();
        scene->run(0.5);
        if (view == View::Overview) lookDownOnEverything(scene->engine);
        scene->run(0.1);
        window->finishDrawing();
        state.ResumeTiming();
        for (int i = 0; i < 30; ++i) {
            if (i == 29 && !gShots.empty()) window->requestScreenshot(gShots + "/" + name + ".png");
            scene->engine.frame(1.0 / 60);
            window->finishDrawing();
            const RenderStats s = window->stats();
            RenderStats& m = row.most;
            m.drawCalls = std::max(m.drawCalls, s.drawCalls);
            m.shadowDrawCalls = std::max(m.shadowDrawCalls, s.shadowDrawCalls);
            m.uiDrawCalls = std::max(m.uiDrawCalls, s.uiDrawCalls);
            m.triangles = std::max(m.triangles, s.triangles);
            m.shadowTriangles = std::max(m.shadowTriangles, s.shadowTriangles);
            m.stateChanges = std::max(m.stateChanges, s.stateChanges);
            m.instances = std::max(m.instances, s.instances);
            m.shadowCasters = std::max(m.shadowCasters, s.shadowCasters);
            m.culled = std::max(m.culled, s.culled);
            m.shadowCulled = std::max(m.shadowCulled, s.shadowCulled);
            m.cameras = std::max(m.cameras, s.cameras);
        }
        state.PauseTiming();
        row.shownMeshes = static_cast<int>(scene->engine.findObjectsOfType<MeshRenderer>().size());
        row.heaviest = heaviestMeshes(scene->engine, 6);
        scene.reset();
        state.ResumeTiming();
    }
    const RenderStats& m = row.most;
    state.counters["draw_calls"] = m.drawCalls;
    state.counters["shadow_draw_calls"] = m.shadowDrawCalls;
    state.counters["ui_draw_calls"] = m.uiDrawCalls;
    state.counters["all_draw_calls"] = m.drawCalls + m.shadowDrawCalls + m.uiDrawCalls;
    state.counters["triangles"] = static_cast<double>(m.triangles);
    state.counters["shadow_triangles"] = static_cast<double>(m.shadowTriangles);
    state.counters["state_changes"] = m.stateChanges;
    state.counters["meshes"] = m.instances;
    state.counters["culled"] = m.culled;
    state.counters["shadow_culled"] = m.shadowCulled;
    gRows.push_back(row);
}

class Summary : public benchmark::ConsoleReporter {
  public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf(
            "gameplay scene on OpenGL, 1280x720, the most of each count in a frame (budget: under 150 "
            "draw calls, under 300,000 triangles):\n");
        for (const Row& r : gRows) {
            const RenderStats& m = r.most;
            const int all = m.drawCalls + m.shadowDrawCalls + m.uiDrawCalls;
            const long long tris = m.triangles + m.shadowTriangles;
            std::printf(
                "%-26s %d draw calls (%d view, %d shadow, %d HUD), %lld triangles (%lld view, %lld shadow), "
                "%d state changes; %d meshes drawn, %d into the shadow map (%d left out), %d culled of %d; "
                "%s\n",
                r.name.c_str(), all, m.drawCalls, m.shadowDrawCalls, m.uiDrawCalls, tris, m.triangles,
                m.shadowTriangles, m.stateChanges, m.instances, m.shadowCasters, m.shadowCulled, m.culled,
                r.shownMeshes, all < 150 && tris < 300000 ? "within budget" : "over budget");
            std::printf("%-26s %s\n", "", r.heaviest.c_str());
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (const char* dir = takeOption(argc, argv, "--screenshots=")) gShots = dir;
    struct Named {
        View view;
        const char* name;
    };
    for (const Named n :
         {Named{View::MissionInPlay, "mission_in_play"}, Named{View::PlayCamera, "every_mission_play_camera"},
          Named{View::Overview, "every_mission_in_view"}}) {
        benchmark::RegisterBenchmark(n.name, [n](benchmark::State& s) { run(s, n.view, n.name); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    benchmark::Shutdown();
    return 0;
}
