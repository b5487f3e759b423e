/*
 * Turns the owner's controller hits into forces on tagged objects. SyncSceneHooks subscribes once;
 * a hit is stored in event_0, split into var_5 and var_2, and passed through the tag check to the
 * force node. The relays share these members instead of arguments, so both must be set before
 * Relay_In_3 runs.
 */
#include "graphs/push.h"

namespace cb {
namespace {

constexpr NodeInfo kNode0{0, "e91e8c65-3140-48b9-87b5-2b0341a31177", ControllerCollisionEvents::Title};
constexpr NodeInfo kNode3{3, "7b98f47f-546c-4766-adb2-35795889e90a", nodes::HasTag::Title};
constexpr NodeInfo kNode1{1, "b9a74fac-0930-4f08-9faf-6643dd644caf", nodes::AddForce::Title};
constexpr NodeInfo kNodes[] = {kNode0, kNode3, kNode1};

constexpr VariableInfo kVariables[] = {
    {"2", "5a6879b7-9271-4db6-a7e6-e48ad6aa3509"},
    {"5", "f7be2f57-aee9-4e59-92c3-3eb396047d07"},
};

}  // namespace

push::push() : GraphFrame("push", kNodes, kVariables) {
    // With a single entry, HasAllTags amounts to having this one tag.
    tag_3.Tags = {"push"};
    // A hit with move direction (1, 0, 0) gives a force of (10, 0, 0).
    force_1.Scale = 10;
    force_1.UseForceMode = false;
}

void push::parentNodes(Object* parent) {
    force_1.SetParent(parent);
    tag_3.SetParent(parent);
}

void push::SyncSceneHooks() {
    // Once an owner is stored, later calls do nothing, which keeps the hit handler from being
    // added twice; without an owner the next call tries again.
    if (ownerConnection) return;
    ownerConnection = ownerObject();
    if (Object* owner = ownerConnection.get())
        listenToHits(*owner, [this](Object* s, const ControllerHit& hit) { Instance_OnHit_0(s, hit); });
}

void push::writeVariables(EditorValues& out) const {
    out.put(var_2);
    out.put(var_5);
}

void push::Instance_OnHit_0(Object*, const ControllerHit& hit) {
    enterEvent();
    event_0 = hit;
    Relay_OnHit_0();
}

void push::Relay_OnHit_0() {
    if (CheckDebugBreak(kNode0.guid, kNode0.title, [this] { Relay_OnHit_0(); })) return;
    var_5 = event_0.object;
    var_2 = event_0.moveDirection;
    Relay_In_3();
}

void push::Relay_In_3() {
    if (!enterRelay(kNode3, [this] { Relay_In_3(); })) return;
    tag_3.Target = var_5;
    tag_3.In();
    if (tag_3.HasAllTags) Relay_In_1();
}

void push::Relay_In_1() {
    if (!enterRelay(kNode1, [this] { Relay_In_1(); })) return;
    force_1.Target = var_5;
    force_1.Force = var_2;
    force_1.In();
}

}  // namespace cb
