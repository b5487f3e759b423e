#pragma once
// A line of waypoints that a vehicle drives, round and round or there and back, turning toward the next
// point at its turning speed and rolling on only as far as it faces the way.
#include <cstddef>
#include <vector>

#include "platform/engine/Engine.h"

namespace cb {

struct Route {
    std::size_t next = 0;
    int step = 1;

    // The waypoint to head for from `at`; it moves on once `at` is within `reach` of it (flat). Null
    // when there are no waypoints. A loop goes from the last back to the first; otherwise it turns back.
    Object* heading(const std::vector<Ref<Object>>& points, Vec3 at, float reach, bool loop);
    // This frame's move for a vehicle at `body` heading for `point`: it turns `body` about the vertical
    // (at most `turnSpeed` degrees per second) and returns the flat distance to roll along its facing.
    static Vec3 drive(Object& body, Vec3 point, float speed, float turnSpeed, float dt);
};

}  // namespace cb
