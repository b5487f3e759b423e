#pragma once
// The world's broadphase, which can answer a burst of queries that all look near one place (the
// sweeps, contact tests and rays of one controller move) from the few boxes around it, gathered once,
// instead of walking both trees again for each. It visits the same boxes in the same order as the
// trees would, so every query finds what it would have found; a query that reaches outside the place
// walks the trees as usual.
#include <btBulletCollisionCommon.h>

#include <vector>

namespace cb::physics {

class RegionBroadphase : public btDbvtBroadphase {
  public:
    // Until leave(), queries inside [lo, hi] are served from the boxes that touch it.
    void enter(const btVector3& lo, const btVector3& hi);
    void leave();

    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0),
                 const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;

  private:
    bool holds(const btVector3& lo, const btVector3& hi) const;

    bool active_ = false;
    btVector3 lo_{0, 0, 0}, hi_{0, 0, 0};
    // In the order the trees' walks meet them: the moving objects' tree, then the resting one's.
    std::vector<const btDbvtNode*> leaves_;
};

// Serves the queries made while it lives from the boxes around [lo, hi].
class RegionScope {
  public:
    RegionScope(RegionBroadphase& b, const btVector3& lo, const btVector3& hi) : b_(b) { b_.enter(lo, hi); }
    ~RegionScope() { b_.leave(); }
    RegionScope(const RegionScope&) = delete;
    RegionScope& operator=(const RegionScope&) = delete;

  private:
    RegionBroadphase& b_;
};

}  // namespace cb::physics
