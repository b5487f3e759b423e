#pragma once
// The navigation of one engine: the mesh its enabled NavMeshSurface asks for, and the questions the
// game asks of it. Reach it with NavWorld::of(engine()).
//
// The mesh is tiled (NavMeshSurface::tileSize cells a side) and built lazily: a surface enabled, a
// Rebuild(), or invalidate() marks work, and the next query (or update()) does it first. invalidate()
// rebuilds only the tiles an area touches, from the colliders as they are then (a door that opened).
// Tiles build on worker threads, joined before the build returns. A whole build from the same
// colliders, links and settings as the last one (a restart reloading the scene) takes its tiles again
// instead of building them.
// The same scene gives the same mesh and the same answers, run after run; random points come from the
// engine's seeded random numbers.
//
// Points given to a query are first taken to the nearest point of the mesh within queryExtents (half
// sizes of a box around the point: a character's position at the middle of its capsule still finds the
// floor under it). With several surfaces enabled the first one builds the mesh. The mesh goes with its
// surface when the scene unloads; a surface kept across loads keeps its mesh too, so Rebuild() it after
// the load.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace cb {

class Engine;
class Object;
class NavMeshLink;
class NavMeshSurface;

enum class NavPathStatus {
    None,     // no mesh, or an end too far from it
    Partial,  // the goal cannot be reached: the path ends at the nearest point that can
    Complete,
};

struct NavCorner {
    Vec3 position;
    // Set on the corner where the path takes a link (lift, jump): the next corner is the link's far end.
    Ref<NavMeshLink> link;
};

struct NavPath {
    NavPathStatus status = NavPathStatus::None;
    std::vector<NavCorner> corners;  // from the start (on the mesh) to the end (or as far as it gets)
    bool complete() const { return status == NavPathStatus::Complete; }
    float length() const;
};

struct NavRayHit {
    Vec3 position;       // where the ray stopped: at the edge that blocked it, or at its end
    Vec3 normal;         // of the edge, across the floor; zero when nothing blocked
    float distance = 0;  // along the floor, from the start
};

struct NavStats {
    int colliders = 0;  // static colliders that went in
    int triangles = 0;  // their triangles
    int tiles = 0;      // tiles with floor
    int polygons = 0;
    int links = 0;        // links given to the mesh
    int tilesBuilt = 0;   // by the last build or rebuild
    bool reused = false;  // the last whole build took the tiles of the one before, its input unchanged
    double buildMs = 0;   // the last build or rebuild
};

class NavWorld {
  public:
    NavWorld();
    ~NavWorld();
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    static NavWorld& of(Engine& engine);

    // ---- the mesh ----
    // Does the pending work now; false when there is no mesh (error() says why).
    bool update();
    // Builds the whole mesh now, from the first enabled surface, every tile afresh.
    bool build();
    // The whole mesh is built again before the next query.
    void rebuild() { rebuildAll_ = true; }
    // The tiles under this box are rebuilt before the next query. A rebuild in part keeps the tile grid of
    // the last whole build: floor beyond it waits for a whole build.
    void invalidate(Vec3 min, Vec3 max);
    // The same for the box around the object's colliders (and its children's) as they are now.
    void invalidate(const Object& object);
    // Whether a mesh is there (after the pending work).
    bool ready();
    // Why the last build made no mesh, or empty.
    const std::string& error() const { return error_; }
    const NavStats& stats() const { return stats_; }
    // Changes whenever the mesh does; equal for equal meshes, run after run.
    std::uint64_t meshHash() const;
    // The walkable triangles, three corners each (debug drawing, tests).
    std::vector<Vec3> triangles();

    // ---- queries ----
    Vec3 queryExtents = {2, 2, 2};
    // The nearest point of the mesh.
    bool nearest(Vec3 point, Vec3* onMesh);
    NavPath path(Vec3 from, Vec3 to);
    // A complete path exists.
    bool reachable(Vec3 from, Vec3 to);
    // Walks the floor in a straight line from `from` toward `to`; true when an edge of the mesh (a wall,
    // a drop) stops it before `to`, or when `from` is not on the mesh.
    bool raycast(Vec3 from, Vec3 to, NavRayHit* hit = nullptr);
    // A random point anywhere on the mesh, chosen by area.
    bool randomPoint(Vec3* out);
    // A random point reachable from `center`, among the floor within about `radius` of it.
    bool randomPointAround(Vec3 center, float radius, Vec3* out);

    // NavMeshSurface and NavMeshLink tell the world when they come and go.
    void surfaceEnabled(NavMeshSurface& surface);
    void surfaceDisabled(NavMeshSurface& surface);

    struct Mesh;
    struct Cache;

  private:
    bool buildAll(bool reuse);
    bool rebuildDirty();
    NavMeshSurface* surface() const;

    Engine* engine_ = nullptr;
    std::vector<Ref<NavMeshSurface>> surfaces_;
    std::unique_ptr<Mesh> mesh_;
    // The tiles of the last whole build and what they were built from: a reloaded scene takes them again.
    std::unique_ptr<Cache> cache_;
    bool rebuildAll_ = false;
    std::vector<std::pair<Vec3, Vec3>> dirty_;
    std::string error_;
    NavStats stats_;
};

}  // namespace cb
