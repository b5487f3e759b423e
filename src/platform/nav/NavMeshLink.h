#pragma once
// A way between two points that walking cannot take: a lift, a ladder, a jump down. The ends are in the
// object's frame and should lie on walkable floor (within `radius` across and the agent's step height up
// or down of the mesh); a path that uses the link has a corner at its start that names it. A link whose
// ends lie more than one tile apart cannot be joined and is reported when the mesh is built.
//
// Links are read when the mesh is built: put them on objects that stay put (the lift shaft, not the
// moving platform), and rebuild the mesh after moving one.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace cb {

template <class T>
class Type;

class NavMeshLink : public Component {
  public:
    Vec3 start;
    Vec3 end = {0, 0, 1};
    // Both ways (a lift, a ladder), or only from start to end (a jump down).
    bool bidirectional = true;
    // How far across from each end the mesh may be found.
    float radius = 1;

    static void describe(Type<NavMeshLink>& t);
    Vec3 worldStart() const { return object().transformPoint(start); }
    Vec3 worldEnd() const { return object().transformPoint(end); }

    void onEnable() override;
    void onDisable() override;
};

}  // namespace cb
