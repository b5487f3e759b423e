#pragma once
// The controller-collision component of the node library: every hit that its object's character
// controller reports during a move becomes an OnHit event carrying the whole hit (the object run into,
// the controller, collider, rigid body, contact point and normal, move direction and length).
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/physics/PhysicsEvents.h"
#include "platform/visualscript/GraphEvent.h"

namespace cb {

template <class T>
class Type;

class ControllerCollisionEvents : public Component {
  public:
    using Event = GraphEvent<Object*, const ControllerHit&>;  // sender (this object), hit
    static constexpr std::string_view Title = "Controller Collision";

    Event OnHit;

    static void describe(Type<ControllerCollisionEvents>& t);
    void OnControllerColliderHit(const ControllerHit& hit);
};

}  // namespace cb
