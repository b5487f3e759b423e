#pragma once
// The scene's static colliders as one soup of triangles, wound outward, for voxelising.
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace cb {

class Collider;
class Engine;
class Object;

namespace nav {

struct Geometry {
    std::vector<float> verts;  // x, y, z per vertex
    std::vector<int> tris;     // three vertex indices per triangle
    Vec3 min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f};
    int colliders = 0;
    int triangleCount() const { return static_cast<int>(tris.size() / 3); }
    bool empty() const { return tris.empty(); }
};

// Why colliders stayed out, for the message when nothing went in.
struct Census {
    int seen = 0, triggers = 0, bodies = 0, controllers = 0, otherLayers = 0, off = 0;
    std::string describe() const;
};

// Whether a collider counts as static scenery, and if not, which census line it falls on.
bool isStatic(const Collider& c, LayerMask layers, Census* census);
// Every static collider of the engine on those layers, in the engine's object order.
Geometry collect(const Engine& engine, LayerMask layers, Census* census);
// One collider's triangles, as they are placed now.
void addCollider(const Collider& c, Geometry& g);
// The box around the solid colliders of an object and its children; false when it has none.
bool colliderBounds(const Object& o, Vec3* min, Vec3* max);

}  // namespace nav
}  // namespace cb
