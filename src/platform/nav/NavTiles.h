#pragma once
// Building one tile of the mesh with Recast: voxelise the triangles that reach into it, find the floor
// the agent fits on, and turn it into Detour's tile data. Tiles build independently of each other.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/nav/NavGeometry.h"

namespace cb::nav {

// Polygon flags and areas of the mesh.
constexpr unsigned short kWalkFlag = 1;
constexpr unsigned short kLinkFlag = 2;
constexpr unsigned char kGroundArea = 0;
constexpr unsigned char kLinkArea = 1;

struct Settings {
    float cellSize = 0.2f, cellHeight = 0.1f;
    int tileSize = 128;  // cells
    // The agent, in metres and degrees, and in cells.
    float radius = 0, height = 0, climb = 0, maxSlope = 0;
    int walkableRadius = 0, walkableHeight = 0, walkableClimb = 0;
    // What Recast's ledge filter may take for a step: on a slope at the limit the floor rises this much
    // across the two cells it compares, which is not a ledge. Real drops still part the cells, since
    // neighbours join only within walkableClimb.
    int ledgeClimb = 0;
    float tileWorld() const { return static_cast<float>(tileSize) * cellSize; }
};

struct Link {
    Vec3 start, end;
    float radius = 1;
    bool bidirectional = true;
    unsigned id = 0;  // index in the world's list of links
};

// Where the tiles lie: tile (x, y) covers origin + [x, x + 1) * tileWorld across x and likewise z.
struct Grid {
    Vec3 origin;
    float minY = 0, maxY = 0;
    int width = 0, height = 0;
};

// One tile's result: Detour tile data (owned by dtAlloc until handed to the mesh), or nothing when the
// tile has no floor, or an error.
struct TileData {
    int x = 0, y = 0;
    unsigned char* data = nullptr;
    int size = 0;
    int polygons = 0;
    std::string error;
};

// The triangles of `g` whose box reaches into each tile (with the border that tile's voxels need),
// tile by tile in row order.
std::vector<std::vector<int>> bucketTriangles(const Geometry& g, const Settings& s, const Grid& grid);

TileData buildTile(const Geometry& g, const std::vector<int>& triangles, const std::vector<Link>& links,
                   const Settings& s, const Grid& grid, int tx, int ty);
void freeTile(TileData& t);

// Builds the tiles named (grid x, y) on worker threads, each from its own bucket; the results come back
// in the order asked, the same as one thread would give.
std::vector<TileData> buildTiles(const Geometry& g, const std::vector<std::vector<int>>& buckets,
                                 const std::vector<Link>& links, const Settings& s, const Grid& grid,
                                 const std::vector<std::pair<int, int>>& which);

}  // namespace cb::nav
