// Frame cost of drawing with the software OpenGL here (SDL's offscreen driver, Mesa llvmpipe):
// primitives in front of the camera plus UI widgets, one whole engine frame each, waiting for the
// renderer to finish; on OpenGL 3.3, on OpenGL ES 3.0, and with the inspector open over the scene; with
// the plain look (the sky, no shadows or fog) and with the game's (the sun's soft shadows in two
// cascades, fog). Counters give the draw calls, 3D, into the shadow map and UI, so their growth with
// count shows.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/backend/DesktopWindow.h"
#include "platform/backend/Presentation.h"
#include "platform/engine/Binding.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiTypes.h"

using namespace cb;

namespace {

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Log::setEcho(false);
    registerEngineTypes();
    registerRenderTypes();
    registerUiTypes();
}

void buildWorld(Engine& e, int primitives, bool look) {
    Object* cam = e.createObject("Camera");
    cam->setTag("MainCamera");
    cam->setPosition({0, 12, -30});
    cam->setEulerAngles({20, 0, 0});
    cam->addComponent<Camera>();
    Object* sun = e.createObject("Sun");
    sun->setEulerAngles({50, -30, 0});
    auto* light = sun->addComponent<Light>();
    if (look) {
        // As the gameplay scene has it.
        light->shadows = LightShadows::Soft;
        auto* settings = e.createObject("Lighting")->addComponent<RenderSettings>();
        settings->fog = true;
        settings->fogDensity = 0.008f;
        settings->shadowDistance = 45;
    }
    Object* floor = e.createObject("Floor");
    floor->setLocalScale({8, 1, 8});
    auto* fr = floor->addComponent<MeshRenderer>();
    fr->mesh.ptr = e.assets().load<Mesh>("primitives/plane");
    fr->material.ptr = e.assets().load<Material>("materials/floor.json");
    const char* meshes[] = {"primitives/box", "primitives/sphere", "primitives/cylinder",
                            "primitives/capsule"};
    std::shared_ptr<Material> materials[4];
    for (int i = 0; i < 4; ++i) {
        materials[i] = std::make_shared<Material>();
        materials[i]->setColor(
            {0.3f + 0.2f * static_cast<float>(i), 0.5f, 0.9f - 0.2f * static_cast<float>(i), 1});
    }
    materials[3]->setTexture("_MainTex", e.assets().load<Texture>("textures/checker.png"));
    // A grid on the floor, 50 wide, rows going away from the camera.
    for (int i = 0; i < primitives; ++i) {
        Object* o = e.createObject("P" + std::to_string(i));
        o->setPosition({static_cast<float>(i % 50) - 24.5f, 0.5f, static_cast<float>(i / 50) * 1.2f - 10});
        o->setEulerAngles({0, static_cast<float>(i * 37 % 360), 0});
        o->setLocalScale({0.6f, 0.6f, 0.6f});
        auto* r = o->addComponent<MeshRenderer>();
        r->mesh.ptr = e.assets().load<Mesh>(meshes[i % 4]);
        r->material.ptr = materials[(i / 4) % 4];
    }
}

Object* box(Object* parent, const std::string& name, float x, float y, float w, float h) {
    Object* o = parent->engine().createObject(name, parent);
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 1, 0};
    rt->pivot = {0, 1, 0};
    rt->anchoredPosition = {x, -y, 0};
    rt->sizeDelta = {w, h, 0};
    return o;
}

