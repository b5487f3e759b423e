/*
 * Two chains of nodes, one run by the owner's enter event and one by its exit event. Enter lists
 * the clips, picks one by index, turns it into text in var_4 and hands it to play_0; exit checks
 * the state of the clip named in var_4 and hands it to play_1. Nodes do not call each other: a
 * relay copies variables into its node, runs it, stores the result and goes on only if the node's
 * output flag is set. var_4 is the one link between the chains, so exit relies on an earlier
 * enter.
 */
#include "graphs/active_anim.h"

namespace cb {
namespace {

constexpr NodeInfo kNode11{11, "5c61ba32-023f-4172-beab-50fda8af7c80", TriggerEvents::Title};
constexpr NodeInfo kNode0{0, "3b09840a-4ba1-4110-9105-379c3664a3d7", nodes::PlayAnimation::Title};
constexpr NodeInfo kNode1{1, "9363fa0c-4c22-4801-be83-f07ea7e0a090", nodes::PlayAnimation::Title};
constexpr NodeInfo kNode2{2, "3495d0c7-8e17-4725-8c0d-06e1a429e909", nodes::GetAnimations::Title};
constexpr NodeInfo kNode5{5, "5f94f632-106b-40c8-9c49-b3b399e6e30c", nodes::GetObjectFromList::Title};
constexpr NodeInfo kNode7{7, "48fad6d2-9455-494a-8909-33bef978dc9b", nodes::ConvertListToString::Title};
constexpr NodeInfo kNode8{8, "5f3f0163-13b7-469a-9c54-5ec270bee50e", nodes::GetAnimationState::Title};
constexpr NodeInfo kNodes[] = {kNode11, kNode0, kNode1, kNode2, kNode5, kNode7, kNode8};

constexpr VariableInfo kVariables[] = {
    {"3", "6ebefcdc-e361-4352-9c88-47be7742f256"},
    {"4", "ca01749c-1ee6-4e75-8591-51b6e31d133b"},
    {"6", "c6aba129-70ae-401b-8171-f26d1229aa1d"},
};

}  // namespace

// Sets the inputs that stay fixed; targets, clip names and lists are written by the relays just
// before a node runs.
active_anim::active_anim() : GraphFrame("active_anim", kNodes, kVariables) {
    animations_2.Filter.clear();
    item_5.Index = 1;  // the owner's second clip
    text_7.Delimiter = ",";
    text_7.CleanNames = true;
    for (nodes::PlayAnimation* p : {&play_0, &play_1}) {
        p->AnimWrapMode = WrapMode::Default;
        p->StopOtherAnimations = false;
    }
    // Both players get the same clip name, so this sign alone separates the enter playback from
    // the exit one.
    play_0.SpeedFactor = 1;
    play_1.SpeedFactor = -1;
}

// ---- the frame ----------------------------------------------------------------------------------------

void active_anim::parentNodes(Object* parent) {
    play_0.SetParent(parent);
    play_1.SetParent(parent);
    animations_2.SetParent(parent);
    item_5.SetParent(parent);
    text_7.SetParent(parent);
    state_8.SetParent(parent);
}

// The lambdas capture this, and the same pointer is the key by which removeFinishedHandlers takes
// them off again.
void active_anim::wake() {
    play_0.Finished.add(this, [this] { Relay_Finished_0(); });
    play_1.Finished.add(this, [this] { Relay_Finished_1(); });
}

void active_anim::removeFinishedHandlers() {
    play_0.Finished.remove(this);
    play_1.Finished.remove(this);
}

void active_anim::SyncSceneHooks() {
    // A set connection means the handlers are already on the owner; without this return a further
    // call would add them twice. If no owner is found the reference stays empty and the next call
    // tries again.
    if (ownerConnection) return;
    ownerConnection = ownerObject();
    if (Object* owner = ownerConnection.get()) {
        listenToTriggers(
            *owner, event_11.TimesToTrigger,
            [this](Object* s, const TriggerEventArgs& e) { Instance_OnEnterTrigger_11(s, e); },
            [this](Object* s, const TriggerEventArgs& e) { Instance_OnExitTrigger_11(s, e); },
            [this](Object* s, const TriggerEventArgs& e) { Instance_WhileInsideTrigger_11(s, e); });
    }
}

void active_anim::advanceLatentNodes(float) {
    play_0.advance();
    play_1.advance();
}

void active_anim::writeVariables(EditorValues& out) const {
    out.put(var_3);
    out.put(var_4);
    out.put(var_6);
}

// ---- events ---------------------------------------------------------------------------------------------

void active_anim::Instance_OnEnterTrigger_11(Object*, const TriggerEventArgs& e) {
    enterEvent();
    // No relay of this graph reads the stored object: whatever enters, the chain works on the
    // owner.
    event_11.Other = e.other;
    Relay_OnEnterTrigger_11();
}

void active_anim::Instance_OnExitTrigger_11(Object*, const TriggerEventArgs& e) {
    enterEvent();
    event_11.Other = e.other;
    Relay_OnExitTrigger_11();
}

void active_anim::Instance_WhileInsideTrigger_11(Object*, const TriggerEventArgs& e) {
    enterEvent();
    event_11.Other = e.other;
    Relay_WhileInsideTrigger_11();
}

void active_anim::Relay_OnEnterTrigger_11() {
    if (CheckDebugBreak(kNode11.guid, kNode11.title, [this] { Relay_OnEnterTrigger_11(); })) return;
    Relay_In_2();
}

void active_anim::Relay_OnExitTrigger_11() {
    if (CheckDebugBreak(kNode11.guid, kNode11.title, [this] { Relay_OnExitTrigger_11(); })) return;
    Relay_In_8();
}

void active_anim::Relay_WhileInsideTrigger_11() {
    CheckDebugBreak(kNode11.guid, kNode11.title, [this] { Relay_WhileInsideTrigger_11(); });
}

// ---- enter: find the second clip and play it forward ------------------------------------------------

void active_anim::Relay_In_2() {
    if (!enterRelay(kNode2, [this] { Relay_In_2(); })) return;
    animations_2.Target = ownerObject();
    animations_2.In();
    // Stored before Out is tested, so the old list is replaced even when the chain ends here.
    var_3 = animations_2.Animations;
    if (animations_2.Out) Relay_In_5();
}

void active_anim::Relay_In_5() {
    if (!enterRelay(kNode5, [this] { Relay_In_5(); })) return;
    // A list input fed by a list variable takes its length and its elements.
    item_5.ObjectList.resize(var_3.size());
    for (std::size_t i = 0; i < var_3.size(); ++i) item_5.ObjectList[i] = Value::of(var_3[i]);
    item_5.In();
    // With the clips "idle" and "open", index 1 selects "open".
    var_6 = item_5.SelectedObject;
    if (item_5.Out) Relay_In_7();
}

void active_anim::Relay_In_7() {
    if (!enterRelay(kNode7, [this] { Relay_In_7(); })) return;
    fillList(text_7.Target, var_6);
    text_7.In();
    // Outlives this chain: Relay_In_8 and Relay_In_1 read the name when something leaves.
    var_4 = text_7.Result;
    if (text_7.Out) Relay_In_0();
}

void active_anim::Relay_In_0() {
    if (!enterRelay(kNode0, [this] { Relay_In_0(); })) return;
    fillList(play_0.Target, ownerObject());
    play_0.Animation = var_4;
    play_0.In();
}

// ---- exit: the same clip backwards from its end -----------------------------------------------------

void active_anim::Relay_In_8() {
    // The clip is not looked up again on exit; the name left by the last enter chain is used.
    if (!enterRelay(kNode8, [this] { Relay_In_8(); })) return;
    state_8.Target = ownerObject();
    state_8.Animation = var_4;
    state_8.In();
    // The state node serves as a gate: only Out is read, and without it nothing plays backwards.
    if (state_8.Out) Relay_In_1();
}

void active_anim::Relay_In_1() {
    if (!enterRelay(kNode1, [this] { Relay_In_1(); })) return;
    fillList(play_1.Target, ownerObject());
    play_1.Animation = var_4;
    play_1.In();
}

void active_anim::Relay_Finished_0() {
    enterRelay(kNode0, [this] { Relay_Finished_0(); });
}
void active_anim::Relay_Finished_1() {
    enterRelay(kNode1, [this] { Relay_Finished_1(); });
}

}  // namespace cb
