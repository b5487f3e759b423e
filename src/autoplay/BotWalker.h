#pragma once
// The bot's legs: finds the way to a point on the navigation mesh and says, frame by frame, which way
// to push the stick. It plans again when the destination moves, when the player strays off the path
// and now and then on the way; when the player stops getting anywhere it jumps, steps aside and plans
// again, and gives up after a while. A path that ends short of the destination (a solid marker, a door)
// is walked to its end and then straight on. Without a mesh it walks straight at the destination.
#include <string>
#include <vector>

#include "autoplay/BotInput.h"
#include "platform/engine/Engine.h"
#include "platform/nav/NavMeshLink.h"
#include "platform/nav/NavWorld.h"

namespace cb {

class BotWalker {
  public:
    enum class State {
        Walking,
        Arrived,
        // At the start of a lift's link: riding it is the caller's (link()).
        AtLift,
        // Not getting anywhere; problem() says where.
        Stuck,
    };

    explicit BotWalker(Engine& engine) : engine_(engine) {}

    // One frame toward `destination`; Arrived within `radius` across and two metres up or down.
    State walk(const Object& player, Vec3 destination, float radius, Stride* out);
    // Forgets the path (after a ride, a respawn, a change of objective).
    void reset();

    // The lift link the path takes next (when walk said AtLift).
    NavMeshLink* link() const { return link_.get(); }
    // Why it is stuck.
    const std::string& problem() const { return problem_; }
    // Whether the last plan reached the destination on the mesh (false: partial, or no mesh).
    bool planned() const { return status_ == NavPathStatus::Complete; }
    // What the last plan was, in words ("no navigation mesh", "the mesh ends 3.2 m short").
    std::string planText() const;

  private:
    void plan(Vec3 from, Vec3 destination);
    bool stuck(Vec3 at, double now, Stride* out);

    Engine& engine_;
    std::vector<NavCorner> corners_;
    NavPathStatus status_ = NavPathStatus::None;
    std::size_t next_ = 0;
    bool hasPlan_ = false;
    Vec3 plannedFor_;
    double plannedAt_ = -1;
    std::string meshError_;
    Ref<NavMeshLink> link_;
    // Getting somewhere: where the player stood when it last made headway, and when.
    Vec3 headwayAt_;
    double headwaySince_ = -1;
    double lastWalk_ = -1;
    int stuckCount_ = 0;
    float nearestSinceStall_ = 0;
    double sidestepUntil_ = -1;
    Vec3 sidestep_;
    std::string problem_;
};

// Distance across, ignoring height.
float flatDistance(Vec3 a, Vec3 b);

}  // namespace cb
