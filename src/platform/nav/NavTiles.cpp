/*
 * Sorts the scene's triangles into a grid of tiles and builds each tile's navigation data.
 * bucketTriangles has to run first, since buildTiles hands its index lists to buildTile. buildTile
 * takes one list through Recast's stages, from voxels to regions, contours and polygons, then adds
 * the links that start in the tile and packs it all into Detour's format. Each call fills its own
 * buffers and only reads the shared input, which lets buildTiles run several at once.
 */
#include "platform/nav/NavTiles.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

namespace cb::nav {

namespace {

// Keeps Recast's error lines for the build's message; Recast's own lines say which step failed.
class Context : public rcContext {
  public:
    Context() : rcContext(true) { enableTimer(false); }
    std::string errors;

  protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR) return;
        if (!errors.empty()) errors += "; ";
        errors.append(msg, static_cast<std::size_t>(len));
    }
};

// Recast objects must go back through the free function of their own type; these overloads let
// Owned do that on each early return.
struct Free {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Free>;

// The extra cells let erosion and region building see past the tile's edge, so that neighbours
// agree at the seam. A radius of 3 cells gives 6. bucketTriangles and buildTile must use the same
// value, or voxels in the border would lack triangles.
int borderCells(const Settings& s) {
    return s.walkableRadius + 3;
}

}  // namespace

std::vector<std::vector<int>> bucketTriangles(const Geometry& g, const Settings& s, const Grid& grid) {
    std::vector<std::vector<int>> buckets(static_cast<std::size_t>(grid.width * grid.height));
    const float tw = s.tileWorld();
    const float border = static_cast<float>(borderCells(s)) * s.cellSize;
    for (int t = 0; t < g.triangleCount(); ++t) {
        float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
        for (int k = 0; k < 3; ++k) {
            const float* v = &g.verts[3 * static_cast<std::size_t>(g.tris[3 * t + k])];
            minX = std::min(minX, v[0]);
            maxX = std::max(maxX, v[0]);
            minZ = std::min(minZ, v[2]);
            maxZ = std::max(maxZ, v[2]);
        }
        // Widening by the border can put a triangle in several tiles. With 25.6 m tiles, a 1.2 m
        // border and origin 0, one ending at x = 24.6 gives floor(25.8 / 25.6) = 1 and so reaches
        // tile 1 as well. A triangle beyond the grid and its border leaves an empty range and
        // lands nowhere.
        const int x0 = std::max(0, static_cast<int>(std::floor((minX - border - grid.origin.x) / tw)));
        const int x1 =
            std::min(grid.width - 1, static_cast<int>(std::floor((maxX + border - grid.origin.x) / tw)));
        const int z0 = std::max(0, static_cast<int>(std::floor((minZ - border - grid.origin.z) / tw)));
        const int z1 =
            std::min(grid.height - 1, static_cast<int>(std::floor((maxZ + border - grid.origin.z) / tw)));
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) buckets[static_cast<std::size_t>(z * grid.width + x)].push_back(t);
        }
    }
    return buckets;
}

