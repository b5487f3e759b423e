/*
 * Lists the target's clip names that pass the filter. The list is cleared first, so an early
 * return leaves it empty with Out true.
 */
#include "platform/visualscript/GetAnimations.h"

#include "platform/anim/Animation.h"

namespace cb::nodes {

void GetAnimations::In() {
    Out = true;
    Animations.clear();
    Object* target = Target.get();
    if (!target) {
        warn(Title, "the target is empty");
        return;
    }
    auto* animation = target->getComponent<Animation>();
    if (!animation) return;
    for (std::string& name : animation->clipNames()) {
        // The match is case-sensitive and may lie anywhere in the name.
        if (Filter.empty() || name.find(Filter) != std::string::npos) Animations.push_back(std::move(name));
    }
}

}  // namespace cb::nodes
