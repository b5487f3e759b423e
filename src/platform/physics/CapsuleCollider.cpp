/*
 * Turns a capsule collider's plain fields into its geometry at a given object scale.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Registry.h"

namespace cb {

void CapsuleCollider::describe(Type<CapsuleCollider>& t) {
    t.base<Collider>()
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

ColliderShape CapsuleCollider::shape(Vec3 s) const {
    ColliderShape out;
    out.kind = ColliderShape::Kind::Capsule;
    out.axis = std::clamp<int>(direction, 0, 2);
    out.center = cb::scale(center, s);
    const float a[3] = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    // The larger scale across the axis widens the capsule: along y at scale (2, 3, 1), radius 0.5
    // becomes 1 and height 2 becomes 6.
    const float across = std::max(a[(out.axis + 1) % 3], a[(out.axis + 2) % 3]);
    out.radius = std::fabs(radius) * across;
    // Height 0 leaves just the two caps, a sphere.
    out.height = std::max(std::fabs(height) * a[out.axis], 2 * out.radius);
    return out;
}

}  // namespace cb
