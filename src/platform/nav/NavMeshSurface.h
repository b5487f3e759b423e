#pragma once
// Asks for a navigation mesh over the scene's static colliders: enabled, solid box, sphere and capsule
// colliders on active objects of the chosen layers that have no rigid body or a kinematic one. Triggers,
// character controllers and simulated bodies are left out. The mesh is built the first time anyone asks
// for it, and at the latest just before the surface's first frame; NavWorld (NavWorld.h) holds it and
// answers the queries.
//
// The agent is the game's character: with `agent` set, its capsule (radius and height at its object's
// scale), step offset and slope limit size the mesh; otherwise the agent fields below, whose defaults
// are a character controller's own.
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/physics/CharacterController.h"

namespace cb {

template <class T>
class Type;

// What one build sizes the mesh by, in metres and degrees.
struct NavAgent {
    float radius = 0, height = 0, climb = 0, maxSlope = 0;
};

class NavMeshSurface : public Component {
  public:
    LayerMask layers = LayerMask::everything();
    Ref<CharacterController> agent;
    float agentRadius, agentHeight, agentClimb, agentMaxSlope;
    // Voxels: the horizontal size and the height of one; the mesh follows walls to about a cell.
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    // Cells along a side of one tile; a tile is the unit a partial rebuild redoes.
    std::int32_t tileSize = 128;

    NavMeshSurface();
    static void describe(Type<NavMeshSurface>& t);

    // The agent this surface builds for now (from `agent` when it is set and there).
    NavAgent agentSettings() const;
    // Builds the whole mesh again before the next query (a scene binding can call it).
    void Rebuild();

    void onEnable() override;
    void onStart() override;
    void onDisable() override;
};

}  // namespace cb
