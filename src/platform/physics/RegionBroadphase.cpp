#include "platform/physics/RegionBroadphase.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

namespace cb::physics {
namespace {

struct Gather : btDbvt::ICollide {
    std::vector<const btDbvtNode*>& out;
    explicit Gather(std::vector<const btDbvtNode*>& sink) : out(sink) {}
    void Process(const btDbvtNode* leaf) override { out.push_back(leaf); }
};

// Room for the rounding of the trees' own box and ray tests at the region's edge.
constexpr btScalar kEdge = btScalar(0.01);

}  // namespace

void RegionBroadphase::enter(const btVector3& lo, const btVector3& hi) {
    leaves_.clear();
    lo_ = lo;
    hi_ = hi;
    const btDbvtVolume region = btDbvtVolume::FromMM(lo, hi);
    Gather gather(leaves_);
    m_sets[0].collideTV(m_sets[0].m_root, region, gather);
    m_sets[1].collideTV(m_sets[1].m_root, region, gather);
    active_ = true;
}

void RegionBroadphase::leave() {
    active_ = false;
    leaves_.clear();
}

bool RegionBroadphase::holds(const btVector3& lo, const btVector3& hi) const {
    const btVector3 edge(kEdge, kEdge, kEdge);
    const btVector3 a = lo - edge, b = hi + edge;
    return a.x() >= lo_.x() && a.y() >= lo_.y() && a.z() >= lo_.z() && b.x() <= hi_.x() && b.y() <= hi_.y() &&
           b.z() <= hi_.z();
}

void RegionBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                               btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                               const btVector3& aabbMax) {
    btVector3 lo = rayFrom, hi = rayFrom;
    lo.setMin(rayTo);
    hi.setMax(rayTo);
    if (!active_ || !holds(lo + aabbMin, hi + aabbMax)) {
        btDbvtBroadphase::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
        return;
    }
    // A box the ray meets lies inside the region, and the ray meets every box around a box it meets: the
    // boxes gathered, tested as the trees' walk tests its leaves, are the ones that walk reaches.
    btVector3 bounds[2];
    for (const btDbvtNode* leaf : leaves_) {
        bounds[0] = leaf->volume.Mins() - aabbMax;
        bounds[1] = leaf->volume.Maxs() - aabbMin;
        btScalar tmin = 1, lambdaMin = 0;
        if (btRayAabb2(rayFrom, rayCallback.m_rayDirectionInverse, rayCallback.m_signs, bounds, tmin,
                       lambdaMin, rayCallback.m_lambda_max)) {
            rayCallback.process(static_cast<const btBroadphaseProxy*>(leaf->data));
        }
    }
}

void RegionBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                btBroadphaseAabbCallback& callback) {
    if (!active_ || !holds(aabbMin, aabbMax)) {
        btDbvtBroadphase::aabbTest(aabbMin, aabbMax, callback);
        return;
    }
    const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    for (const btDbvtNode* leaf : leaves_) {
        if (Intersect(leaf->volume, box)) callback.process(static_cast<const btBroadphaseProxy*>(leaf->data));
    }
}

}  // namespace cb::physics
