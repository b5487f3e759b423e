/*
 * In() sets up and starts the clips and notes each in played_; advance() polls that list and
 * empties it when all have ended.
 */
#include "platform/visualscript/PlayAnimation.h"

#include "platform/anim/Animation.h"

namespace cb::nodes {

void PlayAnimation::In() {
    Out = true;
    // Clips of an earlier run are no longer waited for, so a restart before their end leads to one
    // Finished, not two.
    played_.clear();
    const float speed = SpeedFactor == 0 ? 1.0f : SpeedFactor;
    for (const Ref<Object>& ref : Target) {
        Object* target = ref.get();
        if (!target) continue;
        auto* animation = target->getComponent<cb::Animation>();
        AnimationState* state = animation ? animation->state(Animation) : nullptr;
        if (!state) {
            warn(Title, target->path() + " has no animation clip named \"" + Animation + "\"");
            continue;
        }
        state->speed = speed;
        if (speed < 0) state->time = state->length();
        state->wrapMode = AnimWrapMode;
        animation->play(Animation, StopOtherAnimations);
        played_.emplace_back(animation, Animation);
    }
}

void PlayAnimation::advance() {
    if (played_.empty()) return;
    for (const auto& [animation, name] : played_) {
        // A component that is gone counts as ended.
        if (animation && animation->isPlaying(name)) return;
    }
    // Emptied before the event, so that a handler calling In() keeps its newly started clips.
    played_.clear();
    Finished.raise();
}

}  // namespace cb::nodes
