#pragma once
// The graph of a lift with any number of floors. It listens to the trigger events of the player (the
// object named "First Person Controller") and tells zones apart by name. Walking into a floor's call
// zone ("detect_floor") puts that lift's car at the zone at once. Standing in a ride zone, TOP sends the
// car over 2 s to 3.2 above the zone and BOTTOM to 3.2 below: "detect_lift_1st" (lowest floor) takes
// only TOP, "detect_lift_last" (top floor) only BOTTOM, "detect_lift_middle" both.
//
// Scene: zone -> its parent (a floor) -> the lift root, whose direct child "lift_active" is the car.
// Variables are named as in the graph; a numbered one by its node number (var_12 is variable 12).
#include "graphs/GraphFrame.h"
#include "platform/visualscript/CompareObjects.h"
#include "platform/visualscript/GetChildrenByName.h"
#include "platform/visualscript/GetParent.h"
#include "platform/visualscript/InputEventsFilter.h"
#include "platform/visualscript/MoveToLocationRelative.h"
#include "platform/visualscript/Teleport.h"

namespace cb {

class lift_make_your_lift : public GraphFrame {
  public:
    lift_make_your_lift();
    void copyExposedVariables(const lift_make_your_lift& from);

    // ---- variables, in the graph's order ----
    Ref<Object> etage;                     // parent of the call zone (the floor)
    Ref<Object> var_12;                    // the zone of the current event
    Ref<Object> var_13;                    // the player object (event source)
    Ref<Object> var_13_was;                // the source the handlers were added to
    Ref<Object> var_14;                    // the car found for a call
    Ref<Object> lift_make;                 // lift root reached from a call zone
    Ref<Object> lift_active;               // the car found for a ride
    Ref<Object> lift_make_your_lift_root;  // lift root reached from a ride zone ("lift_make_your_lift")
    Key BOTTOM = Key::None;                // exposed: sends the car down
    Key TOP = Key::None;                   // exposed: sends the car up
    Ref<Object> var_43, var_45, var_47;    // parent of a middle, lowest and top ride zone

    // ---- the trigger event node 0 and the nodes, by number ----
    TriggerEventFields event_0;
    nodes::CompareObjects compare_1, compare_6, compare_29, compare_37;
    nodes::GetParent parent_4, parent_16, parent_42, parent_9, parent_44, parent_27, parent_46, parent_38;
    nodes::GetChildrenByName children_3, children_20, children_10, children_26, children_33;
    nodes::Teleport teleport_5;
    nodes::InputEventsFilter keys_18, keys_41, keys_23, keys_31;
    nodes::MoveToLocationRelative move_7, move_21, move_28, move_32;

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
    void Relay_In_4();
    void Relay_In_16();
    void Relay_In_3();
    void Relay_In_5();
    void Relay_In_6();
    void Relay_In_42();
    void Relay_In_9();
    void Relay_In_18();
    void Relay_In_20();
    void Relay_In_21();
    void Relay_In_41();
    void Relay_In_10();
    void Relay_In_7();
    void Relay_In_29();
    void Relay_In_44();
    void Relay_In_27();
    void Relay_In_23();
    void Relay_In_26();
    void Relay_In_28();
    void Relay_In_37();
    void Relay_In_46();
    void Relay_In_38();
    void Relay_In_31();
    void Relay_In_33();
    void Relay_In_32();

    void Relay_Finished_7();
    void Relay_Finished_21();
    void Relay_Finished_28();
    void Relay_Finished_32();
    void Relay_Cancel_7();
    void Relay_Cancel_21();
    void Relay_Cancel_28();
    void Relay_Cancel_32();

  protected:
    void parentNodes(Object* parent) override;
    void writeVariables(EditorValues& out) const override;
    void advanceLatentNodes(float deltaTime) override;
    void removeFinishedHandlers() override;
};

}  // namespace cb
