#pragma once
// The names of the clips of the target's clip animation, in the component's order; with a filter only
// the names that contain it. A target without clip animation has none; a missing target is a warning.
#include <string>
#include <vector>

#include "platform/visualscript/Node.h"

namespace cb::nodes {

class GetAnimations : public Node {
  public:
    static constexpr std::string_view Title = "Get Animations";

    Ref<Object> Target;
    std::string Filter;

    std::vector<std::string> Animations;
    bool Out = false;

    void In();
};

}  // namespace cb::nodes
