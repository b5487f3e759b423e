#pragma once
// Plays a clip on the clip animation of each present target: the clip's speed becomes SpeedFactor (0
// counts as 1); a negative factor first sets the clip to its end so that it plays backwards from there;
// the wrap mode is set; other clips stop only when asked to. A target without that clip is a warning.
// Once In() has played something, advance() (each frame of the graph) raises Finished once none of the
// clips it started is playing any more.
#include <string>
#include <utility>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/visualscript/GraphEvent.h"
#include "platform/visualscript/Node.h"

namespace cb {
class Animation;
}

namespace cb::nodes {

class PlayAnimation : public Node {
  public:
    static constexpr std::string_view Title = "Play Animation";

    std::vector<Ref<Object>> Target;
    std::string Animation;
    float SpeedFactor = 1;
    WrapMode AnimWrapMode = WrapMode::Default;
    bool StopOtherAnimations = false;

    bool Out = false;
    GraphEvent<> Finished;

    void In();
    void advance();
    bool watching() const { return !played_.empty(); }

  private:
    std::vector<std::pair<Ref<cb::Animation>, std::string>> played_;
};

}  // namespace cb::nodes
