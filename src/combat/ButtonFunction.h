#pragma once
// Buttons that switch a character's animation states through three boolean parameters of the animation
// controller on the same object: Idle clears them all, Walk, SprintJump and SprintSlide each set its own
// ("Walk", "SprintJump", "SprintSlide") and clear the other two. Bound to buttons in the scene.
#include "platform/anim/Animator.h"

namespace cb {

class ButtonFunction : public Component {
  public:
    Ref<Animator> animator;

    static void describe(Type<ButtonFunction>& t);
    void onStart() override;

    void Idle();
    void Walk();
    void SprintJump();
    void SprintSlide();

  private:
    void set(bool walk, bool sprintJump, bool sprintSlide);
};

}  // namespace cb
