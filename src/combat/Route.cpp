#include "combat/Route.h"

#include <algorithm>
#include <cmath>

#include "combat/Gunnery.h"

namespace cb {
namespace {

float flatDistance(Vec3 a, Vec3 b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

Object* Route::heading(const std::vector<Ref<Object>>& points, Vec3 at, float reach, bool loop) {
    const std::size_t n = points.size();
    if (n == 0) return nullptr;
    next = std::min(next, n - 1);
    // Waypoints that are gone are passed by; a full round of them ends the search.
    for (std::size_t tries = 0; tries <= 2 * n; ++tries) {
        Object* p = points[next].get();
        if (p && flatDistance(p->position(), at) > reach) return p;
        if (n == 1) return p;
        if (loop) {
            next = (next + 1) % n;
        } else {
            if ((step > 0 && next + 1 == n) || (step < 0 && next == 0)) step = -step;
            next = static_cast<std::size_t>(static_cast<long>(next) + step);
        }
    }
    return nullptr;
}

Vec3 Route::drive(Object& body, Vec3 point, float speed, float turnSpeed, float dt) {
    const float left = yawToward(body, point, turnSpeed * dt);
    // Facing away it turns on the spot; lined up it rolls at full speed.
    const float along = std::max(0.0f, std::cos(left * kDeg2Rad));
    Vec3 forward = body.forward();
    forward.y = 0;
    forward = forward.normalized();
    const Vec3 to{point.x - body.position().x, 0, point.z - body.position().z};
    const float most = to.length();
    return forward * std::min(speed * along * dt, most);
}

}  // namespace cb