// Widgets in a grid: plain panels, sprite pictures, labels, buttons with a label, a radial fill.
void buildUi(Engine& e, int widgets) {
    if (widgets <= 0) return;
    Object* canvas = e.createObject("Canvas");
    canvas->addComponent<Canvas>();
    auto sprite = e.assets().load<Sprite>("sprites/button.png");
    for (int i = 0; i < widgets; ++i) {
        const float x = static_cast<float>(i % 20) * 62 + 10, y = static_cast<float>(i / 20) * 44 + 10;
        Object* o = box(canvas, "W" + std::to_string(i), x, y, 58, 38);
        switch (i % 5) {
            case 0:
                o->addComponent<Image>()->color = {0.1f, 0.1f, 0.1f, 0.6f};
                break;
            case 1:
                o->addComponent<Image>()->sprite.ptr = sprite;
                break;
            case 2: {
                auto* t = o->addComponent<Text>();
                t->text = "Item " + std::to_string(i);
                t->color = Color::white();
                break;
            }
            case 3: {
                o->addComponent<Image>()->sprite.ptr = sprite;
                o->addComponent<Button>();
                auto* label = e.createObject("Label", o)->addComponent<Text>();
                label->text = "Go";
                label->alignment = TextAnchor::MiddleCenter;
                break;
            }
            case 4: {
                auto* img = o->addComponent<Image>();
                img->imageType = ImageType::Filled;
                img->fillAmount = 0.1f * static_cast<float>(i % 10);
                img->color = {0.2f, 0.9f, 0.3f, 1};
                break;
            }
        }
    }
}

void BM_Frame(benchmark::State& state) {
    setUp();
    const int primitives = static_cast<int>(state.range(0)), widgets = static_cast<int>(state.range(1));
    Engine engine;
    engine.assets().setRoot(CELLBLOCK_ASSET_DIR);
    DesktopOptions o;
    o.width = 1280;
    o.height = 720;
    o.hidden = true;
    o.audio = false;
    o.vsync = false;
    // Third argument: 1 for an OpenGL ES 3.0 context, 2 for OpenGL 3.3 with the inspector open over it.
    // Fourth: 1 for the game's look, shadows and fog.
    o.gles = state.range(2) == 1;
    o.inspector = state.range(2) == 2;
    std::string error;
    DesktopWindow* window = installDesktopPresentation(engine, o, &error);
    if (!window) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    buildWorld(engine, primitives, state.range(3) == 1);
    buildUi(engine, widgets);
    for (int i = 0; i < 3; ++i) engine.frame(1.0 / 60);  // upload meshes, textures and glyphs
    window->finishDrawing();
    for (auto _ : state) {
        engine.frame(1.0 / 60);
        window->finishDrawing();
    }
    const RenderStats s = window->stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["shadow_draw_calls"] = s.shadowDrawCalls;
    state.counters["shadow_casters"] = s.shadowCasters;
    state.counters["ui_draw_calls"] = s.uiDrawCalls;
    state.counters["meshes"] = s.instances;
    state.counters["culled"] = s.culled;
    state.counters["ui_quads"] = s.uiQuads;
    state.counters["triangles"] = static_cast<double>(s.triangles);
}
BENCHMARK(BM_Frame)
    ->ArgNames({"primitives", "widgets", "context", "look"})
    ->Args({0, 0, 0, 0})
    ->Args({500, 200, 0, 0})
    ->Args({1000, 200, 0, 0})
    ->Args({2000, 0, 0, 0})
    ->Args({2000, 200, 0, 0})
    ->Args({4000, 200, 0, 0})
    ->Args({2000, 400, 0, 0})
    ->Args({2000, 200, 1, 0})
    ->Args({4000, 200, 1, 0})
    ->Args({2000, 200, 2, 0})
    ->Args({4000, 200, 2, 0})
    ->Args({0, 0, 0, 1})
    ->Args({500, 200, 0, 1})
    ->Args({2000, 200, 0, 1})
    ->Args({4000, 200, 0, 1})
    ->Args({2000, 200, 1, 1})
    ->Args({4000, 200, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The CPU side of the UI alone: layout and triangles for the widgets, no GPU.
void BM_UiDrawList(benchmark::State& state) {
    setUp();
    Engine engine;
    engine.assets().setRoot(CELLBLOCK_ASSET_DIR);
    installNullPresentation(engine, {1280, 720});
    buildUi(engine, static_cast<int>(state.range(0)));
    UiAtlas atlas;
    UiDrawList list;
    buildUiDrawList(engine, atlas, list);
    for (auto _ : state) {
        buildUiDrawList(engine, atlas, list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["commands"] = static_cast<double>(list.commands.size());
    state.counters["quads"] = list.quads;
}
BENCHMARK(BM_UiDrawList)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
