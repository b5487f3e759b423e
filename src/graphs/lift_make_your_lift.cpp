/*
 * Connects the trigger events of one source object to four chains of nodes. A chain compares the
 * event's zone with a name, climbs two parents to a root, looks for the car among the root's
 * children and hands it to a teleport or a timed move. Enter events run the teleport chain, stay
 * events the three ride chains in turn. Relays pass data through member variables: var_12 holds
 * the zone for all chains, while the ride chains share lift_make_your_lift_root and lift_active,
 * which are rewritten by whichever chain gets that far. SyncSceneHooks has to run first, since it
 * adds the handlers.
 */
#include "graphs/lift_make_your_lift.h"

#include <initializer_list>

namespace cb {
namespace {

constexpr std::string_view kTriggerTitle = TriggerEvents::Title;
constexpr Vec3 kUp{0, 3.2f, 0};
constexpr Vec3 kDown{0, -3.2f, 0};
// Used as TotalTime, so it is a duration and not a speed: a ride takes as long whatever distance
// the car has to cover.
constexpr float kRideSeconds = 2;

constexpr NodeInfo kNode0{0, "562b1b87-fdf4-4bcc-bce3-b5a8914c3162", kTriggerTitle};
constexpr NodeInfo kNode1{1, "ecc901b3-c5e9-4666-ad05-0bd7b7e74330", nodes::CompareObjects::Title};
constexpr NodeInfo kNode4{4, "8211060e-38c5-4468-b7c1-af4062b5f0d3", nodes::GetParent::Title};
constexpr NodeInfo kNode16{16, "d3b55500-e8e6-40fd-ab77-227bebfb0e3e", nodes::GetParent::Title};
constexpr NodeInfo kNode3{3, "7b6c3fe0-ef94-4b28-9a2b-0249fd4c28b7", nodes::GetChildrenByName::Title};
constexpr NodeInfo kNode5{5, "783cde76-8cc5-4ba9-a5f2-f25201ebd406", nodes::Teleport::Title};
constexpr NodeInfo kNode6{6, "941add53-1140-46ff-a842-c89eeb455b38", nodes::CompareObjects::Title};
constexpr NodeInfo kNode42{42, "4b7dfd07-c4c5-4476-bf88-991a5c7425e7", nodes::GetParent::Title};
constexpr NodeInfo kNode9{9, "5f25d89f-fc97-40f8-b4ff-bae733bc1667", nodes::GetParent::Title};
constexpr NodeInfo kNode18{18, "933999f8-6fe3-4e41-b0df-e62b85fd07bc", nodes::InputEventsFilter::Title};
constexpr NodeInfo kNode20{20, "6e270c02-24ce-4f32-b1d6-8e3fc8f7d327", nodes::GetChildrenByName::Title};
constexpr NodeInfo kNode21{21, "a3b1a8a4-c8bf-4026-95c2-df829567ed64", nodes::MoveToLocationRelative::Title};
constexpr NodeInfo kNode41{41, "6a7b2841-ae2a-43a2-a27a-d381015460ae", nodes::InputEventsFilter::Title};
constexpr NodeInfo kNode10{10, "2605055c-345f-4a1b-bff6-92718a409313", nodes::GetChildrenByName::Title};
constexpr NodeInfo kNode7{7, "c8e73772-7fa8-49fe-a630-3bf03737d7a3", nodes::MoveToLocationRelative::Title};
constexpr NodeInfo kNode29{29, "02b457ba-b116-4045-ac6e-21a504e82023", nodes::CompareObjects::Title};
constexpr NodeInfo kNode44{44, "8fb3504d-7629-4ff8-a4b0-6be50036461d", nodes::GetParent::Title};
constexpr NodeInfo kNode27{27, "af81ffc7-2625-4402-890a-78eb7b702502", nodes::GetParent::Title};
constexpr NodeInfo kNode23{23, "7d9da82c-97d0-4c36-93e0-d4d0cdbe828d", nodes::InputEventsFilter::Title};
constexpr NodeInfo kNode26{26, "8eb934d7-8440-4ce8-bf07-7ea76bf0cd77", nodes::GetChildrenByName::Title};
constexpr NodeInfo kNode28{28, "4627ec49-e0d6-41ae-9ce3-6ba416ab1631", nodes::MoveToLocationRelative::Title};
constexpr NodeInfo kNode37{37, "43edf3d4-3d2d-4f3c-9a08-9a2210ed57af", nodes::CompareObjects::Title};
constexpr NodeInfo kNode46{46, "f9c6fd5d-aa57-4aee-a9c1-d61780c1180a", nodes::GetParent::Title};
constexpr NodeInfo kNode38{38, "3b824465-814c-477f-a5b7-3bab5e6e2c1b", nodes::GetParent::Title};
constexpr NodeInfo kNode31{31, "eb46aac0-c9f6-4254-93c5-5e3413e43a11", nodes::InputEventsFilter::Title};
constexpr NodeInfo kNode33{33, "96bf85c5-5d25-4f2a-bd00-4fa544cba31e", nodes::GetChildrenByName::Title};
constexpr NodeInfo kNode32{32, "fb036a8e-58a9-4322-b9d0-5f51add351ce", nodes::MoveToLocationRelative::Title};

// One entry for each node constant above, 27 in all: the event node and the 26 nodes that
// parentNodes handles.
constexpr NodeInfo kNodes[] = {kNode0,  kNode1,  kNode4,  kNode16, kNode3,  kNode5,  kNode6,
                               kNode42, kNode9,  kNode18, kNode20, kNode21, kNode41, kNode10,
                               kNode7,  kNode29, kNode44, kNode27, kNode23, kNode26, kNode28,
                               kNode37, kNode46, kNode38, kNode31, kNode33, kNode32};

constexpr VariableInfo kVariables[] = {
    {"etage", "e73d315d-aa36-429d-94a8-9c87d2617dde"},
    {"12", "1a73c94e-4f67-4692-8159-a3cdd731dcf7"},
    {"13", "e812ea3f-8305-4994-88ac-f4a636476eda"},
    {"14", "ee69d01b-58f3-4a6f-8a13-13de24c3fe1d"},
    {"lift_make", "6103aafc-962a-46e2-b0bd-f197e5d9604b"},
    {"lift_active", "501ffc32-21d4-4a6c-a738-12f42c9cfe57"},
    {"lift_make_your_lift", "36e3144a-c7da-418e-9dea-2a1045a8cb2c"},
    {"BOTTOM", "731ae4a3-2adf-4732-84dc-5b1115442cbb"},
    {"TOP", "328efda6-082c-42a9-af8c-50838e966bc0"},
    {"43", "e97857c9-986f-4268-8184-cd912dcd0084"},
    {"45", "64e43514-79bb-47ff-ac2a-0502e65c9eb9"},
    {"47", "24f0a96b-6162-4a5d-8378-eb207b162671"},
};

}  // namespace

// Sets the inputs that stay fixed for the life of the graph. Zones, targets, sources and keys are
// written by the relays just before a node runs.
lift_make_your_lift::lift_make_your_lift() : GraphFrame("lift_make_your_lift", kNodes, kVariables) {
    // Comparing by name lets one reference object stand for every zone that shares its name, which
    // is what allows several floors to use the same chain.
    for (nodes::CompareObjects* c : {&compare_1, &compare_6, &compare_29, &compare_37}) {
        c->CompareByTag = false;
        c->CompareByName = true;
    }
    // The search stops at the root's direct children, so a car placed inside a floor object would
    // not be found.
    for (nodes::GetChildrenByName* c :
         {&children_3, &children_20, &children_10, &children_26, &children_33}) {
        c->Name = "lift_active";
        c->SearchMethod = nodes::NameSearch::Matches;
        c->Recursive = false;
    }
    // The car takes the zone's position but keeps its own rotation.
    teleport_5.UpdateRotation = false;
    move_7.Location = kUp;
    move_28.Location = kUp;
    move_21.Location = kDown;
    move_32.Location = kDown;
    for (nodes::MoveToLocationRelative* m : {&move_7, &move_21, &move_28, &move_32})
        m->TotalTime = kRideSeconds;
}

// Copies the two keys and leaves the scene references empty. If var_13 and var_13_was came along,
// SyncSceneHooks would find them equal and return before adding handlers for the copy.
void lift_make_your_lift::copyExposedVariables(const lift_make_your_lift& from) {
    BOTTOM = from.BOTTOM;
    TOP = from.TOP;
}

// ---- the frame ----------------------------------------------------------------------------------------

void lift_make_your_lift::parentNodes(Object* parent) {
    // A node added to the class has to be added to this list as well, or it gets no parent.
    for (nodes::Node* n : std::initializer_list<nodes::Node*>{
             &compare_1,  &parent_4,  &parent_16,   &children_3,  &teleport_5,  &compare_6,   &parent_42,
             &parent_9,   &keys_18,   &children_20, &move_21,     &keys_41,     &children_10, &move_7,
             &compare_29, &parent_44, &parent_27,   &keys_23,     &children_26, &move_28,     &compare_37,
             &parent_46,  &parent_38, &keys_31,     &children_33, &move_32})
        n->SetParent(parent);
}

// The moves go on after the relay that starts them has returned, so they report their end through
// Finished. The handlers capture this and are taken off by the same key in removeFinishedHandlers.
void lift_make_your_lift::wake() {
    move_7.Finished.add(this, [this] { Relay_Finished_7(); });
    move_21.Finished.add(this, [this] { Relay_Finished_21(); });
    move_28.Finished.add(this, [this] { Relay_Finished_28(); });
    move_32.Finished.add(this, [this] { Relay_Finished_32(); });
}

void lift_make_your_lift::removeFinishedHandlers() {
    move_7.Finished.remove(this);
    move_21.Finished.remove(this);
    move_28.Finished.remove(this);
    move_32.Finished.remove(this);
}

void lift_make_your_lift::SyncSceneHooks() {
    // The objects bound here are what var_12 is compared with; each name selects one chain.
    bindReference(compare_1, "detect_floor");
    bindReference(compare_6, "detect_lift_middle");
    bindReference(compare_29, "detect_lift_1st");
    bindReference(compare_37, "detect_lift_last");
    // Searches only while the reference is empty, so a source that is already known is kept.
    if (!var_13) var_13 = findActive("First Person Controller");
    // The same source as last time, or none both times, needs no change. Without this test a
    // repeated call would add the handlers again.
    if (var_13.get() == var_13_was.get()) return;
    // Comes before the new handlers are added, so it can only take off the old ones and the graph
    // does not listen to two sources at once.
    UnregisterEventListeners();
    var_13_was = var_13;
    // With no source, var_13_was is now empty too, and a later call that finds one will differ
    // from it and register the handlers.
    if (Object* source = var_13.get()) {
        listenToTriggers(
            *source, event_0.TimesToTrigger,
            [this](Object* s, const TriggerEventArgs& e) { Instance_OnEnterTrigger_0(s, e); },
            [this](Object* s, const TriggerEventArgs& e) { Instance_OnExitTrigger_0(s, e); },
            [this](Object* s, const TriggerEventArgs& e) { Instance_WhileInsideTrigger_0(s, e); });
    }
}

// All four are stepped, whichever was started, because each move keeps its own progress.
void lift_make_your_lift::advanceLatentNodes(float deltaTime) {
    move_7.advance(deltaTime);
    move_21.advance(deltaTime);
    move_28.advance(deltaTime);
    move_32.advance(deltaTime);
}

// The values go out without names, in the order of kVariables, so a new variable belongs at the
// same place in both. var_13_was is in neither: it only serves SyncSceneHooks.
void lift_make_your_lift::writeVariables(EditorValues& out) const {
    out.put(etage);
    out.put(var_12);
    out.put(var_13);
    out.put(var_14);
    out.put(lift_make);
    out.put(lift_active);
    out.put(lift_make_your_lift_root);
    out.put(BOTTOM);
    out.put(TOP);
    out.put(var_43);
    out.put(var_45);
    out.put(var_47);
}

// ---- events ---------------------------------------------------------------------------------------------

void lift_make_your_lift::Instance_OnEnterTrigger_0(Object*, const TriggerEventArgs& e) {
    enterEvent();
    // Has to be set before the relay runs, since the relay copies it into var_12.
    event_0.Other = e.other;
    Relay_OnEnterTrigger_0();
}

void lift_make_your_lift::Instance_OnExitTrigger_0(Object*, const TriggerEventArgs& e) {
    enterEvent();
    event_0.Other = e.other;
    Relay_OnExitTrigger_0();
}

void lift_make_your_lift::Instance_WhileInsideTrigger_0(Object*, const TriggerEventArgs& e) {
    enterEvent();
    event_0.Other = e.other;
    Relay_WhileInsideTrigger_0();
}

void lift_make_your_lift::Relay_OnEnterTrigger_0() {
    if (CheckDebugBreak(kNode0.guid, kNode0.title, [this] { Relay_OnEnterTrigger_0(); })) return;
    // The whole chain hangs on this value: it is the object compared, the start of the climb to
    // the root and the teleport's destination.
    var_12 = event_0.Other;
    Relay_In_1();
}

// Only records the zone. Leaving starts no chain and cancels no move, so a ride under way goes on.
void lift_make_your_lift::Relay_OnExitTrigger_0() {
    if (CheckDebugBreak(kNode0.guid, kNode0.title, [this] { Relay_OnExitTrigger_0(); })) return;
    var_12 = event_0.Other;
}

void lift_make_your_lift::Relay_WhileInsideTrigger_0() {
    if (CheckDebugBreak(kNode0.guid, kNode0.title, [this] { Relay_WhileInsideTrigger_0(); })) return;
    var_12 = event_0.Other;
    // The chains run one after the other on the same zone, and the name test at the head of each
    // sorts them out. For a zone named "detect_lift_1st", Relay_In_6 and Relay_In_37 end at their
    // comparison and only Relay_In_29 goes on to the keys.
    Relay_In_6();
    Relay_In_29();
    Relay_In_37();
}

// ---- a call zone: the car comes to the zone -----------------------------------------------------------

void lift_make_your_lift::Relay_In_1() {
    // A false result ends the chain at this node; the lambda repeats this same relay. The other
    // node relays open in the same way.
    if (!enterRelay(kNode1, [this] { Relay_In_1(); })) return;
    compare_1.A = var_12;
    compare_1.In();
    if (compare_1.Same) Relay_In_4();
}

// First of two steps up. For a zone under "floor2" under "liftA", etage becomes "floor2" here and
// lift_make becomes "liftA" in Relay_In_16.
void lift_make_your_lift::Relay_In_4() {
    if (!enterRelay(kNode4, [this] { Relay_In_4(); })) return;
    parent_4.Target = var_12;
    parent_4.In();
    // Written before Out is tested, so the earlier floor is replaced even if the climb stops here.
    etage = parent_4.Parent;
    if (parent_4.Out) Relay_In_16();
}

void lift_make_your_lift::Relay_In_16() {
    if (!enterRelay(kNode16, [this] { Relay_In_16(); })) return;
    parent_16.Target = etage;
    parent_16.In();
    lift_make = parent_16.Parent;
    if (parent_16.Out) Relay_In_3();
}

void lift_make_your_lift::Relay_In_3() {
    if (!enterRelay(kNode3, [this] { Relay_In_3(); })) return;
    children_3.Target = lift_make;
    children_3.In();
    var_14 = children_3.FirstChild;
    // Gated by ChildrenFound: if the root has no child of that name, the chain ends and nothing is
    // teleported.
    if (children_3.ChildrenFound) Relay_In_5();
}

void lift_make_your_lift::Relay_In_5() {
    if (!enterRelay(kNode5, [this] { Relay_In_5(); })) return;
    // Target is a list input, so the single car goes in through fillList.
    fillList(teleport_5.Target, var_14);
    teleport_5.Destination = var_12;
    teleport_5.In();
}

// ---- a middle ride zone: BOTTOM down, TOP up ------------------------------------------------------------

void lift_make_your_lift::Relay_In_6() {
    if (!enterRelay(kNode6, [this] { Relay_In_6(); })) return;
    compare_6.A = var_12;
    compare_6.In();
    if (compare_6.Same) Relay_In_42();
}

void lift_make_your_lift::Relay_In_42() {
    if (!enterRelay(kNode42, [this] { Relay_In_42(); })) return;
    parent_42.Target = var_12;
    parent_42.In();
    var_43 = parent_42.Parent;
    if (parent_42.Out) Relay_In_9();
}

void lift_make_your_lift::Relay_In_9() {
    if (!enterRelay(kNode9, [this] { Relay_In_9(); })) return;
    parent_9.Target = var_43;
    parent_9.In();
    lift_make_your_lift_root = parent_9.Parent;
    if (parent_9.Out) {
        // Both branches need the root written just above. They are independent: BOTTOM is tested
        // first and TOP after it, whatever the first test gave.
        Relay_In_18();
        Relay_In_41();
    }
}

void lift_make_your_lift::Relay_In_18() {
    if (!enterRelay(kNode18, [this] { Relay_In_18(); })) return;
    // The key is copied on each pass, so a changed BOTTOM counts from the next stay event on.
    keys_18.KeyCode = BOTTOM;
    keys_18.In(input());
    // A ride starts only on the filter's KeyDown output. Without it the chain ends here, and the
    // next stay event asks again.
    if (keys_18.KeyDown) Relay_In_20();
}

void lift_make_your_lift::Relay_In_20() {
    if (!enterRelay(kNode20, [this] { Relay_In_20(); })) return;
    children_20.Target = lift_make_your_lift_root;
    children_20.In();
    // Shared by the three ride chains; the move relay that follows reads it at once.
    lift_active = children_20.FirstChild;
    if (children_20.ChildrenFound) Relay_In_21();
}

void lift_make_your_lift::Relay_In_21() {
    if (!enterRelay(kNode21, [this] { Relay_In_21(); })) return;
    fillList(move_21.Target, lift_active);
    // The zone is the origin of the offset. With the zone at height 3.2, kDown gives a goal of 0.
    move_21.Source = var_12;
    move_21.In();
}

void lift_make_your_lift::Relay_In_41() {
    if (!enterRelay(kNode41, [this] { Relay_In_41(); })) return;
    keys_41.KeyCode = TOP;
    keys_41.In(input());
    if (keys_41.KeyDown) Relay_In_10();
}

// Looks the car up again instead of relying on lift_active, because the BOTTOM branch writes that
// variable only when its own key went down.
void lift_make_your_lift::Relay_In_10() {
    if (!enterRelay(kNode10, [this] { Relay_In_10(); })) return;
    children_10.Target = lift_make_your_lift_root;
    children_10.In();
    lift_active = children_10.FirstChild;
    if (children_10.ChildrenFound) Relay_In_7();
}

void lift_make_your_lift::Relay_In_7() {
    if (!enterRelay(kNode7, [this] { Relay_In_7(); })) return;
    fillList(move_7.Target, lift_active);
    // With the zone at height 3.2, kUp gives a goal of 6.4.
    move_7.Source = var_12;
    move_7.In();
}

// ---- the lowest ride zone: TOP up ---------------------------------------------------------------------

void lift_make_your_lift::Relay_In_29() {
    if (!enterRelay(kNode29, [this] { Relay_In_29(); })) return;
    compare_29.A = var_12;
    compare_29.In();
    if (compare_29.Same) Relay_In_44();
}

// The same two-step climb as Relay_In_42 and Relay_In_9, with var_45 holding the floor in between.
void lift_make_your_lift::Relay_In_44() {
    if (!enterRelay(kNode44, [this] { Relay_In_44(); })) return;
    parent_44.Target = var_12;
    parent_44.In();
    var_45 = parent_44.Parent;
    if (parent_44.Out) Relay_In_27();
}

void lift_make_your_lift::Relay_In_27() {
    if (!enterRelay(kNode27, [this] { Relay_In_27(); })) return;
    parent_27.Target = var_45;
    parent_27.In();
    lift_make_your_lift_root = parent_27.Parent;
    // One key branch follows instead of two: no BOTTOM test hangs on this chain, so a press of it
    // does nothing in this zone.
    if (parent_27.Out) Relay_In_23();
}

void lift_make_your_lift::Relay_In_23() {
    if (!enterRelay(kNode23, [this] { Relay_In_23(); })) return;
    keys_23.KeyCode = TOP;
    keys_23.In(input());
    if (keys_23.KeyDown) Relay_In_26();
}

void lift_make_your_lift::Relay_In_26() {
    if (!enterRelay(kNode26, [this] { Relay_In_26(); })) return;
    children_26.Target = lift_make_your_lift_root;
    children_26.In();
    lift_active = children_26.FirstChild;
    if (children_26.ChildrenFound) Relay_In_28();
}

void lift_make_your_lift::Relay_In_28() {
    if (!enterRelay(kNode28, [this] { Relay_In_28(); })) return;
    // Uses the same offset and time as move_7, but being a node of its own it has its own progress
    // and its own Finished event.
    fillList(move_28.Target, lift_active);
    move_28.Source = var_12;
    move_28.In();
}

// ---- the top ride zone: BOTTOM down ---------------------------------------------------------------------

void lift_make_your_lift::Relay_In_37() {
    if (!enterRelay(kNode37, [this] { Relay_In_37(); })) return;
    compare_37.A = var_12;
    compare_37.In();
    if (compare_37.Same) Relay_In_46();
}

// The climb once more, with var_47 for the floor in between; the root again ends up in
// lift_make_your_lift_root.
void lift_make_your_lift::Relay_In_46() {
    if (!enterRelay(kNode46, [this] { Relay_In_46(); })) return;
    parent_46.Target = var_12;
    parent_46.In();
    var_47 = parent_46.Parent;
    if (parent_46.Out) Relay_In_38();
}

void lift_make_your_lift::Relay_In_38() {
    if (!enterRelay(kNode38, [this] { Relay_In_38(); })) return;
    parent_38.Target = var_47;
    parent_38.In();
    lift_make_your_lift_root = parent_38.Parent;
    if (parent_38.Out) Relay_In_31();
}

void lift_make_your_lift::Relay_In_31() {
    if (!enterRelay(kNode31, [this] { Relay_In_31(); })) return;
    // The mirror of Relay_In_23: only BOTTOM is tested here, so TOP has no effect in this zone.
    keys_31.KeyCode = BOTTOM;
    keys_31.In(input());
    if (keys_31.KeyDown) Relay_In_33();
}

void lift_make_your_lift::Relay_In_33() {
    if (!enterRelay(kNode33, [this] { Relay_In_33(); })) return;
    children_33.Target = lift_make_your_lift_root;
    children_33.In();
    lift_active = children_33.FirstChild;
    // As in the other chains, a missing car ends the chain before the move is touched.
    if (children_33.ChildrenFound) Relay_In_32();
}

void lift_make_your_lift::Relay_In_32() {
    if (!enterRelay(kNode32, [this] { Relay_In_32(); })) return;
    fillList(move_32.Target, lift_active);
    move_32.Source = var_12;
    move_32.In();
}

// ---- the moves' other inputs: nothing is linked to them ------------------------------------------------

void lift_make_your_lift::Relay_Finished_7() {
    // With no relay to follow, the result of enterRelay is not needed.
    enterRelay(kNode7, [this] { Relay_Finished_7(); });
}
void lift_make_your_lift::Relay_Finished_21() {
    enterRelay(kNode21, [this] { Relay_Finished_21(); });
}
void lift_make_your_lift::Relay_Finished_28() {
    enterRelay(kNode28, [this] { Relay_Finished_28(); });
}
void lift_make_your_lift::Relay_Finished_32() {
    enterRelay(kNode32, [this] { Relay_Finished_32(); });
}

void lift_make_your_lift::Relay_Cancel_7() {
    if (!enterRelay(kNode7, [this] { Relay_Cancel_7(); })) return;
    // The inputs are filled as in Relay_In_7, but from the current variables. These hold the
    // latest car and zone, which need not be the ones the move was started with, as later events
    // overwrite them.
    fillList(move_7.Target, lift_active);
    move_7.Source = var_12;
    move_7.Cancel();
}
void lift_make_your_lift::Relay_Cancel_21() {
    if (!enterRelay(kNode21, [this] { Relay_Cancel_21(); })) return;
    fillList(move_21.Target, lift_active);
    move_21.Source = var_12;
    move_21.Cancel();
}
void lift_make_your_lift::Relay_Cancel_28() {
    if (!enterRelay(kNode28, [this] { Relay_Cancel_28(); })) return;
    fillList(move_28.Target, lift_active);
    move_28.Source = var_12;
    move_28.Cancel();
}
void lift_make_your_lift::Relay_Cancel_32() {
    if (!enterRelay(kNode32, [this] { Relay_Cancel_32(); })) return;
    fillList(move_32.Target, lift_active);
    move_32.Source = var_12;
    move_32.Cancel();
}

}  // namespace cb
