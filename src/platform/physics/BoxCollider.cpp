/*
 * Scales a box's centre and edge lengths into the collider shape, taking absolute values so that a
 * mirrored, negative scale still gives positive half extents.
 */
#include "platform/physics/BoxCollider.h"

#include <cmath>

#include "platform/engine/Registry.h"

namespace cb {

void BoxCollider::describe(Type<BoxCollider>& t) {
    t.base<Collider>().field("size", &BoxCollider::size);
}

ColliderShape BoxCollider::shape(Vec3 s) const {
    ColliderShape out;
    out.kind = ColliderShape::Kind::Box;
    out.center = cb::scale(center, s);
    out.halfExtents = {std::fabs(size.x * s.x) / 2, std::fabs(size.y * s.y) / 2, std::fabs(size.z * s.z) / 2};
    return out;
}

}  // namespace cb
