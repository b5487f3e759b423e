#include "platform/nav/NavMeshLink.h"

#include "platform/engine/Registry.h"
#include "platform/nav/NavWorld.h"

namespace cb {

void NavMeshLink::describe(Type<NavMeshLink>& t) {
    t.field("start", &NavMeshLink::start)
        .field("end", &NavMeshLink::end)
        .field("bidirectional", &NavMeshLink::bidirectional)
        .field("radius", &NavMeshLink::radius);
}

namespace {
// The tiles holding either end take the link in or let it go.
void touchEnds(NavMeshLink& l) {
    NavWorld& world = NavWorld::of(l.engine());
    for (const Vec3 p : {l.worldStart(), l.worldEnd()}) world.invalidate(p, p);
}
}  // namespace

void NavMeshLink::onEnable() {
    touchEnds(*this);
}

void NavMeshLink::onDisable() {
    touchEnds(*this);
}

}  // namespace cb
