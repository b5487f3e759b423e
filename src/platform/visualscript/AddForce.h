#pragma once
// Adds a force to the target's rigid body, once: Force times Scale (a Scale of 0 leaves the force as
// it is), in the body's default force mode unless UseForceMode picks Mode. A target without a rigid
// body is a warning.
#include "platform/engine/Math.h"
#include "platform/physics/Rigidbody.h"
#include "platform/visualscript/Node.h"

namespace cb::nodes {

class AddForce : public Node {
  public:
    static constexpr std::string_view Title = "Add Force";

    Ref<Object> Target;
    Vec3 Force;
    float Scale = 0;
    bool UseForceMode = false;
    ForceMode Mode = ForceMode::Force;

    bool Out = false;

    void In();
};

}  // namespace cb::nodes
