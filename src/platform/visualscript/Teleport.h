#pragma once
// Puts every present target at the destination's position, and gives it the destination's rotation
// when asked to. A missing destination is a warning and nothing moves.
#include <vector>

#include "platform/visualscript/Node.h"

namespace cb::nodes {

class Teleport : public Node {
  public:
    static constexpr std::string_view Title = "Teleport";

    std::vector<Ref<Object>> Target;
    Ref<Object> Destination;
    bool UpdateRotation = false;

    bool Out = false;

    void In();
};

}  // namespace cb::nodes
