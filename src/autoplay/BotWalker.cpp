#include "autoplay/BotWalker.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "autoplay/BotLift.h"
#include "autoplay/BotText.h"
#include "platform/nav/NavMeshLink.h"

namespace cb {
namespace {

// A corner counts as reached this close across (a running stride is under 0.1 m a frame).
constexpr float kCornerReach = 0.35f;
// The way is planned again this often, and when the destination moves or the player strays.
constexpr double kReplanSeconds = 1.5;
constexpr float kDestinationMoved = 1.0f;
constexpr float kOffPath = 1.5f;
// Less headway than this over that long is a stall; after this many stalls in a row it gives up.
constexpr float kHeadway = 0.3f;
constexpr double kStallSeconds = 1.5;
constexpr int kStallsAllowed = 6;
constexpr double kSidestepSeconds = 0.6;
constexpr float kClearOfStalls = 1.0f;
constexpr float kHeightTolerance = 2.0f;

std::string metres(float v) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(1);
    out << v << " m";
    return out.str();
}

// How far the point lies from the segment a-b, across.
float offSegment(Vec3 p, Vec3 a, Vec3 b) {
    const float abx = b.x - a.x, abz = b.z - a.z;
    const float len2 = abx * abx + abz * abz;
    float t = len2 > 1e-8f ? ((p.x - a.x) * abx + (p.z - a.z) * abz) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const float dx = p.x - (a.x + abx * t), dz = p.z - (a.z + abz * t);
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

float flatDistance(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

void BotWalker::reset() {
    hasPlan_ = false;
    corners_.clear();
    next_ = 0;
    link_ = nullptr;
    headwaySince_ = -1;
    stuckCount_ = 0;
    sidestepUntil_ = -1;
    problem_.clear();
}

void BotWalker::plan(Vec3 from, Vec3 destination) {
    hasPlan_ = true;
    plannedFor_ = destination;
    plannedAt_ = engine_.time().time;
    NavWorld& nav = NavWorld::of(engine_);
    NavPath path = nav.path(from, destination);
    status_ = path.status;
    meshError_ = nav.ready() ? std::string() : nav.error();
    corners_ = std::move(path.corners);
    // Corner 0 is where the player stands, taken onto the mesh.
    next_ = corners_.empty() ? 0 : 1;
}

std::string BotWalker::planText() const {
    if (!hasPlan_) return "no plan yet";
    switch (status_) {
        case NavPathStatus::Complete: {
            float length = 0;
            for (std::size_t i = 1; i < corners_.size(); ++i)
                length += distance(corners_[i - 1].position, corners_[i].position);
            return "a path of " + metres(length) + " on the navigation mesh";
        }
        case NavPathStatus::Partial:
            return "the navigation mesh ends " +
                   metres(corners_.empty() ? 0 : distance(corners_.back().position, plannedFor_)) +
                   " short of it";
        case NavPathStatus::None:
            break;
    }
    if (!meshError_.empty()) return "no navigation mesh (" + meshError_ + "): straight at it";
    return "off the navigation mesh: straight at it";
}

BotWalker::State BotWalker::walk(const Object& player, Vec3 destination, float radius, Stride* out) {
    *out = {};
    const Vec3 at = player.position();
    const double now = engine_.time().time;
    // Held still for a while (a fight): headway is measured afresh from here.
    if (now - lastWalk_ > kStallSeconds / 3) headwaySince_ = -1;
    lastWalk_ = now;
    if (flatDistance(at, destination) <= radius && std::fabs(at.y - destination.y) <= kHeightTolerance) {
        stuckCount_ = 0;
        headwaySince_ = -1;
        return State::Arrived;
    }
    if (!hasPlan_ || distance(destination, plannedFor_) > kDestinationMoved ||
        now - plannedAt_ >= kReplanSeconds)
        plan(at, destination);

    while (next_ < corners_.size() && flatDistance(at, corners_[next_].position) <= kCornerReach) {
        const NavCorner& c = corners_[next_];
        if (NavMeshLink* l = c.link.get(); l && liftCarFor(l->object())) {
            link_ = l;
            return State::AtLift;
        }
        ++next_;
    }
    // Strayed off the way (pushed, or a corner cut short): plan again from here.
    if (next_ > 0 && next_ < corners_.size() &&
        offSegment(at, corners_[next_ - 1].position, corners_[next_].position) > kOffPath) {
        plan(at, destination);
    }

    const bool lastLeg = next_ + 1 >= corners_.size();
    const Vec3 aim = next_ < corners_.size() ? corners_[next_].position : destination;
    Vec3 d{aim.x - at.x, 0, aim.z - at.z};
    if (d.lengthSquared() < 1e-6f) d = {destination.x - at.x, 0, destination.z - at.z};
    out->direction = d.normalized();
    // Run, and ease off over the last two metres so a small target is not overrun.
    const float toGo = flatDistance(at, destination);
    out->magnitude = lastLeg ? std::clamp(toGo / 2.0f, 0.35f, 1.0f) : 1.0f;
    return stuck(at, now, out) ? State::Stuck : State::Walking;
}

bool BotWalker::stuck(Vec3 at, double now, Stride* out) {
    if (headwaySince_ < 0 || distance(at, headwayAt_) >= kHeadway) {
        headwayAt_ = at;
        headwaySince_ = now;
    }
    if (now < sidestepUntil_) {
        out->direction = sidestep_;
        out->magnitude = 1;
        return false;
    }
    // Nearer the destination than it ever got since the stalls began: they are behind it.
    const float toGo = flatDistance(at, plannedFor_);
    if (stuckCount_ > 0 && toGo < nearestSinceStall_ - kClearOfStalls) stuckCount_ = 0;
    nearestSinceStall_ = std::min(nearestSinceStall_, toGo);
    if (now - headwaySince_ < kStallSeconds) return false;
    if (stuckCount_ == 0) nearestSinceStall_ = toGo;
    ++stuckCount_;
    headwaySince_ = now;
    headwayAt_ = at;
    if (stuckCount_ > kStallsAllowed) {
        problem_ = "no headway at " + showPoint(at) + " through " + std::to_string(kStallsAllowed) +
                   " tries (jumps, side steps), " + metres(flatDistance(at, plannedFor_)) + " from " +
                   showPoint(plannedFor_) + " (" + planText() + ")";
        return true;
    }
    // Try something else: a jump over what is in the way, then a step to one side, then the other.
    hasPlan_ = false;
    if (stuckCount_ % 2 == 1) {
        out->jump = true;
    } else {
        const float side = (stuckCount_ / 2) % 2 == 1 ? 1.0f : -1.0f;
        sidestep_ = Vec3{out->direction.z * side, 0, -out->direction.x * side};
        sidestepUntil_ = now + kSidestepSeconds;
        out->direction = sidestep_;
        out->magnitude = 1;
    }
    return false;
}

}  // namespace cb
