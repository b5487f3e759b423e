#pragma once
// The component that carries one graph of kind G on a scene object and forwards the engine's calls to
// it. Its graph is made with it; a scene's values for the graph's exposed variables land in it after
// that. A graph generated for another runtime is dropped when the component is created, and a
// component without a graph does nothing.
#include <memory>

#include "graphs/GraphFrame.h"
#include "platform/engine/Engine.h"
#include "platform/visualscript/GraphComponent.h"

namespace cb {

template <class G>
class GraphWrapper : public GraphComponent {
  public:
    std::unique_ptr<G> ExposedVariables = std::make_unique<G>();

    GraphWrapper() = default;
    // A copy gets a graph of its own, with the exposed variables of the original.
    GraphWrapper(const GraphWrapper& o) : GraphComponent(o) {
        if constexpr (requires(G & g, const G& from) { g.copyExposedVariables(from); }) {
            if (o.ExposedVariables) ExposedVariables->copyExposedVariables(*o.ExposedVariables);
        }
    }
    GraphWrapper& operator=(const GraphWrapper&) = delete;

    GraphLogic* graph() const override { return ExposedVariables.get(); }

    void onCreate() override {
        if (!ExposedVariables) return;
        ExposedVariables->wake();
        ExposedVariables->SetParent(&object());
        if (!graphVersionAccepted(GraphFrame::GeneratedFor, engine())) ExposedVariables.reset();
    }
    void onStart() override {
        if (ExposedVariables) ExposedVariables->SyncSceneHooks();
    }
    void onFrame() override {
        if (ExposedVariables) ExposedVariables->frameStep(clock().deltaTime());
    }
    void onDestroy() override {
        if (ExposedVariables) ExposedVariables->destroyStep();
    }
};

}  // namespace cb
