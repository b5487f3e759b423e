#include "platform/anim/AnimTypes.h"

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"

namespace cb {

void registerAnimTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = registry();
    r.addEnum<WrapMode>("WrapMode",
                        {{"Default", 0}, {"Once", 1}, {"Loop", 2}, {"PingPong", 3}, {"ClampForever", 4}});
    r.add<Animator>("Animator");
    r.add<Animation>("Animation");

    Assets& a = Assets::get();
    a.addLoader(typeid(AnimationClip), loadAnimationClipAsset);
    a.addLoader(typeid(AnimatorController), loadAnimatorControllerAsset);
}

}  // namespace cb
