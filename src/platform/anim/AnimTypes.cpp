/*
 * Fills the type registry with the animation enums, components and data types, and gives Assets
 * the functions that load clips and animator controllers.
 */
#include "platform/anim/AnimTypes.h"

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"

namespace cb {

void registerAnimTypes() {
    // Shared by all calls in the process, so repeated calls register nothing twice. It is set
    // before the work starts, so a nested call would return at once too.
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = registry();
    r.addEnum<WrapMode>("WrapMode",
                        {{"Default", 0}, {"Once", 1}, {"Loop", 2}, {"PingPong", 3}, {"ClampForever", 4}});
    r.add<Animator>("Animator");
    r.add<Animation>("Animation");
    // The field tables of clip and controller files.
    r.add<Keyframe>("Keyframe");
    r.add<AnimationCurve>("AnimationCurve");
    r.add<AnimationClip>("AnimationClip");
    r.addEnum<AnimatorParameterType>("AnimatorParameterType",
                                     {{"bool", 0}, {"float", 1}, {"int", 2}, {"trigger", 3}});
    r.add<AnimatorParameter>("AnimatorParameter");
    r.add<AnimatorCondition>("AnimatorCondition");
    r.add<AnimatorTransition>("AnimatorTransition");
    r.add<AnimatorStateInfo>("AnimatorStateInfo");
    r.add<AnimatorLayer>("AnimatorLayer");
    r.add<AnimatorController>("AnimatorController");

    // Each loader is filed under the typeid of the asset it makes.
    Assets::addLoader(typeid(AnimationClip), loadAnimationClipAsset);
    Assets::addLoader(typeid(AnimatorController), loadAnimatorControllerAsset);
}

}  // namespace cb
