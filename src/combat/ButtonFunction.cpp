/*
 * The four operations differ only in the flags they hand to set(), which writes all three
 * parameters each time, so no state from an earlier button lingers.
 */
#include "combat/ButtonFunction.h"

namespace cb {

void ButtonFunction::describe(Type<ButtonFunction>& t) {
    t.field("animator", &ButtonFunction::animator)
        .op("Idle", &ButtonFunction::Idle)
        .op("Walk", &ButtonFunction::Walk)
        .op("SprintJump", &ButtonFunction::SprintJump)
        .op("SprintSlide", &ButtonFunction::SprintSlide);
}

void ButtonFunction::onStart() {
    animator = getComponent<Animator>();
}

void ButtonFunction::set(bool walk, bool sprintJump, bool sprintSlide) {
    // Looked up afresh on each call, so the operations do not depend on onStart having run;
    // whatever the field held is replaced.
    animator = getComponent<Animator>();
    Animator* a = animator.get();
    if (!a) return;  // no animation controller on this object: nothing to switch
    a->setBool("Walk", walk);
    a->setBool("SprintJump", sprintJump);
    a->setBool("SprintSlide", sprintSlide);
}

void ButtonFunction::Idle() {
    set(false, false, false);
}
void ButtonFunction::Walk() {
    set(true, false, false);
}
void ButtonFunction::SprintJump() {
    set(false, true, false);
}
void ButtonFunction::SprintSlide() {
    set(false, false, true);
}

}  // namespace cb
