#pragma once
// The base of the components that carry a compiled graph, so tools reach any graph in a scene without
// knowing its kind. The component owns its graph and forwards the engine's calls to it.
#include "platform/engine/Component.h"

namespace cb {

class GraphLogic;
template <class T>
class Type;

class GraphComponent : public Component {
  public:
    static void describe(Type<GraphComponent>& t);
    // Null when the component dropped its graph (a graph it cannot run).
    virtual GraphLogic* graph() const = 0;
};

}  // namespace cb
