/*
 * Copies one clip's play state into the outputs, after clearing them so that a failed call leaves
 * no values from an earlier one.
 */
#include "platform/visualscript/GetAnimationState.h"

#include "platform/anim/Animation.h"

namespace cb::nodes {

void GetAnimationState::In() {
    Weight = NormalizedPosition = AnimLength = Speed = 0;
    Layer = 0;
    AnimWrapMode = WrapMode::Default;
    Out = false;
    Object* target = Target.get();
    if (!target) {
        warn(Title, "the target is empty");
        return;
    }
    // The cb:: is needed because the node's own Animation string hides the class name here.
    auto* animation = target->getComponent<cb::Animation>();
    // One null covers both a missing component and an unknown clip.
    const AnimationState* state = animation ? animation->state(Animation) : nullptr;
    if (!state) {
        warn(Title, target->path() + " has no animation clip named \"" + Animation + "\"");
        return;
    }
    Weight = state->weight;
    NormalizedPosition = state->normalizedTime();
    AnimLength = state->length();
    Speed = state->speed;
    Layer = state->layer;
    AnimWrapMode = state->wrapMode;
    Out = true;
}

}  // namespace cb::nodes
