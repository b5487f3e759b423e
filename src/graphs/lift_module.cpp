/*
 * Runs a two-level lift as a graph of small nodes driven by trigger reports. SyncSceneHooks
 * subscribes to the player object; an enter or stay report stores the zone in var_27 and tries two
 * relay chains, one per level, and the zone's name decides which goes on. An enter report leads
 * through parent and child lookups to a teleport of the car, a stay report also through a key
 * check to a timed move that advanceLatentNodes carries on afterwards. Relays hand results on
 * through member variables, not arguments, so each chain depends on its order.
 */
#include "graphs/lift_module.h"

#include <initializer_list>

namespace cb {
namespace {

constexpr std::string_view kTriggerTitle = TriggerEvents::Title;
// Both directions take this long, so the full 3.2 rise averages 1.6 units per second.
constexpr float kRideSeconds = 2;

// A relay passes the entry whose number stands in its own name, so the two must be kept matched.
constexpr NodeInfo kNode0{0, "6671d805-4f1c-4281-a868-85c24d091595", kTriggerTitle};
constexpr NodeInfo kNode1{1, "5cb8ee9a-219f-4745-9757-d05c21a9ca64", nodes::CompareObjects::Title};
constexpr NodeInfo kNode2{2, "52e511a6-5cbc-4963-8141-ef2ede71951c", nodes::GetParent::Title};
constexpr NodeInfo kNode3{3, "0e997e44-df17-46e9-9baa-4249bc05d40d", nodes::GetChildrenByName::Title};
constexpr NodeInfo kNode12{12, "3de561a2-0ce0-4c25-ac12-d637a3f26e7e", nodes::Teleport::Title};
constexpr NodeInfo kNode6{6, "1690c0b1-3715-4770-bd63-99c0f1516b89", nodes::CompareObjects::Title};
constexpr NodeInfo kNode10{10, "a420e406-1876-47d1-b017-96056432aba8", nodes::GetParent::Title};
constexpr NodeInfo kNode9{9, "83609601-bb2e-4141-82eb-aa5adef48ef9", nodes::GetChildrenByName::Title};
constexpr NodeInfo kNode11{11, "e31124e8-6b76-44c1-8ab2-b8325ddacbf6", nodes::Teleport::Title};
constexpr NodeInfo kNode13{13, "b875d13f-21cc-495c-a09b-95e7ff6a2b18", nodes::CompareObjects::Title};
constexpr NodeInfo kNode17{17, "c316771a-ed92-4f5b-933f-6d9700aea57d", nodes::GetParent::Title};
constexpr NodeInfo kNode14{14, "69e26068-02d2-4a45-93e1-f735eab4e6c3", nodes::InputEventsFilter::Title};
constexpr NodeInfo kNode18{18, "23e5a03f-c2d3-47ac-9d8e-3ce17b59e5f8", nodes::GetChildrenByName::Title};
constexpr NodeInfo kNode15{15, "c88a8665-f6df-4f7c-96b7-4db50c9f91de", nodes::MoveToLocationRelative::Title};
constexpr NodeInfo kNode26{26, "f8775b13-d514-43ec-8b0b-c49861cfed76", nodes::CompareObjects::Title};
constexpr NodeInfo kNode25{25, "ccb9d41b-8fa3-42c5-bbab-0a4bf0e887c3", nodes::GetParent::Title};
constexpr NodeInfo kNode21{21, "0f38f647-28c0-4835-835c-ee9f0ad626a1", nodes::InputEventsFilter::Title};
constexpr NodeInfo kNode23{23, "3d1f01e3-ebe6-46f3-9677-9689cb1fc1b9", nodes::GetChildrenByName::Title};
constexpr NodeInfo kNode20{20, "905a4db4-3f14-4fec-82c6-8191d25fbbfe", nodes::MoveToLocationRelative::Title};

// Listed chain by chain, not by number: the event node, call 1, call 2, ride up, ride down.
// parentNodes follows the same order without node 0, which has event fields but no node object.
constexpr NodeInfo kNodes[] = {kNode0,  kNode1,  kNode2,  kNode3,  kNode12, kNode6,  kNode10,
                               kNode9,  kNode11, kNode13, kNode17, kNode14, kNode18, kNode15,
                               kNode26, kNode25, kNode21, kNode23, kNode20};

// Same order as writeVariables puts the members. var_29_was is in neither, since it only serves
// SyncSceneHooks.
constexpr VariableInfo kVariables[] = {
    {"4", "186029d6-5ff7-4583-855d-8ae5c57327ff"},           {"5", "4f604dae-f254-418a-abed-a2feeec0ff0a"},
    {"7", "28f544d1-77fe-4012-b0b0-27c7361104c8"},           {"8", "4c4f54e2-be9c-4f6a-ad0e-0670805e4d78"},
    {"16", "ef1b8680-ac6a-48c9-b853-c512b83b0cbc"},          {"22", "dd22ffde-0daa-4cd7-af96-e91e8b245a33"},
    {"lift module", "81bf5487-c8d4-44a6-9c1d-ebc9de5bfd10"}, {"27", "e8d45358-597c-4cf5-b589-244ac98315e0"},
    {"29", "a3241e20-81a5-4055-9506-0602c75d0ee6"},
};

}  // namespace

// Sets the node inputs that no relay writes; A, Target, Source and Destination are filled by the
// relays just before a node runs.
lift_module::lift_module() : GraphFrame("lift_module", kNodes, kVariables) {
    // Zones are matched by name and not by tag, so the four zone names must differ for a report to
    // drive a single chain.
    for (nodes::CompareObjects* c : {&compare_1, &compare_6, &compare_13, &compare_26}) {
        c->CompareByTag = false;
        c->CompareByName = true;
    }
    // With Recursive off the search stays among the direct children of the lift root; a car nested
    // deeper is not found.
    for (nodes::GetChildrenByName* c : {&children_3, &children_9, &children_18, &children_23}) {
        c->Name = "lift_active";
        c->SearchMethod = nodes::NameSearch::Matches;
        c->Recursive = false;
    }
    // The call zone is the destination, yet the car keeps its own rotation instead of taking the
    // zone's.
    teleport_12.UpdateRotation = false;
    teleport_11.UpdateRotation = false;
    // The primary pointer button rides this lift.
    keys_14.KeyCode = Key::Mouse0;
    keys_21.KeyCode = Key::Mouse0;
    // An offset from Source, the lift root, not from the car: with an unrotated, unscaled root at
    // y = 10 the car goes to y = 13.2, and a second press at the top aims at 13.2 again.
    move_15.Location = {0, 3.2f, 0};
    move_20.Location = {0, 0, 0};
    move_15.TotalTime = kRideSeconds;
    move_20.TotalTime = kRideSeconds;
}

// ---- the frame ----------------------------------------------------------------------------------------

void lift_module::parentNodes(Object* parent) {
    for (nodes::Node* n : std::initializer_list<nodes::Node*>{
             &compare_1, &parent_2, &children_3, &teleport_12, &compare_6, &parent_10, &children_9,
             &teleport_11, &compare_13, &parent_17, &keys_14, &children_18, &move_15, &compare_26, &parent_25,
             &keys_21, &children_23, &move_20})
        n->SetParent(parent);
}

// Handlers are added under the key this, which removeFinishedHandlers uses to take them off; the
// two keys must stay the same.
void lift_module::wake() {
    move_15.Finished.add(this, [this] { Relay_Finished_15(); });
    move_20.Finished.add(this, [this] { Relay_Finished_20(); });
}

void lift_module::removeFinishedHandlers() {
    move_15.Finished.remove(this);
    move_20.Finished.remove(this);
}

// Can be called repeatedly: it subscribes only when the player differs from the one last
// subscribed to. While no player has been found yet, both references are null and it returns,
// leaving the search to the next call.
void lift_module::SyncSceneHooks() {
    bindReference(compare_1, "detect_01");
    bindReference(compare_6, "detect_02");
    bindReference(compare_13, "detect_lift_01");
    bindReference(compare_26, "detect_lift_02");
    if (!var_29) var_29 = findActive("First Person Controller");
    if (var_29.get() == var_29_was.get()) return;
    // The old handlers go before new ones are added, otherwise reports from the former player
    // would still drive the lift.
    UnregisterEventListeners();
    // Recorded even when the new source is null, so a player found later counts as a change.
    var_29_was = var_29;
    if (Object* source = var_29.get()) {
        listenToTriggers(
            *source, event_0.TimesToTrigger,
            [this](Object* s, const TriggerEventArgs& e) { Instance_OnEnterTrigger_0(s, e); },
            [this](Object* s, const TriggerEventArgs& e) { Instance_OnExitTrigger_0(s, e); },
            [this](Object* s, const TriggerEventArgs& e) { Instance_WhileInsideTrigger_0(s, e); });
    }
}

// A move's In only starts the ride; the time passed in here carries it on. At 0.02 s a call, a 2 s
// ride takes 100 calls.
void lift_module::advanceLatentNodes(float deltaTime) {
    move_15.advance(deltaTime);
    move_20.advance(deltaTime);
}

void lift_module::writeVariables(EditorValues& out) const {
    out.put(var_4);
    out.put(var_5);
    out.put(var_7);
    out.put(var_8);
    out.put(var_16);
    out.put(var_22);
    out.put(lift_module_root);
    out.put(var_27);
    out.put(var_29);
}

// ---- events ---------------------------------------------------------------------------------------------

void lift_module::Instance_OnEnterTrigger_0(Object*, const TriggerEventArgs& e) {
    enterEvent();
    // The zone is copied out of the arguments because the relays take none; the closures handed to
    // CheckDebugBreak can thus run a relay again without e.
    event_0.Other = e.other;
    Relay_OnEnterTrigger_0();
}

void lift_module::Instance_OnExitTrigger_0(Object*, const TriggerEventArgs& e) {
    enterEvent();
    event_0.Other = e.other;
    Relay_OnExitTrigger_0();
}

void lift_module::Instance_WhileInsideTrigger_0(Object*, const TriggerEventArgs& e) {
    enterEvent();
    event_0.Other = e.other;
    Relay_WhileInsideTrigger_0();
}

// Tries both call chains on the same zone. As the names differ, at most one passes its compare,
// and a ride zone passes neither.
void lift_module::Relay_OnEnterTrigger_0() {
    if (CheckDebugBreak(kNode0.guid, kNode0.title, [this] { Relay_OnEnterTrigger_0(); })) return;
    var_27 = event_0.Other;
    Relay_In_1();
    Relay_In_6();
}

// Only records the zone: no chain follows, so leaving a zone does not stop a ride under way.
void lift_module::Relay_OnExitTrigger_0() {
    if (CheckDebugBreak(kNode0.guid, kNode0.title, [this] { Relay_OnExitTrigger_0(); })) return;
    var_27 = event_0.Other;
}

// Runs for each stay report. The chains are plain nested calls that end before this returns, so a
// later report from another zone can overwrite var_27 without mixing the two.
void lift_module::Relay_WhileInsideTrigger_0() {
    if (CheckDebugBreak(kNode0.guid, kNode0.title, [this] { Relay_WhileInsideTrigger_0(); })) return;
    var_27 = event_0.Other;
    Relay_In_13();
    Relay_In_26();
}

// ---- the call zone of level 1 -------------------------------------------------------------------------

void lift_module::Relay_In_1() {
    // A false result ends the chain here. The other In relays keep the same pattern: guard, fill
    // inputs, run the node, store its output, then go on only if the node's flag allows it.
    if (!enterRelay(kNode1, [this] { Relay_In_1(); })) return;
    compare_1.A = var_27;
    compare_1.In();
    if (compare_1.Same) Relay_In_2();
}

void lift_module::Relay_In_2() {
    if (!enterRelay(kNode2, [this] { Relay_In_2(); })) return;
    // The lift root comes from the zone that was touched, not from a search of the scene, so the
    // zone picks its own lift.
    parent_2.Target = var_27;
    parent_2.In();
    var_4 = parent_2.Parent;
    if (parent_2.Out) Relay_In_3();
}

void lift_module::Relay_In_3() {
    if (!enterRelay(kNode3, [this] { Relay_In_3(); })) return;
    children_3.Target = var_4;
    children_3.In();
    var_5 = children_3.FirstChild;
    // Without a car under the root the chain stops here and nothing is teleported.
    if (children_3.ChildrenFound) Relay_In_12();
}

void lift_module::Relay_In_12() {
    if (!enterRelay(kNode12, [this] { Relay_In_12(); })) return;
    fillList(teleport_12.Target, var_5);
    // The zone itself is the arrival point, so shifting a call zone in the scene also shifts where
    // the called car appears.
    teleport_12.Destination = var_27;
    teleport_12.In();
}

// ---- the call zone of level 2 -------------------------------------------------------------------------

void lift_module::Relay_In_6() {
    // Level-2 counterpart of Relay_In_1. It has its own nodes and its own var_7 and var_8, so the
    // two call chains share only var_27.
    if (!enterRelay(kNode6, [this] { Relay_In_6(); })) return;
    compare_6.A = var_27;
    compare_6.In();
    if (compare_6.Same) Relay_In_10();
}

void lift_module::Relay_In_10() {
    if (!enterRelay(kNode10, [this] { Relay_In_10(); })) return;
    parent_10.Target = var_27;
    parent_10.In();
    var_7 = parent_10.Parent;
    if (parent_10.Out) Relay_In_9();
}

void lift_module::Relay_In_9() {
    if (!enterRelay(kNode9, [this] { Relay_In_9(); })) return;
    children_9.Target = var_7;
    children_9.In();
    var_8 = children_9.FirstChild;
    if (children_9.ChildrenFound) Relay_In_11();
}

void lift_module::Relay_In_11() {
    if (!enterRelay(kNode11, [this] { Relay_In_11(); })) return;
    fillList(teleport_11.Target, var_8);
    teleport_11.Destination = var_27;
    teleport_11.In();
}

// ---- the ride zone of level 1: up ---------------------------------------------------------------------

void lift_module::Relay_In_13() {
    // The compare comes first, so the parent and the key are looked at only for this ride zone.
    if (!enterRelay(kNode13, [this] { Relay_In_13(); })) return;
    compare_13.A = var_27;
    compare_13.In();
    if (compare_13.Same) Relay_In_17();
}

void lift_module::Relay_In_17() {
    if (!enterRelay(kNode17, [this] { Relay_In_17(); })) return;
    parent_17.Target = var_27;
    parent_17.In();
    // Written on each stay report that gets this far, before the key is checked, and shared with
    // the level-2 ride chain, which writes the same variable.
    lift_module_root = parent_17.Parent;
    if (parent_17.Out) Relay_In_14();
}

void lift_module::Relay_In_14() {
    if (!enterRelay(kNode14, [this] { Relay_In_14(); })) return;
    // The key is read during a stay report, so a press counts only while the player is in the
    // zone; standing there without pressing ends the chain here.
    keys_14.In(input());
    if (keys_14.KeyDown) Relay_In_18();
}

void lift_module::Relay_In_18() {
    if (!enterRelay(kNode18, [this] { Relay_In_18(); })) return;
    // The car is looked up afresh for each press, under the root that Relay_In_17 has just stored.
    children_18.Target = lift_module_root;
    children_18.In();
    var_16 = children_18.FirstChild;
    if (children_18.ChildrenFound) Relay_In_15();
}

void lift_module::Relay_In_15() {
    if (!enterRelay(kNode15, [this] { Relay_In_15(); })) return;
    fillList(move_15.Target, var_16);
    // Must be set before In, since Location is measured from it; a root left over from another
    // lift would send this car there.
    move_15.Source = lift_module_root;
    move_15.In();
}

// ---- the ride zone of level 2: back down to the root --------------------------------------------------

void lift_module::Relay_In_26() {
    // Mirrors Relay_In_13 for the upper zone; key and ride time are the same, only the zone and
    // the move's offset differ.
    if (!enterRelay(kNode26, [this] { Relay_In_26(); })) return;
    compare_26.A = var_27;
    compare_26.In();
    if (compare_26.Same) Relay_In_25();
}

void lift_module::Relay_In_25() {
    if (!enterRelay(kNode25, [this] { Relay_In_25(); })) return;
    parent_25.Target = var_27;
    parent_25.In();
    lift_module_root = parent_25.Parent;
    if (parent_25.Out) Relay_In_21();
}

void lift_module::Relay_In_21() {
    if (!enterRelay(kNode21, [this] { Relay_In_21(); })) return;
    keys_21.In(input());
    if (keys_21.KeyDown) Relay_In_23();
}

void lift_module::Relay_In_23() {
    if (!enterRelay(kNode23, [this] { Relay_In_23(); })) return;
    children_23.Target = lift_module_root;
    children_23.In();
    var_22 = children_23.FirstChild;
    if (children_23.ChildrenFound) Relay_In_20();
}

void lift_module::Relay_In_20() {
    if (!enterRelay(kNode20, [this] { Relay_In_20(); })) return;
    fillList(move_20.Target, var_22);
    // With the zero offset of move_20 the root alone decides the goal: a root at y = 10 brings the
    // car back to y = 10.
    move_20.Source = lift_module_root;
    move_20.In();
}

// ---- the moves' other inputs: nothing is linked to them ------------------------------------------------

void lift_module::Relay_Finished_15() {
    // The result is ignored because nothing follows: the end of a ride starts no further node.
    enterRelay(kNode15, [this] { Relay_Finished_15(); });
}
void lift_module::Relay_Finished_20() {
    enterRelay(kNode20, [this] { Relay_Finished_20(); });
}

// Fills Target and Source from the variables of the ride chain before cancelling, the same inputs
// Relay_In_15 gives the move.
void lift_module::Relay_Cancel_15() {
    if (!enterRelay(kNode15, [this] { Relay_Cancel_15(); })) return;
    fillList(move_15.Target, var_16);
    move_15.Source = lift_module_root;
    move_15.Cancel();
}
void lift_module::Relay_Cancel_20() {
    if (!enterRelay(kNode20, [this] { Relay_Cancel_20(); })) return;
    fillList(move_20.Target, var_22);
    move_20.Source = lift_module_root;
    move_20.Cancel();
}

}  // namespace cb
