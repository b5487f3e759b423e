#pragma once
// Reads the play state of one clip of the target's clip animation. A missing target or clip is a
// warning: the outputs read 0 and Out stays false, so a chain that goes on from here ends.
#include <cstdint>
#include <string>

#include "platform/anim/AnimationClip.h"
#include "platform/visualscript/Node.h"

namespace cb::nodes {

class GetAnimationState : public Node {
  public:
    static constexpr std::string_view Title = "Get Animation State";

    Ref<Object> Target;
    std::string Animation;

    float Weight = 0;
    float NormalizedPosition = 0;
    float AnimLength = 0;
    float Speed = 0;
    std::int32_t Layer = 0;
    WrapMode AnimWrapMode = WrapMode::Default;
    bool Out = false;

    void In();
};

}  // namespace cb::nodes
