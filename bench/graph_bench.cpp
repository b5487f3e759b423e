// The lift graph's work per physics step while the player stands in a ride zone (three name checks, the
// zone's chain of parents and key tests), beside plain C++ doing the same; and a frame step with and
// without a runtime master to publish the variables to.
#include <benchmark/benchmark.h>

#include "graphs/GraphTypes.h"
#include "graphs/lift_make_your_lift_Component.h"
#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/visualscript/GraphMaster.h"
#include "platform/visualscript/VisualScriptTypes.h"

using namespace cb;

namespace {

struct Lift {
    Engine engine;
    Object* player = nullptr;
    Object* zone = nullptr;
    lift_make_your_lift* graph = nullptr;

    explicit Lift(bool withMaster) {
        static const bool registered = [] {
            Log::setEcho(false);
            registerPhysicsTypes();
            registerVisualScriptTypes();
            registerGraphTypes();
            return true;
        }();
        (void)registered;
        player = engine.createObject("First Person Controller");
        Object* root = engine.createObject("LiftTower");
        engine.createObject("lift_active", root);
        for (const char* name :
             {"detect_lift_1st", "detect_lift_middle", "detect_lift_last", "detect_floor"}) {
            Object* floor = engine.createObject("Floor", root);
            Object* z = engine.createObject(name, floor);
            if (std::string_view(name) == "detect_lift_middle") zone = z;
        }
        if (withMaster) engine.createObject("Master")->addComponent<GraphMaster>();
        auto* c = engine.createObject("Graph")->addComponent<lift_make_your_lift_Component>();
        c->BOTTOM(Key::PageDown);
        c->TOP(Key::PageUp);
        engine.frame(0.02);
        graph = c->ExposedVariables.get();
    }
};

void BM_RideZoneEventThroughTheGraph(benchmark::State& state) {
    Lift lift(false);
    const TriggerEventArgs args{lift.zone};
    for (auto _ : state) {
        lift.graph->Instance_WhileInsideTrigger_0(lift.player, args);
        benchmark::DoNotOptimize(lift.graph->lift_make_your_lift_root);
    }
}
BENCHMARK(BM_RideZoneEventThroughTheGraph);

// The same decisions written by hand: which zone, its lift root, the car, the keys.
void BM_RideZoneEventPlain(benchmark::State& state) {
    Lift lift(false);
    const Input& input = lift.engine.input();
    const std::string names[] = {"detect_lift_middle", "detect_lift_1st", "detect_lift_last"};
    for (auto _ : state) {
        Object* zone = lift.zone;
        Object* root = nullptr;
        for (const std::string& name : names) {
            if (zone->name() != name) continue;
            Object* floor = zone->parent();
            root = floor ? floor->parent() : nullptr;
            if (!root) continue;
            for (Key k : {Key::PageDown, Key::PageUp}) {
                if (!input.down(k)) continue;
                for (Object* child : root->children())
                    benchmark::DoNotOptimize(child->name() == "lift_active");
            }
        }
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_RideZoneEventPlain);

void BM_FrameStep(benchmark::State& state) {
    Lift lift(state.range(0) != 0);
    for (auto _ : state) lift.graph->frameStep(0.02f);
    state.SetLabel(state.range(0) ? "publishing to a master" : "no master");
}
BENCHMARK(BM_FrameStep)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
