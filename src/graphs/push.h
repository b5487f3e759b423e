#pragma once
// The graph that lets a character shove loose objects: whenever the character controller of the owner
// runs into an object tagged "push", the move direction of that hit times 10 is added to the object's
// rigid body as a force. Every hit report adds it again, so walking on into the object keeps pushing.
// Variables are named by their node numbers (var_2 is variable 2).
#include "graphs/GraphFrame.h"
#include "platform/physics/PhysicsEvents.h"
#include "platform/visualscript/AddForce.h"
#include "platform/visualscript/HasTag.h"

namespace cb {

class push : public GraphFrame {
  public:
    push();

    // ---- variables ----
    Vec3 var_2;                   // move direction of the last hit
    Ref<Object> var_5;            // object hit last
    Ref<Object> ownerConnection;  // the object whose hits feed the graph

    // ---- the controller collision event node 0 and the nodes ----
    ControllerHit event_0;  // the last hit
    nodes::AddForce force_1;
    nodes::HasTag tag_3;

    void SyncSceneHooks() override;

    void Instance_OnHit_0(Object* sender, const ControllerHit& hit);
    void Relay_OnHit_0();
    void Relay_In_3();
    void Relay_In_1();

  protected:
    void parentNodes(Object* parent) override;
    void writeVariables(EditorValues& out) const override;
};

}  // namespace cb
