#pragma once
// Moves its targets, on straight lines at constant speed, from where they are when the move starts to
// the source's position plus the offset, over TotalTime seconds. The source's position is read anew at
// every step, so the end follows a moving source. A move of 0 seconds places the targets at once.
//
// In() starts (or restarts, from where the targets are now, with the full time); advance() moves the
// targets on once per frame of the graph and raises Finished once, in the step that reaches the end;
// Cancel() stops where they are, without Finished. The node keeps working on its Target list between
// frames, so a graph that writes into the list changes what a running move carries.
#include <vector>

#include "platform/engine/Math.h"
#include "platform/visualscript/GraphEvent.h"
#include "platform/visualscript/Node.h"

namespace cb::nodes {

class MoveToLocationRelative : public Node {
  public:
    static constexpr std::string_view Title = "Move To Location Relative";

    std::vector<Ref<Object>> Target;
    Vec3 Location;  // the offset from the source
    Ref<Object> Source;
    float TotalTime = 0;

    bool Out = false;
    GraphEvent<> Finished;

    void In();
    void Cancel();
    void advance(float deltaTime);

    bool running() const { return elapsed_ != total_; }
    bool cancelled() const { return cancelled_; }
    float elapsed() const { return elapsed_; }

  private:
    void place(float fraction);

    std::vector<Vec3> starts_;  // by position in Target
    Ref<Object> source_;
    Vec3 offset_;
    float total_ = 0, elapsed_ = 0;
    bool cancelled_ = false;
};

}  // namespace cb::nodes
