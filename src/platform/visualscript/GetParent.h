#pragma once
// The parent of the target. A target without a parent (or no target) is a warning; Out is still true,
// with no parent, so the next node says what it misses.
#include "platform/visualscript/Node.h"

namespace cb::nodes {

class GetParent : public Node {
  public:
    static constexpr std::string_view Title = "Get Parent";

    Ref<Object> Target;

    Ref<Object> Parent;
    bool Out = false;

    void In();
};

}  // namespace cb::nodes
