/*
 * Turns a scene's static colliders into a tiled Detour mesh and answers path, ray and random-point
 * queries on it. Changes are first noted as a flag or as boxes; update() does the work, a whole
 * build taking precedence over marked tiles, and the queries call it before touching the mesh. A
 * whole build drops the old mesh, then goes from checked settings through collected geometry and
 * links to tiles placed in a new Mesh, installed once that has succeeded. A partial build swaps
 * tiles inside the live Mesh under its existing settings and grid. The Cache outlives meshes, so
 * equal input can skip tile building.
 */
#include "platform/nav/NavWorld.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMeshLink.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavTiles.h"

namespace cb {

namespace {

// Detour's 32-bit polygon references: tile bits + polygon bits may not pass 22 (10 are its salt).
constexpr int kRefBits = 22;
// At this limit 16384 tiles leave 22 - 14 = 8 bits for polygons, that is 256 in a tile.
constexpr int kMaxTileBits = 14;
// A path across the whole prison crosses a few hundred polygons; these leave room to spare.
constexpr int kMaxPathPolys = 4096;
constexpr int kMaxCorners = 2048;
// The largest node pool dtNavMeshQuery::init accepts, as its node indices are 16 bits wide.
constexpr int kSearchNodes = 65535;

struct FreeNav {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};

// Smallest number of bits that can number n things: 600 gives 10, since 512 < 600 <= 1024, and 1
// gives 0.
int bitsFor(unsigned n) {
    int bits = 0;
    while ((1u << bits) < n) ++bits;
    return bits;
}

// Passing one call's result as the next call's h hashes the pieces as if they were joined. With
// size 0 the data is not read and h comes back as it was, so fnv(nullptr, 0) yields the starting
// value.
std::uint64_t fnv(const unsigned char* data, std::size_t size, std::uint64_t h = 1469598103934665603ull) {
    for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

std::string number(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
    return buf;
}

std::string show(Vec3 v) {
    return "[" + number(v.x) + ", " + number(v.y) + ", " + number(v.z) + "]";
}

// Detour asks for random numbers through a plain function: it reads the engine's, set for the call.
thread_local Random* gRandom = nullptr;
// Needs a UsingRandom alive on this thread, as gRandom is null otherwise. Detour expects numbers
// in [0, 1), so a 1.0 from the engine becomes the largest float below it.
float engineRandom() {
    const float v = gRandom->value();
    return v < 1.0f ? v : std::nextafter(1.0f, 0.0f);
}
// Restores the earlier source instead of null, so scopes can nest; the pointer is per thread, so
// other threads do not see it.
struct UsingRandom {
    Random* previous;
    explicit UsingRandom(Random& r) : previous(gRandom) { gRandom = &r; }
    ~UsingRandom() { gRandom = previous; }
};

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// One built mesh with everything a partial rebuild needs to repeat the build for a few tiles:
// settings, grid, layers and link ids, as they were at the whole build.
struct NavWorld::Mesh {
    std::unique_ptr<dtNavMesh, FreeNav> nav;
    // Declared after nav so that it is destroyed first: the query keeps a plain pointer to the
    // mesh.
    std::unique_ptr<dtNavMeshQuery, FreeNav> query;
    dtQueryFilter filter;
    nav::Settings settings;
    nav::Grid grid;
    LayerMask layers;
    Ref<NavMeshSurface> surface;
    // Polygons one tile may hold: what the tile bits leave of kRefBits, as a power of two.
    int maxPolys = 0;
    std::vector<std::uint64_t> tileHash;  // per grid cell; 0 where the tile has no floor
    std::vector<int> tilePolys;
    std::vector<Ref<NavMeshLink>> links;  // by link id; ids stay put across partial rebuilds

    // Row by row: on a grid 20 wide, tile (3, 2) is cell 43. The range is not checked, so callers
    // clamp x and y first.
    std::size_t cell(int x, int y) const { return static_cast<std::size_t>(y * grid.width + x); }

    // Detour reports success even when the box holds no polygon and then leaves the reference 0,
    // so both are tested. On false, out may be unset and must not be read.
    bool snap(const Vec3& p, const Vec3& extents, dtPolyRef* ref, float* out) const {
        const float c[3] = {p.x, p.y, p.z}, e[3] = {extents.x, extents.y, extents.z};
        *ref = 0;
        return dtStatusSucceed(query->findNearestPoly(c, e, &filter, ref, out)) && *ref != 0;
    }

    // Puts a built tile in the mesh (taking its data), or says why not.
    bool place(nav::TileData& t, std::string* error) {
        // The cell is zeroed first, so an empty tile or a refused one counts as having no floor.
        const std::size_t c = cell(t.x, t.y);
        tileHash[c] = 0;
        tilePolys[c] = 0;
        if (!t.data) return true;
        if (t.polygons > maxPolys) {
            *error = "tile (" + std::to_string(t.x) + ", " + std::to_string(t.y) + ") has " +
                     std::to_string(t.polygons) + " polygons, more than the " + std::to_string(maxPolys) +
                     " a tile can hold with this many tiles: use a larger tileSize";
            nav::freeTile(t);
            return false;
        }
        // Hashed before addTile, which writes links into this same buffer; afterwards the bytes
        // would depend on the neighbouring tiles and not just on what was built.
        const std::uint64_t h = fnv(t.data, static_cast<std::size_t>(t.size));
        if (dtStatusFailed(nav->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            *error = "Detour refused tile (" + std::to_string(t.x) + ", " + std::to_string(t.y) + ")";
            nav::freeTile(t);
            return false;
        }
        // Both build loops call nav::freeTile(t) after place(), and that must not reach a buffer
        // Detour will free itself under DT_TILE_FREE_DATA.
        t.data = nullptr;  // the mesh owns it now
        tileHash[c] = h;
        tilePolys[c] = t.polygons;
        return true;
    }

    // Detour frees the tile's data here, as it owns it. The reference is 0 where no tile was
    // placed, and then there is just the bookkeeping to clear.
    void removeTile(int x, int y) {
        if (const dtTileRef ref = nav->getTileRefAt(x, y, 0)) nav->removeTile(ref, nullptr, nullptr);
        tileHash[cell(x, y)] = 0;
        tilePolys[cell(x, y)] = 0;
    }

    // The links enabled now, with ids kept for links the mesh already knows.
    std::vector<nav::Link> gather(const Engine& engine) {
        std::vector<nav::Link> out;
        for (const Object* o : engine.objects()) {
            for (NavMeshLink* l : o->getComponents<NavMeshLink>()) {
                if (!l->isActiveAndEnabled()) continue;
                auto it = std::find_if(links.begin(), links.end(),
                                       [&](const Ref<NavMeshLink>& r) { return r == l; });
                // Links are appended and not taken out, even when disabled: tiles left alone by a
                // partial rebuild still carry these indices as user ids, and path() looks them up
                // here.
                if (it == links.end()) it = links.insert(links.end(), Ref<NavMeshLink>(l));
                nav::Link link;
                link.start = l->worldStart();
                link.end = l->worldEnd();
                // A link narrower than a cell is widened to one cell: a radius of 0.1 with cells
                // of 0.3 becomes 0.3.
                link.radius = std::max(l->radius, settings.cellSize);
                link.bidirectional = l->bidirectional;
                link.id = static_cast<unsigned>(it - links.begin());
                out.push_back(link);
            }
        }
        return out;
    }

    // Floors instead of truncating, so a point just outside the low edge gives -1 and not tile 0:
    // with 10 m tiles, an offset of -0.5 m is tile -1. World z maps to grid y, and the result may
    // lie outside the grid.
    void tileOf(Vec3 p, int* x, int* y) const {
        const float tw = settings.tileWorld();
        *x = static_cast<int>(std::floor((p.x - grid.origin.x) / tw));
        *y = static_cast<int>(std::floor((p.z - grid.origin.z) / tw));
    }

    // Warns about links that the mesh could not join at both ends.
    void checkLinks(const std::vector<nav::Link>& given) const {
        for (const nav::Link& l : given) {
            const NavMeshLink* link = links[l.id].get();
            if (!link) continue;
            const std::string who = "NavMeshLink on " + link->object().path();
            int sx, sy, ex, ey;
            tileOf(l.start, &sx, &sy);
            tileOf(l.end, &ex, &ey);
            // Diagonal neighbours pass, as each axis is tested alone. For a link that spans
            // further, the end checks below are skipped: it could not be joined even with both
            // ends on the floor.
            if (std::abs(sx - ex) > 1 || std::abs(sy - ey) > 1) {
                Log::warning(
                    who + ": its ends lie " + std::to_string(std::max(std::abs(sx - ex), std::abs(sy - ey))) +
                    " tiles apart, and a link can only join neighbouring tiles (use a larger tileSize)");
                continue;
            }
            // Half sizes of the search box: the link's radius sideways, and one step plus one
            // voxel up and down.
            const Vec3 reach{l.radius, settings.climb + settings.cellHeight, l.radius};
            for (const auto& [end, name] : {std::pair{l.start, "start"}, std::pair{l.end, "end"}}) {
                dtPolyRef ref;
                float at[3];
                if (!snap(end, reach, &ref, at))
                    Log::warning(who + ": its " + name + " " + show(end) + " is not on the navigation mesh");
            }
        }
    }
};

// Private copies of the tile bytes from the last whole build, keyed by the hash of its input.
// Tiles without data are not stored.
struct NavWorld::Cache {
    std::uint64_t input = 0;
    struct Tile {
        int x, y, polygons;
        std::vector<unsigned char> data;
    };
    std::vector<Tile> tiles;
};

namespace {

// Everything a whole build depends on.
std::uint64_t inputHash(const nav::Geometry& g, const std::vector<nav::Link>& links, const nav::Settings& s,
                        const nav::Grid& grid) {
    // Hashes the raw bytes of n elements, so what is passed should have no padding. That is why
    // the link and settings fields are copied into plain arrays below.
    auto bytes = [](const auto* p, std::size_t n, std::uint64_t h) {
        return fnv(reinterpret_cast<const unsigned char*>(p), n * sizeof *p, h);
    };
    std::uint64_t h = bytes(g.verts.data(), g.verts.size(), fnv(nullptr, 0));
    h = bytes(g.tris.data(), g.tris.size(), h);
    // Order and ids count too, because the ids end up in the tile data: the same links gathered in
    // another order give another hash.
    for (const nav::Link& l : links) {
        const float f[] = {l.start.x, l.start.y, l.start.z, l.end.x, l.end.y, l.end.z, l.radius};
        const unsigned u[] = {l.bidirectional ? 1u : 0u, l.id};
        h = bytes(u, 2, bytes(f, 7, h));
    }
    const float f[] = {s.cellSize, s.cellHeight,  s.radius,      s.height,  s.climb,
                       s.maxSlope, grid.origin.x, grid.origin.z, grid.minY, grid.maxY};
    const int i[] = {s.tileSize,   s.walkableRadius, s.walkableHeight, s.walkableClimb,
                     s.ledgeClimb, grid.width,       grid.height};
    // The counts 7 and 10 must match the arrays above; a setting added there without raising them
    // would be left out, and a stale cache would pass as current.
    return bytes(i, 7, bytes(f, 10, h));
}

}  // namespace

// Adds straight distances between neighbouring corners, the span of a link included. Starting at 1
// makes an empty path or a single corner give 0.
float NavPath::length() const {
    float sum = 0;
    for (std::size_t i = 1; i < corners.size(); ++i)
        sum += distance(corners[i - 1].position, corners[i].position);
    return sum;
}

// Defaulted here and not in the header, because unique_ptr needs Mesh and Cache to be complete
// types to destroy them.
NavWorld::NavWorld() = default;
NavWorld::~NavWorld() = default;

// The engine pointer is set on each call; a NavWorld not reached this way has none, and buildAll()
// then returns false.
NavWorld& NavWorld::of(Engine& engine) {
    NavWorld& w = engine.context<NavWorld>();
    w.engine_ = &engine;
    return w;
}

// ---- surfaces ----

NavMeshSurface* NavWorld::surface() const {
    // The list is in the order surfaces were enabled. One that is disabled leaves it, so on return
    // it queues behind the others.
    for (const Ref<NavMeshSurface>& s : surfaces_) {
        if (NavMeshSurface* p = s.get(); p && p->isActiveAndEnabled()) return p;
    }
    return nullptr;
}

void NavWorld::surfaceEnabled(NavMeshSurface& s) {
    if (std::none_of(surfaces_.begin(), surfaces_.end(),
                     [&](const Ref<NavMeshSurface>& r) { return r == &s; }))
        surfaces_.emplace_back(&s);
    // A surface that comes second changes nothing, as the mesh belongs to the first enabled one.
    // The test relies on s already counting as active and enabled when this is called.
    if (surface() == &s) rebuildAll_ = true;
}

// Also sweeps out references whose surface is gone. The mesh is dropped just when it was built
// from s; the cache stays, so the same scene loaded again can reuse its tiles.
void NavWorld::surfaceDisabled(NavMeshSurface& s) {
    surfaces_.erase(std::remove_if(surfaces_.begin(), surfaces_.end(),
                                   [&](const Ref<NavMeshSurface>& r) { return r == &s || !r.get(); }),
                    surfaces_.end());
    if (mesh_ && mesh_->surface == &s) {
        mesh_.reset();
        dirty_.clear();
        stats_ = {};
        error_.clear();
        // s has left the list by now, so this asks whether another enabled surface can take over.
        rebuildAll_ = surface() != nullptr;
    }
}

// ---- building ----

bool NavWorld::update() {
    // A whole build covers the dirty boxes too and clears them. It also lowers the flag before
    // starting, so a build that fails is not tried again on each query; error_ keeps the reason.
    if (rebuildAll_) return buildAll(true);
    if (!mesh_ && !surface()) error_ = "no NavMeshSurface is enabled";
    // A tile that fails leaves a hole and an error, but the rest of the mesh still serves queries,
    // so the result below does not depend on it.
    if (!dirty_.empty() && mesh_) rebuildDirty();
    return mesh_ != nullptr;
}

bool NavWorld::build() {
    return buildAll(false);
}

bool NavWorld::ready() {
    return update();
}

void NavWorld::invalidate(Vec3 min, Vec3 max) {
    // Without a mesh there is nothing to patch: a whole build reads the colliders as they are
    // then.
    if (mesh_) dirty_.emplace_back(min, max);
}

// The box is taken at the time of the call. An object that moves needs a call before the move as
// well, or the tiles it left keep its old shape.
void NavWorld::invalidate(const Object& object) {
    Vec3 min, max;
    if (nav::colliderBounds(object, &min, &max)) invalidate(min, max);
}

// Fills a local Mesh and moves it into mesh_ at the end, so a refusal on the way leaves no mesh.
// With reuse, tiles may come from the cache; without it they are built afresh, and the cache is
// refilled.
bool NavWorld::buildAll(bool reuse) {
    const auto started = std::chrono::steady_clock::now();
    rebuildAll_ = false;
    dirty_.clear();
    mesh_.reset();
    stats_ = {};
    error_.clear();
    NavMeshSurface* s = surface();
    auto refuse = [&](const std::string& why) {
        error_ = "navigation mesh" + (s ? " for " + s->object().path() : std::string()) + ": " + why;
        Log::error(error_);
        mesh_.reset();
        return false;
    };
    if (!engine_) return false;
    if (!s) {
        // Set without logging, unlike refuse(): having no surface is an ordinary state between
        // scenes.
        error_ = "no NavMeshSurface is enabled";
        return false;
    }

    auto mesh = std::make_unique<Mesh>();
    const NavAgent agent = s->agentSettings();
    nav::Settings& set = mesh->settings;
    set.cellSize = s->cellSize;
    set.cellHeight = s->cellHeight;
    set.tileSize = s->tileSize;
    set.radius = agent.radius;
    set.height = agent.height;
    set.climb = agent.climb;
    set.maxSlope = agent.maxSlope;
    // Written as !(x > limit) so that NaN is refused too; x <= limit would let it through. The
    // agent checks below do the same.
    if (!(set.cellSize > 0.01f)) return refuse("cellSize must be above 0.01 m, not " + number(set.cellSize));
    if (!(set.cellHeight > 0.01f))
        return refuse("cellHeight must be above 0.01 m, not " + number(set.cellHeight));
    if (set.tileSize < 16 || set.tileSize > 1024)
        return refuse("tileSize must be 16 to 1024 cells, not " + std::to_string(set.tileSize));
    if (!(agent.radius >= 0) || !(agent.height > 0) || !(agent.climb >= 0) ||
        !(agent.maxSlope >= 0 && agent.maxSlope < 90))
        return refuse(
            "the agent needs a radius and step height of 0 or more, a height above 0 and a slope "
            "limit below 90 degrees");
    // Clearances in whole voxels, rounded to the careful side: radius and height up, climb down.
    // With cells of 0.3 a radius of 0.5 gives 2; with voxels of 0.2 high a climb of 0.5 also gives
    // 2. The 1e-4 absorbs float error, so a quotient of 2.00001 does not become 3.
    set.walkableRadius = static_cast<int>(std::ceil(set.radius / set.cellSize - 1e-4f));
    set.walkableHeight = std::max(3, static_cast<int>(std::ceil(set.height / set.cellHeight - 1e-4f)));
    set.walkableClimb = static_cast<int>(std::floor(set.climb / set.cellHeight + 1e-4f));
    // The rise in voxels over two cells at the slope limit, plus one. Cells of 0.25, voxels of 0.2
    // and 45 degrees give 2.5, rounded up to 3, so 4.
    set.ledgeClimb =
        static_cast<int>(std::ceil(2 * set.cellSize * std::tan(set.maxSlope * kDeg2Rad) / set.cellHeight)) +
        1;
    mesh->layers = s->layers;
    mesh->surface = Ref<NavMeshSurface>(s);

    nav::Census census;
    const nav::Geometry geometry = nav::collect(*engine_, s->layers, &census);
    if (geometry.empty())
        return refuse("the scene has no static colliders to walk on (" + census.describe() + ")");

    nav::Grid& grid = mesh->grid;
    const float tw = set.tileWorld();
    grid.origin = {geometry.min.x, 0, geometry.min.z};
    grid.minY = geometry.min.y;
    // Leaves room for the agent to stand on the highest collider.
    grid.maxY = geometry.max.y + set.height;
    // 25 m over 10 m tiles gives 3, the last one partly empty. The minimum of 1 keeps a grid when
    // the geometry has no extent along an axis.
    grid.width = std::max(1, static_cast<int>(std::ceil((geometry.max.x - geometry.min.x) / tw)));
    grid.height = std::max(1, static_cast<int>(std::ceil((geometry.max.z - geometry.min.z) / tw)));
    const int tileBits = bitsFor(static_cast<unsigned>(grid.width * grid.height));
    if (tileBits > kMaxTileBits) {
        return refuse("the scene spans " + std::to_string(grid.width) + " x " + std::to_string(grid.height) +
                      " tiles of " + number(tw) + " m, more than a mesh can hold: use a larger tileSize");
    }
    // What the tiles do not use goes to polygons: 20 x 30 = 600 tiles need 10 bits, so Detour gets
    // 1024 tile slots and 1 << 12 = 4096 polygons in a tile.
    mesh->maxPolys = 1 << (kRefBits - tileBits);
    dtNavMeshParams params;
    params.orig[0] = grid.origin.x;
    params.orig[1] = grid.minY;
    params.orig[2] = grid.origin.z;
    params.tileWidth = tw;
    params.tileHeight = tw;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = mesh->maxPolys;
    mesh->nav.reset(dtAllocNavMesh());
    mesh->query.reset(dtAllocNavMeshQuery());
    // The mesh must be initialised before the query, which is bound to it.
    if (!mesh->nav || !mesh->query || dtStatusFailed(mesh->nav->init(&params)) ||
        dtStatusFailed(mesh->query->init(mesh->nav.get(), kSearchNodes)))
        return refuse("Detour could not make a mesh of " + std::to_string(params.maxTiles) + " tiles");
    mesh->filter.setIncludeFlags(nav::kWalkFlag | nav::kLinkFlag);
    mesh->filter.setExcludeFlags(0);
    mesh->tileHash.assign(static_cast<std::size_t>(grid.width * grid.height), 0);
    mesh->tilePolys.assign(mesh->tileHash.size(), 0);

    // The new Mesh knows no links yet, so ids count from 0 in the engine's object order; an
    // unchanged scene therefore repeats its ids and its hash.
    const std::vector<nav::Link> links = mesh->gather(*engine_);
    const std::uint64_t input = inputHash(geometry, links, set, grid);
    std::vector<nav::TileData> tiles;
    if (reuse && cache_ && cache_->input == input) {
        stats_.reused = true;
        for (const Cache::Tile& c : cache_->tiles) {
            nav::TileData t;
            t.x = c.x;
            t.y = c.y;
            t.polygons = c.polygons;
            t.size = static_cast<int>(c.data.size());
            // Copied into Detour's own allocator because the mesh will free the buffer, while the
            // cache keeps its bytes for another build.
            t.data = static_cast<unsigned char*>(dtAlloc(c.data.size(), DT_ALLOC_PERM));
            if (t.data) std::memcpy(t.data, c.data.data(), c.data.size());
            tiles.push_back(t);
        }
    } else {
        std::vector<std::pair<int, int>> all;
        for (int y = 0; y < grid.height; ++y) {
            for (int x = 0; x < grid.width; ++x) all.emplace_back(x, y);
        }
        tiles = nav::buildTiles(geometry, nav::bucketTriangles(geometry, set, grid), links, set, grid, all);
        // Copied before any tile is placed: addTile changes the buffers and takes them over.
        cache_ = std::make_unique<Cache>();
        cache_->input = input;
        for (const nav::TileData& t : tiles) {
            if (t.data)
                cache_->tiles.push_back(
                    {t.x, t.y, t.polygons, std::vector<unsigned char>(t.data, t.data + t.size)});
        }
    }
    std::string why;
    // The first failure stops the placing but not the loop, so the tiles that remain are still
    // freed.
    for (nav::TileData& t : tiles) {
        if (why.empty()) {
            why = t.error;
            if (why.empty()) mesh->place(t, &why);
            if (!why.empty()) why = "tile (" + std::to_string(t.x) + ", " + std::to_string(t.y) + "): " + why;
        }
        nav::freeTile(t);
    }
    if (!why.empty()) {
        // Tiles that could not be placed must not be offered again for the same input.
        cache_.reset();
        return refuse(why);
    }
    stats_.colliders = geometry.colliders;
    stats_.triangles = geometry.triangleCount();
    stats_.links = static_cast<int>(links.size());
    for (std::size_t i = 0; i < mesh->tilePolys.size(); ++i) {
        stats_.tiles += mesh->tilePolys[i] > 0;
        stats_.polygons += mesh->tilePolys[i];
    }
    stats_.tilesBuilt = stats_.reused ? 0 : grid.width * grid.height;
    if (stats_.polygons == 0) {
        return refuse("nothing in the scene is floor an agent of radius " + number(set.radius) +
                      " m and height " + number(set.height) + " m can stand on (" +
                      std::to_string(geometry.colliders) + " static colliders)");
    }
    // On a slope the floor rises from cell to cell; more than a step per cell and the cells do not join.
    const float slopeRise = set.cellSize * std::tan(set.maxSlope * kDeg2Rad) + set.cellHeight;
    // Warns and goes on. With cells of 0.3, voxels of 0.2 and 45 degrees the rise is 0.5 m, so a
    // climb of 0.4 is reported.
    if (set.climb < slopeRise) {
        Log::warning("navigation mesh for " + s->object().path() + ": a step height of " + number(set.climb) +
                     " m is less than the floor rises over one cell at the slope limit (" +
                     number(slopeRise) + " m), so slopes near the limit break apart: use a smaller cellSize");
    }
    mesh->checkLinks(links);
    mesh_ = std::move(mesh);
    stats_.buildMs = millisecondsSince(started);
    return true;
}

// Builds the marked tiles again and swaps them in one at a time. It works from the settings and
// layers stored in the Mesh, so changed surface fields wait for a whole build. The cache is left
// alone: its key still describes the whole build it came from.
bool NavWorld::rebuildDirty() {
    const auto started = std::chrono::steady_clock::now();
    Mesh& m = *mesh_;
    const int w = m.grid.width, h = m.grid.height;
    std::vector<char> marked(static_cast<std::size_t>(w * h), 0);
    for (const auto& [min, max] : dirty_) {
        int x0, y0, x1, y1;
        // A tile's voxels reach a border past its edge: its neighbours see a change near the edge.
        const float reach = static_cast<float>(m.settings.walkableRadius + 3) * m.settings.cellSize;
        // With a walkable radius of 2 cells of 0.3 m, the box grows by (2 + 3) * 0.3 = 1.5 m on
        // each side.
        m.tileOf({min.x - reach, 0, min.z - reach}, &x0, &y0);
        m.tileOf({max.x + reach, 0, max.z + reach}, &x1, &y1);
        // Clamped to the grid; a box wholly outside gives an empty range and marks nothing.
        for (int y = std::max(0, y0); y <= std::min(h - 1, y1); ++y) {
            for (int x = std::max(0, x0); x <= std::min(w - 1, x1); ++x) marked[m.cell(x, y)] = 1;
        }
    }
    // Cleared before the work, so a tile that fails waits for another invalidate() or a whole
    // build.
    dirty_.clear();
    const NavMeshSurface* s = m.surface.get();
    const nav::Geometry geometry = nav::collect(*engine_, m.layers, nullptr);
    const std::vector<nav::Link> links = m.gather(*engine_);
    std::vector<std::pair<int, int>> which;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (marked[m.cell(x, y)]) which.emplace_back(x, y);
        }
    }
    std::vector<nav::TileData> tiles = nav::buildTiles(
        geometry, nav::bucketTriangles(geometry, m.settings, m.grid), links, m.settings, m.grid, which);
    stats_.tilesBuilt = static_cast<int>(tiles.size());
    stats_.reused = false;
    bool ok = true;
    for (nav::TileData& t : tiles) {
        // The old tile has to go first, as Detour refuses a second one at the same place. If the
        // new one fails, the spot stays without floor.
        m.removeTile(t.x, t.y);
        std::string why = t.error;
        if (!why.empty() || !m.place(t, &why)) {
            error_ = "navigation mesh" + (s ? " for " + s->object().path() : std::string()) + ": tile (" +
                     std::to_string(t.x) + ", " + std::to_string(t.y) + "): " + why;
            Log::error(error_);
            ok = false;
        }
        nav::freeTile(t);
    }
    stats_.colliders = geometry.colliders;
    stats_.triangles = geometry.triangleCount();
    stats_.links = static_cast<int>(links.size());
    // Counted again over the whole grid, because the tiles not rebuilt still belong to the totals.
    stats_.tiles = stats_.polygons = 0;
    for (const int polys : m.tilePolys) {
        stats_.tiles += polys > 0;
        stats_.polygons += polys;
    }
    stats_.buildMs = millisecondsSince(started);
    return ok;
}

// Combines the stored tile hashes in grid order, empty cells included as 0. It does not run
// pending work, so after invalidate() it describes the old mesh until update(); without a mesh it
// is 0.
std::uint64_t NavWorld::meshHash() const {
    if (!mesh_) return 0;
    std::uint64_t h = fnv(nullptr, 0);
    for (const std::uint64_t t : mesh_->tileHash)
        h = fnv(reinterpret_cast<const unsigned char*>(&t), sizeof t, h);
    return h;
}

std::vector<Vec3> NavWorld::triangles() {
    std::vector<Vec3> out;
    if (!update()) return out;
    const dtNavMesh& nav = *mesh_->nav;
    for (int y = 0; y < mesh_->grid.height; ++y) {
        for (int x = 0; x < mesh_->grid.width; ++x) {
            const dtMeshTile* tile = nav.getTileAt(x, y, 0);
            if (!tile || !tile->header) continue;
            for (int i = 0; i < tile->header->polyCount; ++i) {
                const dtPoly& p = tile->polys[i];
                // Link polygons have no surface, and detailMeshes has entries just for the ground
                // polygons, which come first in a tile.
                if (p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
                const dtPolyDetail& d = tile->detailMeshes[i];
                for (int j = 0; j < d.triCount; ++j) {
                    const unsigned char* t = &tile->detailTris[(d.triBase + static_cast<unsigned>(j)) * 4];
                    for (int k = 0; k < 3; ++k) {
                        // Indices below vertCount name the polygon's own corners, the rest its
                        // extra detail vertices: with 5 corners, index 6 is the extra vertex at
                        // vertBase + 1.
                        const float* v = t[k] < p.vertCount
                                             ? &tile->verts[p.verts[t[k]] * 3]
                                             : &tile->detailVerts[(d.vertBase + t[k] - p.vertCount) * 3];
                        out.push_back({v[0], v[1], v[2]});
                    }
                }
            }
        }
    }
    return out;
}

// ---- queries ----

bool NavWorld::nearest(Vec3 point, Vec3* onMesh) {
    if (!update()) return false;
    dtPolyRef ref;
    float at[3];
    if (!mesh_->snap(point, queryExtents, &ref, at)) return false;
    if (onMesh) *onMesh = {at[0], at[1], at[2]};
    return true;
}

// Snaps both ends, finds a corridor of polygons between them, then pulls it straight into corners.
// An early return leaves the status None and no corners.
NavPath NavWorld::path(Vec3 from, Vec3 to) {
    NavPath out;
    if (!update()) return out;
    const Mesh& m = *mesh_;
    dtPolyRef startRef, endRef;
    float start[3], end[3];
    if (!m.snap(from, queryExtents, &startRef, start) || !m.snap(to, queryExtents, &endRef, end)) return out;
    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int count = 0;
    const dtStatus found =
        m.query->findPath(startRef, endRef, start, end, &m.filter, polys.data(), &count, kMaxPathPolys);
    if (dtStatusFailed(found) || count == 0) return out;
    // Comparing the last polygon with the goal also catches a corridor cut short without the flag.
    bool partial =
        dtStatusDetail(found, DT_PARTIAL_RESULT) || polys[static_cast<std::size_t>(count - 1)] != endRef;
    // The straight path has to end inside the corridor, so a partial one aims at the point of its
    // last polygon closest to the goal.
    float target[3] = {end[0], end[1], end[2]};
    if (partial)
        m.query->closestPointOnPoly(polys[static_cast<std::size_t>(count - 1)], end, target, nullptr);

    std::vector<float> points(3 * kMaxCorners);
    std::vector<unsigned char> flags(kMaxCorners);
    std::vector<dtPolyRef> refs(kMaxCorners);
    int corners = 0;
    const dtStatus straight = m.query->findStraightPath(start, target, polys.data(), count, points.data(),
                                                        flags.data(), refs.data(), &corners, kMaxCorners);
    if (dtStatusFailed(straight) || corners == 0) return out;
    // More than kMaxCorners corners: the path holds the first ones and stops short of the goal.
    if (dtStatusDetail(straight, DT_BUFFER_TOO_SMALL)) partial = true;
    out.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    out.corners.reserve(static_cast<std::size_t>(corners));
    for (int i = 0; i < corners; ++i) {
        NavCorner c;
        c.position = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
        if (flags[static_cast<std::size_t>(i)] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) {
            const dtOffMeshConnection* con =
                m.nav->getOffMeshConnectionByRef(refs[static_cast<std::size_t>(i)]);
            // The user id is the index gather() gave the link; the bounds check keeps an unknown
            // id from reading past the list.
            if (con && con->userId < m.links.size()) c.link = m.links[con->userId];
        }
        out.corners.push_back(c);
    }
    return out;
}

bool NavWorld::reachable(Vec3 from, Vec3 to) {
    return path(from, to).complete();
}

bool NavWorld::raycast(Vec3 from, Vec3 to, NavRayHit* hit) {
    NavRayHit scratch;
    NavRayHit& h = hit ? *hit : scratch;
    // The answer for the early returns below: blocked where it began, with no normal and no
    // distance.
    h = NavRayHit{from, {}, 0};
    if (!update()) return true;
    const Mesh& m = *mesh_;
    dtPolyRef startRef;
    float start[3];
    if (!m.snap(from, queryExtents, &startRef, start)) return true;
    const float end[3] = {to.x, to.y, to.z};
    float t = 0, normal[3] = {0, 0, 0};
    dtPolyRef visited[256];
    int count = 0;
    if (dtStatusFailed(m.query->raycast(startRef, start, end, &m.filter, &t, normal, visited, &count, 256)))
        return true;
    // Detour sets t to FLT_MAX when nothing is hit, otherwise to the fraction travelled: 0.25 on
    // an 8 m ray stops it after 2 m.
    const bool blocked = t <= 1.0f;
    const float f = blocked ? t : 1.0f;
    Vec3 p{start[0] + (end[0] - start[0]) * f, start[1] + (end[1] - start[1]) * f,
           start[2] + (end[2] - start[2]) * f};
    // The interpolated height follows the line from start to `to`, which can pass above or below
    // the floor; the last polygon crossed gives the real height. If that fails, the line's height
    // stays.
    if (count > 0) {
        const float q[3] = {p.x, p.y, p.z};
        float y = p.y;
        if (dtStatusSucceed(m.query->getPolyHeight(visited[count - 1], q, &y))) p.y = y;
    }
    h.position = p;
    h.normal = blocked ? Vec3{normal[0], normal[1], normal[2]} : Vec3{};
    // Measured from the snapped start, not from `from`, and in a straight line to the stop.
    h.distance = distance(Vec3{start[0], start[1], start[2]}, p);
    return blocked;
}

bool NavWorld::randomPoint(Vec3* out) {
    if (!update() || !out) return false;
    // Must stay alive through the Detour call, which draws its numbers through engineRandom().
    const UsingRandom use(engine_->random());
    dtPolyRef ref;
    float at[3];
    if (dtStatusFailed(mesh_->query->findRandomPoint(&mesh_->filter, engineRandom, &ref, at))) return false;
    *out = {at[0], at[1], at[2]};
    return true;
}

bool NavWorld::randomPointAround(Vec3 center, float radius, Vec3* out) {
    if (!update() || !out) return false;
    const Mesh& m = *mesh_;
    dtPolyRef startRef;
    float start[3];
    if (!m.snap(center, queryExtents, &startRef, start)) return false;
    const UsingRandom use(engine_->random());
    dtPolyRef ref;
    float at[3];
    // The circle selects polygons and not points: the result can lie anywhere in a polygon the
    // circle touches, so a large one can put it further away than radius.
    if (dtStatusFailed(
            m.query->findRandomPointAroundCircle(startRef, start, radius, &m.filter, engineRandom, &ref, at)))
        return false;
    *out = {at[0], at[1], at[2]};
    return true;
}

}  // namespace cb
