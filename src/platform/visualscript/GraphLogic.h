#pragma once
// The base of every compiled graph. The component that carries a graph hands it its scene object
// through SetParent; a graph passes it on to its nodes. The editor's drag-and-drop hook serves graphs
// being edited in place; compiled graphs leave it alone.
#include <string_view>

namespace cb {

class Object;

class GraphLogic {
  public:
    // The graph format this runtime runs; a graph generated for another one must not run.
    static constexpr std::string_view RuntimeVersion = "1.CMR";

    GraphLogic() = default;
    // Nodes and event components keep handlers that point at their graph: a graph never moves.
    GraphLogic(const GraphLogic&) = delete;
    GraphLogic& operator=(const GraphLogic&) = delete;
    virtual ~GraphLogic() = default;

    virtual void SetParent(Object* parent);
    // Called by the editor when an object is dropped onto the graph; true when the graph took it.
    virtual bool EditorDragDrop(Object* dropped);
};

}  // namespace cb
