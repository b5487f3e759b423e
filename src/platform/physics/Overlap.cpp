/*
 * Decides whether two placed boxes, spheres or capsules touch. place() turns a collider shape and
 * its frame into a PlacedShape, and overlaps() then picks a test by kind: separating axes for two
 * boxes, and for a round shape the distance from its core segment compared with the radii.
 * Distances stay squared throughout, so no square root is taken. The functions share no state, and
 * the box tests rely on the basis being a pure rotation.
 */
#include "platform/physics/Overlap.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace cb::physics {

// Fills only what the kind needs: `half` is assigned for a box alone, so don't read it for round
// shapes, while a box keeps radius 0.
PlacedShape place(const ColliderShape& shape, const btTransform& frame) {
    PlacedShape s;
    s.kind = shape.kind;
    s.center = frame.getOrigin();
    s.basis = frame.getBasis();
    switch (shape.kind) {
        case ColliderShape::Kind::Box:
            s.half = btVector3(shape.halfExtents.x, shape.halfExtents.y, shape.halfExtents.z);
            s.a = s.b = s.center;
            break;
        case ColliderShape::Kind::Sphere:
            s.radius = shape.radius;
            s.a = s.b = s.center;
            break;
        case ColliderShape::Kind::Capsule: {
            s.radius = shape.radius;
            // The height includes both caps, so height 2 with radius 0.5 leaves a half core of
            // 0.5. A height under twice the radius gives 0, which makes the capsule a sphere.
            const btScalar halfCore = std::max<btScalar>(shape.height * btScalar(0.5) - shape.radius, 0);
            const btVector3 axis = s.basis.getColumn(std::clamp(shape.axis, 0, 2));
            s.a = s.center - axis * halfCore;
            s.b = s.center + axis * halfCore;
            break;
        }
    }
    return s;
}

btScalar pointBoxDistance2(const btVector3& p, const PlacedShape& box) {
    // For a rotation the transpose is the inverse, so this expresses the point in the box's own
    // axes.
    const btVector3 local = box.basis.transpose() * (p - box.center);
    btScalar d2 = 0;
    for (int k = 0; k < 3; ++k) {
        // A coordinate between the two faces gives a negative excess and adds nothing. With a half
        // extent of 1, a coordinate of -1.5 adds 0.25.
        const btScalar excess = std::fabs(local[k]) - box.half[k];
        if (excess > 0) d2 += excess * excess;
    }
    return d2;
}

namespace {

// Squared distance from the point at t on the local segment p + t d to the box.
btScalar distanceAt(const btVector3& p, const btVector3& d, const btVector3& half, btScalar t) {
    btScalar d2 = 0;
    for (int k = 0; k < 3; ++k) {
        const btScalar excess = std::fabs(p[k] + t * d[k]) - half[k];
        if (excess > 0) d2 += excess * excess;
    }
    return d2;
}

}  // namespace