TileData buildTile(const Geometry& g, const std::vector<int>& triangles, const std::vector<Link>& links,
                   const Settings& s, const Grid& grid, int tx, int ty) {
    TileData out;
    out.x = tx;
    out.y = ty;
    if (triangles.empty()) return out;

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = s.walkableHeight;
    cfg.walkableClimb = s.walkableClimb;
    cfg.walkableRadius = s.walkableRadius;
    // Recast wants cells here: 12 m at 0.2 is 60. The region limits below are cell counts too, so
    // their size on the ground changes with cellSize: 64 cells are 2.56 square metres at 0.2.
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = s.tileSize;
    cfg.borderSize = borderCells(s);
    // 128 cells with a border of 6 make 140 a side; bmin and bmax below are widened by the same
    // border and must stay in step.
    cfg.width = cfg.height = cfg.tileSize + 2 * cfg.borderSize;
    cfg.detailSampleDist = s.cellSize * 6;
    cfg.detailSampleMaxError = s.cellHeight;
    const float tw = s.tileWorld();
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] = grid.origin.x + static_cast<float>(tx) * tw - border;
    cfg.bmin[1] = grid.minY;
    cfg.bmin[2] = grid.origin.z + static_cast<float>(ty) * tw - border;
    cfg.bmax[0] = grid.origin.x + static_cast<float>(tx + 1) * tw + border;
    cfg.bmax[1] = grid.maxY;
    cfg.bmax[2] = grid.origin.z + static_cast<float>(ty + 1) * tw + border;

    Context ctx;
    auto fail = [&](const char* step) {
        out.error = std::string(step) + " failed" + (ctx.errors.empty() ? "" : ": " + ctx.errors);
        return out;
    };

    Owned<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("making the height field");
    const int nt = static_cast<int>(triangles.size());
    std::vector<int> tris(3 * triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        std::memcpy(&tris[3 * i], &g.tris[3 * static_cast<std::size_t>(triangles[i])], 3 * sizeof(int));
    }
    // Triangles start unwalkable and the next call raises those within the slope limit; steep ones
    // are still voxelised, as obstacles.
    std::vector<unsigned char> areas(triangles.size(), RC_NULL_AREA);
    const int nv = static_cast<int>(g.verts.size() / 3);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), nv, tris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, g.verts.data(), nv, tris.data(), areas.data(), nt, *solid,
                              cfg.walkableClimb))
        return fail("voxelising");
    // The order matters: the first filter makes low obstacles such as kerbs walkable, and the next
    // two then take away ledges and places without headroom, which it must not bring back.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, std::max(cfg.walkableClimb, s.ledgeClimb), *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Owned<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("compacting the height field");
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return fail("keeping the agent's radius off walls");
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("the distance field");
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("finding regions");

    Owned<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("tracing contours");
    // No contours means no floor to stand on: a valid empty tile with neither data nor error.
    if (cset->nconts == 0) return out;
    Owned<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("making polygons");
    Owned<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail("the detail mesh");
    if (pmesh->npolys == 0) return out;
    // Vertex indices are 16 bits wide in the polygon data, and 0xffff is kept to mean none.
    if (pmesh->nverts >= 0xffff) {
        out.error =
            "too many vertices in one tile (" + std::to_string(pmesh->nverts) + "): use a smaller tileSize";
        return out;
    }
    for (int i = 0; i < pmesh->npolys; ++i) {
        // Recast leaves the flags at 0, and Detour's default filter passes over polygons without a
        // matching flag, so these would otherwise be invisible to queries.
        if (pmesh->areas[i] == RC_WALKABLE_AREA) {
            pmesh->areas[i] = kGroundArea;
            pmesh->flags[i] = kWalkFlag;
        }
    }

    // Detour keeps a link in the tile its start lies in.
    std::vector<float> linkVerts, linkRadii;
    std::vector<unsigned short> linkFlags;
    std::vector<unsigned char> linkAreas, linkDirs;
    std::vector<unsigned> linkIds;
    for (const Link& l : links) {
        // The contour step took the border off these bounds, so they are the tile proper. Lower
        // edges count as inside and upper ones as outside; neither the start's height nor the end
        // point is tested.
        if (l.start.x < pmesh->bmin[0] || l.start.x >= pmesh->bmax[0] || l.start.z < pmesh->bmin[2] ||
            l.start.z >= pmesh->bmax[2])
            continue;
        linkVerts.insert(linkVerts.end(), {l.start.x, l.start.y, l.start.z, l.end.x, l.end.y, l.end.z});
        linkRadii.push_back(l.radius);
        linkFlags.push_back(kLinkFlag);
        linkAreas.push_back(kLinkArea);
        linkDirs.push_back(l.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
        linkIds.push_back(l.id);
    }

    dtNavMeshCreateParams p;
    std::memset(&p, 0, sizeof p);
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    // Detour copies these arrays into its own block, so the vectors need to live only until
    // dtCreateNavMeshData returns.
    p.offMeshConVerts = linkVerts.data();
    p.offMeshConRad = linkRadii.data();
    p.offMeshConFlags = linkFlags.data();
    p.offMeshConAreas = linkAreas.data();
    p.offMeshConDir = linkDirs.data();
    p.offMeshConUserID = linkIds.data();
    p.offMeshConCount = static_cast<int>(linkIds.size());
    p.walkableHeight = s.height;
    p.walkableRadius = s.radius;
    p.walkableClimb = s.climb;
    p.tileX = tx;
    p.tileY = ty;
    p.tileLayer = 0;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    if (!dtCreateNavMeshData(&p, &out.data, &out.size)) {
        out.error = "making Detour's tile data failed";
        return out;
    }
    out.polygons = pmesh->npolys;
    return out;
}

// Clearing the pointer makes a second call do nothing; polygons and error keep their values.
void freeTile(TileData& t) {
    if (t.data) dtFree(t.data);
    t.data = nullptr;
    t.size = 0;
}

}  // namespace cb::nav

namespace cb::nav {

std::vector<TileData> buildTiles(const Geometry& g, const std::vector<std::vector<int>>& buckets,
                                 const std::vector<Link>& links, const Settings& s, const Grid& grid,
                                 const std::vector<std::pair<int, int>>& which) {
    // Sized up front so that no slot moves while workers run. Each index is claimed by one thread
    // through next, so the writes need no lock.
    std::vector<TileData> out(which.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < which.size(); i = next++) {
            const auto [x, y] = which[i];
            out[i] =
                buildTile(g, buckets[static_cast<std::size_t>(y * grid.width + x)], links, s, grid, x, y);
        }
    };
    // A tile takes milliseconds, a thread tens of microseconds to start: one per tile, up to what the
    // machine has.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // The calling thread works too: 5 tiles on 16 cores give 5 here and 4 helpers, while 100 tiles
    // stop at 8 threads. With no tiles this is 0, and the test below keeps want - 1 from wrapping
    // round.
    const std::size_t want = std::min({cores, std::size_t{8}, which.size()});
    const std::size_t helpers = want > 1 ? want - 1 : 0;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
    work();
    // The workers use this function's locals by reference, so they must all finish before it
    // returns.
    for (std::thread& t : threads) t.join();
    return out;
}

}  // namespace cb::nav
