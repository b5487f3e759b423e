#pragma once
// The graph that plays an animation of its owner forward and back: when anything enters the owner's
// trigger volume, the second clip of the owner's clip animation plays forward; when anything leaves,
// the same clip plays backwards from its end. An owner with fewer than two clips, or a leave before any
// enter, gets a warning and nothing plays.
// Variables are named by their node numbers (var_3 is variable 3).
#include <string>
#include <vector>

#include "graphs/GraphFrame.h"
#include "platform/visualscript/ConvertListToString.h"
#include "platform/visualscript/GetAnimationState.h"
#include "platform/visualscript/GetAnimations.h"
#include "platform/visualscript/GetObjectFromList.h"
#include "platform/visualscript/PlayAnimation.h"

namespace cb {

class active_anim : public GraphFrame {
  public:
    active_anim();

    // ---- variables ----
    std::vector<std::string> var_3;          // names of the owner's clips
    std::string var_4;                       // name of the clip to play
    Value var_6 = Value::of(std::string());  // element taken from the list
    Ref<Object> ownerConnection;             // the object whose trigger events feed the graph

    // ---- the trigger event node 11 and the nodes, by number ----
    TriggerEventFields event_11;
    nodes::PlayAnimation play_0, play_1;
    nodes::GetAnimations animations_2;
    nodes::GetObjectFromList item_5;
    nodes::ConvertListToString text_7;
    nodes::GetAnimationState state_8;

    void wake() override;
    void SyncSceneHooks() override;

    void Instance_OnEnterTrigger_11(Object* sender, const TriggerEventArgs& e);
    void Instance_OnExitTrigger_11(Object* sender, const TriggerEventArgs& e);
    void Instance_WhileInsideTrigger_11(Object* sender, const TriggerEventArgs& e);
    void Relay_OnEnterTrigger_11();
    void Relay_OnExitTrigger_11();
    void Relay_WhileInsideTrigger_11();

    void Relay_In_2();
    void Relay_In_5();
    void Relay_In_7();
    void Relay_In_0();
    void Relay_In_8();
    void Relay_In_1();
    void Relay_Finished_0();
    void Relay_Finished_1();

  protected:
    void parentNodes(Object* parent) override;
    void writeVariables(EditorValues& out) const override;
    void advanceLatentNodes(float deltaTime) override;
    void removeFinishedHandlers() override;
};

}  // namespace cb