btScalar segmentBoxDistance2(const btVector3& a, const btVector3& b, const PlacedShape& box) {
    // In the box frame the squared distance along the segment is convex and, between the points where
    // a coordinate crosses a face plane, a plain quadratic: minimise each piece exactly.
    const btMatrix3x3 toLocal = box.basis.transpose();
    const btVector3 p = toLocal * (a - box.center);
    const btVector3 d = toLocal * (b - a);
    // Eight is the most there can be: both ends plus two face crossings on each of three axes.
    std::array<btScalar, 8> cuts{};
    int n = 0;
    cuts[n++] = 0;
    for (int k = 0; k < 3; ++k) {
        // A segment that runs along the faces of this axis never crosses them, and dividing by its
        // tiny component would blow up.
        if (std::fabs(d[k]) < btScalar(1e-12)) continue;
        for (btScalar side : {-box.half[k], box.half[k]}) {
            const btScalar t = (side - p[k]) / d[k];
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    cuts[n++] = 1;
    // Insertion sort, so that neighbouring cuts bound the pieces. Equal cuts, as at an edge
    // crossing, give empty pieces that the loop below skips.
    for (int i = 1; i < n; ++i) {
        for (int j = i; j > 0 && cuts[j - 1] > cuts[j]; --j) std::swap(cuts[j - 1], cuts[j]);
    }
    btScalar best = std::min(distanceAt(p, d, box.half, 0), distanceAt(p, d, box.half, 1));
    for (int i = 0; i + 1 < n; ++i) {
        const btScalar t0 = cuts[i], t1 = cuts[i + 1];
        if (t1 - t0 <= 0) continue;
        // No face plane is crossed inside a piece, so the side its midpoint lies on holds for the
        // whole piece.
        const btScalar mid = (t0 + t1) / 2;
        btScalar num = 0, den = 0;
        for (int k = 0; k < 3; ++k) {
            const btScalar x = p[k] + mid * d[k];
            if (x > box.half[k]) {
                num += d[k] * (p[k] - box.half[k]);
                den += d[k] * d[k];
            } else if (x < -box.half[k]) {
                num += d[k] * (p[k] + box.half[k]);
                den += d[k] * d[k];
            }
        }
        // Setting the quadratic's derivative to zero gives -num / den. With half extents 1, p =
        // (1, 3, 0) and d = (2, -2, 0), num is -4 and den is 8, so t = 0.5 and the squared
        // distance is 2, against 4 at either end. When den is 0 the distance is constant over the
        // piece and t0 serves.
        const btScalar t = den > 0 ? std::clamp(-num / den, t0, t1) : t0;
        best = std::min(best, distanceAt(p, d, box.half, t));
    }
    return best;
}

btScalar segmentSegmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                                 const btVector3& q2) {
    // Closest points of two segments (Ericson, Real-Time Collision Detection 5.1.9).
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    constexpr btScalar eps = btScalar(1e-12);
    btScalar s = 0, t = 0;
    // Spheres arrive here as segments of zero length; this and the next two cases keep a zero a or
    // e from being a divisor.
    if (a <= eps && e <= eps) return r.length2();
    if (a <= eps) {
        t = std::clamp(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= eps) {
            s = std::clamp(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2), denom = a * e - b * b;
            // Nearly parallel segments have no single closest pair, so s starts at 0 and t is
            // fitted to it.
            s = denom > eps ? std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
            t = (b * s + f) / e;
            // t was computed unclamped. Once it is pinned to an end of the second segment, s must
            // be recomputed for that end, or the pair would no longer be the closest.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

namespace {

bool boxBox(const PlacedShape& x, const PlacedShape& y) {
    // Separating axes: three face normals of each box and the nine edge cross products.
    const btVector3 t = y.center - x.center;
    std::array<btVector3, 3> ax{x.basis.getColumn(0), x.basis.getColumn(1), x.basis.getColumn(2)};
    std::array<btVector3, 3> bx{y.basis.getColumn(0), y.basis.getColumn(1), y.basis.getColumn(2)};
    // Compares the centres' distance along the axis with the boxes' summed half widths on it. Both
    // sides scale with the axis length, so the cross products need no normalising.
    auto separated = [&](const btVector3& axis) {
        if (axis.length2() < btScalar(1e-10)) return false;  // parallel edges: covered by the face axes
        btScalar rx = 0, ry = 0;
        for (int k = 0; k < 3; ++k) {
            rx += x.half[k] * std::fabs(ax[k].dot(axis));
            ry += y.half[k] * std::fabs(bx[k].dot(axis));
        }
        // Strictly greater, so touching boxes are not separated: half extents of 1 with centres 2
        // apart overlap.
        return std::fabs(t.dot(axis)) > rx + ry;
    };
    for (int i = 0; i < 3; ++i) {
        if (separated(ax[i]) || separated(bx[i])) return false;
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (separated(ax[i].cross(bx[j]))) return false;
        }
    }
    return true;
}

// Sphere and capsule both are a core segment grown by a radius.
bool roundVersus(const PlacedShape& round, const PlacedShape& other) {
    using K = ColliderShape::Kind;
    const btScalar r = round.radius;
    if (other.kind == K::Box) {
        const btScalar d2 = round.a == round.b ? pointBoxDistance2(round.a, other)
                                               : segmentBoxDistance2(round.a, round.b, other);
        return d2 <= r * r;
    }
    // Two round shapes touch when their cores are no further apart than both radii together: 0.5
    // and 1 reach 1.5, compared as 2.25.
    const btScalar reach = r + other.radius;
    return segmentSegmentDistance2(round.a, round.b, other.a, other.b) <= reach * reach;
}

}  // namespace

bool overlaps(const PlacedShape& x, const PlacedShape& y) {
    using K = ColliderShape::Kind;
    if (x.kind == K::Box && y.kind == K::Box) return boxBox(x, y);
    // At least one shape is round by now, and roundVersus() needs it first; its second argument
    // may be of either sort.
    if (x.kind != K::Box) return roundVersus(x, y);
    return roundVersus(y, x);
}

}  // namespace cb::physics
