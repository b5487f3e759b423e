#pragma once
// Exact overlap of two collider shapes placed in the world: trigger events use it on the pairs whose
// bounding boxes meet, so a sphere passing a box's corner does not count as inside it.
#include <LinearMath/btTransform.h>

#include "platform/physics/Collider.h"

namespace cb::physics {

struct PlacedShape {
    ColliderShape::Kind kind = ColliderShape::Kind::Box;
    btVector3 center;
    btMatrix3x3 basis;  // box axes as columns
    btVector3 half;     // box
    btVector3 a, b;     // capsule core segment (a == b for a sphere)
    btScalar radius = 0;
};

// `frame` places the shape's centre (its `center` offset is already in it).
PlacedShape place(const ColliderShape& shape, const btTransform& frame);
// Touching counts as overlapping.
bool overlaps(const PlacedShape& x, const PlacedShape& y);

// Squared distance from a point to a box, and from a segment to a box (0 inside).
btScalar pointBoxDistance2(const btVector3& p, const PlacedShape& box);
btScalar segmentBoxDistance2(const btVector3& a, const btVector3& b, const PlacedShape& box);
// Squared distance between two segments.
btScalar segmentSegmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                                 const btVector3& q2);

}  // namespace cb::physics
