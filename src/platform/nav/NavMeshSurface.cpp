#include "platform/nav/NavMeshSurface.h"

#include "platform/engine/Registry.h"
#include "platform/nav/NavWorld.h"

namespace cb {

NavMeshSurface::NavMeshSurface() {
    // The physics character controller's own defaults, so an unsized surface fits a default character.
    const CharacterController defaults;
    agentRadius = defaults.radius;
    agentHeight = defaults.height;
    agentClimb = defaults.stepOffset;
    agentMaxSlope = defaults.slopeLimit;
}

void NavMeshSurface::describe(Type<NavMeshSurface>& t) {
    t.field("layers", &NavMeshSurface::layers)
        .field("agent", &NavMeshSurface::agent)
        .field("agentRadius", &NavMeshSurface::agentRadius)
        .field("agentHeight", &NavMeshSurface::agentHeight)
        .field("agentClimb", &NavMeshSurface::agentClimb)
        .field("agentMaxSlope", &NavMeshSurface::agentMaxSlope)
        .field("cellSize", &NavMeshSurface::cellSize)
        .field("cellHeight", &NavMeshSurface::cellHeight)
        .field("tileSize", &NavMeshSurface::tileSize)
        .op("Rebuild", &NavMeshSurface::Rebuild);
}

NavAgent NavMeshSurface::agentSettings() const {
    if (const CharacterController* c = agent.get()) {
        const ColliderShape s = c->shape(c->object().lossyScale());
        return {s.radius, s.height, c->stepOffset, c->slopeLimit};
    }
    return {agentRadius, agentHeight, agentClimb, agentMaxSlope};
}

void NavMeshSurface::Rebuild() {
    NavWorld::of(engine()).rebuild();
}

void NavMeshSurface::onEnable() {
    NavWorld::of(engine()).surfaceEnabled(*this);
}

void NavMeshSurface::onStart() {
    // Built before play starts rather than at the first query in the middle of a frame.
    NavWorld::of(engine()).update();
}

void NavMeshSurface::onDisable() {
    NavWorld::of(engine()).surfaceDisabled(*this);
}

}  // namespace cb
