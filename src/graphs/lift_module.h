#pragma once
// The graph of a two-level lift. It listens to the trigger events of the player (the object named
// "First Person Controller"). Walking into "detect_01" or "detect_02" puts the car at that call zone at
// once; standing in "detect_lift_01" and pressing the primary pointer button sends the car over 2 s to
// 3.2 above the lift root, in "detect_lift_02" back to the root itself.
//
// Scene: every zone's parent is a lift root whose direct child "lift_active" is the car.
// Variables are named as in the graph; a numbered one by its node number (var_27 is variable 27).
#include "graphs/GraphFrame.h"
#include "platform/visualscript/CompareObjects.h"
#include "platform/visualscript/GetChildrenByName.h"
#include "platform/visualscript/GetParent.h"
#include "platform/visualscript/InputEventsFilter.h"
#include "platform/visualscript/MoveToLocationRelative.h"
#include "platform/visualscript/Teleport.h"

namespace cb {

class lift_module : public GraphFrame {
  public:
    lift_module();

    // ---- variables, in the graph's order ----
    Ref<Object> var_4;             // parent of a level-1 call zone
    Ref<Object> var_5;             // car found for a level-1 call
    Ref<Object> var_7;             // parent of a level-2 call zone
    Ref<Object> var_8;             // car found for a level-2 call
    Ref<Object> var_16;            // car found for a level-1 ride
    Ref<Object> var_22;            // car found for a level-2 ride
    Ref<Object> lift_module_root;  // lift root reached from a ride zone ("lift module")
    Ref<Object> var_27;            // the zone of the current event
    Ref<Object> var_29;            // the player object (event source)
    Ref<Object> var_29_was;        // the source the handlers were added to

    // ---- the trigger event node 0 and the nodes, by number ----
    TriggerEventFields event_0;
    nodes::CompareObjects compare_1, compare_6, compare_13, compare_26;
    nodes::GetParent parent_2, parent_10, parent_17, parent_25;
    nodes::GetChildrenByName children_3, children_9, children_18, children_23;
    nodes::Teleport teleport_12, teleport_11;
    nodes::InputEventsFilter keys_14, keys_21;
    nodes::MoveToLocationRelative move_15, move_20;

    // ---- the frame ----
    void wake() override;
    void SyncSceneHooks() override;

    // ---- events and relays ----
    void Instance_OnEnterTrigger_0(Object* sender, const TriggerEventArgs& e);
    void Instance_OnExitTrigger_0(Object* sender, const TriggerEventArgs& e);
    void Instance_WhileInsideTrigger_0(Object* sender, const TriggerEventArgs& e);
    void Relay_OnEnterTrigger_0();
    void Relay_OnExitTrigger_0();
    void Relay_WhileInsideTrigger_0();

    void Relay_In_1();
    void Relay_In_2();
    void Relay_In_3();
    void Relay_In_12();
    void Relay_In_6();
    void Relay_In_10();
    void Relay_In_9();
    void Relay_In_11();
    void Relay_In_13();
    void Relay_In_17();
    void Relay_In_14();
    void Relay_In_18();
    void Relay_In_15();
    void Relay_In_26();
    void Relay_In_25();
    void Relay_In_21();
    void Relay_In_23();
    void Relay_In_20();

    void Relay_Finished_15();
    void Relay_Finished_20();
    void Relay_Cancel_15();
    void Relay_Cancel_20();

  protected:
    void parentNodes(Object* parent) override;
    void writeVariables(EditorValues& out) const override;
    void advanceLatentNodes(float deltaTime) override;
    void removeFinishedHandlers() override;
};

}  // namespace cb
