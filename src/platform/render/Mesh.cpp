/*
 * Builds triangle meshes from formulas or OBJ text and derives the data drawing needs from them.
 * The primitives append vertices through vertex() and let triangle() settle the winding;
 * parseObj() mirrors the file's X axis and keeps its corner order. Both paths end with
 * recalculateBounds() and recalculateTangents(), and the tangents need the normals to be in place
 * by then. loadMeshAsset() picks the path by name and may attach a coarser mesh, which levelFor()
 * chooses by distance.
 */
#include "platform/render/Mesh.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "platform/engine/AssetUid.h"
#include "platform/engine/Log.h"

namespace cb {

// Each constructed mesh gets its own uid, even when its content equals another's.
Mesh::Mesh() : uid(newAssetUid()) {}

void Mesh::recalculateBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = boundsCenter = {};
        boundsRadius = 0;
        return;
    }
    // Starting from a real vertex matters: starting from zero would pull the origin into the box
    // of a mesh that lies away from it.
    boundsMin = boundsMax = vertices[0].position;
    for (const MeshVertex& v : vertices) {
        boundsMin = {std::min(boundsMin.x, v.position.x), std::min(boundsMin.y, v.position.y),
                     std::min(boundsMin.z, v.position.z)};
        boundsMax = {std::max(boundsMax.x, v.position.x), std::max(boundsMax.y, v.position.y),
                     std::max(boundsMax.z, v.position.z)};
    }
    boundsCenter = (boundsMin + boundsMax) * 0.5f;
    boundsRadius = 0;
    // The sphere is centred on the box, so its radius is the distance to the farthest vertex from
    // there, not half the box's diagonal.
    for (const MeshVertex& v : vertices)
        boundsRadius = std::max(boundsRadius, distance(v.position, boundsCenter));
}

// Solves, per triangle, edge = du * tangent + dv * bitangent for its two edges, and sums the
// results at each corner. For the quad's corners (0,0), (1,0), (1,1) the edges are (1,0,0) and
// (1,1,0), det is 1, the tangent (1,0,0) and the bitangent (0,1,0).
void Mesh::recalculateTangents() {
    std::vector<Vec3> alongU(vertices.size()), alongV(vertices.size());
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t k[3] = {indices[i], indices[i + 1], indices[i + 2]};
        const MeshVertex &a = vertices[k[0]], &b = vertices[k[1]], &c = vertices[k[2]];
        const Vec3 e1 = b.position - a.position, e2 = c.position - a.position;
        const float du1 = b.u - a.u, dv1 = b.v - a.v, du2 = c.u - a.u, dv2 = c.v - a.v;
        const float det = du1 * dv2 - du2 * dv1;
        // Texture coordinates that coincide or lie on one line span no area; dividing by such a
        // det would spread huge or infinite values to every vertex the triangle touches.
        if (std::fabs(det) < 1e-12f) continue;
        const Vec3 t = (e1 * dv2 - e2 * dv1) / det, bt = (e2 * du1 - e1 * du2) / det;
        for (std::uint32_t v : k) {
            alongU[v] = alongU[v] + t;
            alongV[v] = alongV[v] + bt;
        }
    }
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        MeshVertex& v = vertices[i];
        const Vec3 n = v.normal;
        // Takes out the part along the normal, which leaves the tangent square to it. This relies
        // on a normal of unit length.
        Vec3 t = alongU[i] - n * dot(n, alongU[i]);
        if (t.lengthSquared() < 1e-12f) {
            // Nothing usable was summed, or it ran along the normal. X serves as helper axis
            // unless the normal nearly lies on it, where the cross product would shrink toward
            // zero; then Y does.
            t = cross(n, std::fabs(n.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0});
            t = t - n * dot(n, t);
        }
        v.tangent = t.normalized();
        // Mirrored texture coordinates show up here. On the quad the normal is -Z and the tangent
        // +X, so their cross product is -Y while +v runs along +Y, which gives -1.
        v.tangentSign = dot(cross(n, v.tangent), alongV[i]) < 0 ? -1.0f : 1.0f;
    }
}

namespace {

// Appends a triangle wound so that it faces the way `outward` points (counter-clockwise on screen).
void triangle(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, Vec3 outward) {
    const Vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
    // In this left-handed world a front face's cross product points away from the viewer, so one
    // that agrees with `outward` is wound backwards and two corners trade places. Callers can
    // therefore pass corners in either order.
    if (dot(cross(pb - pa, pc - pa), outward) > 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// Adds a vertex without looking for an equal one, so faces that meet at an edge keep their own
// normals. It returns an index because a reference would dangle once the array grows.
std::uint32_t vertex(Mesh& m, Vec3 p, Vec3 n, float u, float v) {
    MeshVertex& x = m.vertices.emplace_back();
    x.position = p;
    x.normal = n;
    x.u = u;
    x.v = v;
    return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

// A flat rectangle centred at `c` spanned by half-extents `du`, `dv`, facing `n`.
void face(Mesh& m, Vec3 c, Vec3 du, Vec3 dv, Vec3 n) {
    const std::uint32_t a = vertex(m, c - du - dv, n, 0, 0);
    const std::uint32_t b = vertex(m, c + du - dv, n, 1, 0);
    const std::uint32_t d = vertex(m, c + du + dv, n, 1, 1);
    const std::uint32_t e = vertex(m, c - du + dv, n, 0, 1);
    triangle(m, a, b, d, n);
    triangle(m, a, d, e, n);
}

std::shared_ptr<Mesh> box() {
    auto m = std::make_shared<Mesh>();
    const float h = 0.5f;
    // Four vertices per side, 24 in all, keep the edges hard. Each `du` points to the right as
    // seen from outside the box, so a texture is not mirrored on any side.
    face(*m, {0, 0, -h}, {h, 0, 0}, {0, h, 0}, {0, 0, -1});
    face(*m, {0, 0, h}, {-h, 0, 0}, {0, h, 0}, {0, 0, 1});
    face(*m, {h, 0, 0}, {0, 0, h}, {0, h, 0}, {1, 0, 0});
    face(*m, {-h, 0, 0}, {0, 0, -h}, {0, h, 0}, {-1, 0, 0});
    face(*m, {0, h, 0}, {h, 0, 0}, {0, 0, h}, {0, 1, 0});
    face(*m, {0, -h, 0}, {h, 0, 0}, {0, 0, -h}, {0, -1, 0});
    return m;
}

// A surface of revolution about Y: rings of (radius, y, normal radial part, normal y) from bottom to top.
struct Ring {
    // `nr` and `ny` may have any common scale, since lathe() normalizes them; `v` is the texture
    // coordinate shared by the whole ring.
    float radius, y, nr, ny, v;
};
void lathe(Mesh& m, const std::vector<Ring>& rings, int segments) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (const Ring& r : rings) {
        // The last vertex repeats the first one's place with u = 1 instead of 0; sharing them
        // would squeeze the whole texture backwards into the last segment. A ring of 24 segments
        // thus has 25 vertices.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float cx = std::cos(a), sz = std::sin(a);
            // In floating point cos(pi / 2) is not quite zero. Snapping the radius puts all of a
            // pole's vertices on one point, which the position tests below depend on.
            const float radius = r.radius < 1e-5f ? 0.0f : r.radius;
            vertex(m, {radius * cx, r.y, radius * sz}, Vec3{r.nr * cx, r.ny, r.nr * sz}.normalized(),
                   static_cast<float>(s) / static_cast<float>(segments), r.v);
        }
    }
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t i = 0; i + 1 < rings.size(); ++i) {
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            // `a` and `b` lie on the lower ring, `c` and `d` above them. With base 0 and 24
            // segments, ring 1 and segment 0 give 25, 26, 50 and 51.
            const std::uint32_t a = base + i * stride + s, b = a + 1, c = a + stride, d = c + 1;
            const Vec3 mid = (m.vertices[a].position + m.vertices[d].position) * 0.5f;
            // Away from the axis, with a little of the normals for the vertical part. Only the
            // sign of its dot product is used, so its length does not matter.
            const Vec3 out = Vec3{mid.x, 0, mid.z} + (m.vertices[a].normal + m.vertices[d].normal) * 0.01f;
            // At a pole a whole ring sits on one point: one triangle per segment is enough.
            if (m.vertices[a].position == m.vertices[b].position) {
                // The facing is taken from the ring that is off the pole, here the upper one and
                // in the next case the lower one.
                triangle(m, a, c, d, m.vertices[d].normal);
                continue;
            }
            if (m.vertices[c].position == m.vertices[d].position) {
                triangle(m, a, b, d, m.vertices[a].normal);
                continue;
            }
            triangle(m, a, b, d, out);
            triangle(m, a, d, c, out);
        }
    }
}

std::shared_ptr<Mesh> sphere(int stacks, int segments) {
    auto m = std::make_shared<Mesh>();
    std::vector<Ring> rings;
    for (int i = 0; i <= stacks; ++i) {
        // Latitude from -90 to +90 degrees, so the rings run bottom to top. Its cosine and sine
        // are already a unit normal, and half of them the position.
        const float phi = kPi * static_cast<float>(i) / stacks - kPi / 2;
        rings.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi),
                         static_cast<float>(i) / stacks});
    }
    lathe(*m, rings, segments);
    return m;
}

std::shared_ptr<Mesh> capsule() {
    auto m = std::make_shared<Mesh>();
    std::vector<Ring> rings;
    const int half = 8;
    for (int i = 0; i <= half; ++i) {  // bottom cap
        const float phi = -kPi / 2 + (kPi / 2) * static_cast<float>(i) / half;
        rings.push_back(
            {0.5f * std::cos(phi), -0.5f + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi), 0});
    }
    // The bottom cap ends at y = -0.5 and this one starts at y = 0.5, both at full radius, so the
    // band lathe() puts between those two rings is the straight wall.
    for (int i = 0; i <= half; ++i) {  // top cap
        const float phi = (kPi / 2) * static_cast<float>(i) / half;
        rings.push_back({0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi), 1});
    }
    // Replaces the provisional 0 and 1 with the height mapped from -1..1 to 0..1; the wall, from
    // -0.5 to 0.5, gets 0.25 to 0.75.
    for (std::size_t i = 0; i < rings.size(); ++i) rings[i].v = (rings[i].y + 1) / 2;
    lathe(*m, rings, 24);
    return m;
}

std::shared_ptr<Mesh> cylinder() {
    auto m = std::make_shared<Mesh>();
    const int segments = 24;
    lathe(*m, {{0.5f, -1, 1, 0, 0}, {0.5f, 1, 1, 0, 1}}, segments);
    // The caps have rim vertices of their own, because the wall's normals point sideways. Their
    // texture coordinates cut a circle out of the texture around (0.5, 0.5).
    for (float y : {-1.0f, 1.0f}) {
        const Vec3 n{0, y, 0};
        const std::uint32_t centre = vertex(*m, {0, y, 0}, n, 0.5f, 0.5f);
        const auto first = static_cast<std::uint32_t>(m->vertices.size());
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * static_cast<float>(s) / segments;
            vertex(*m, {0.5f * std::cos(a), y, 0.5f * std::sin(a)}, n, 0.5f + 0.5f * std::cos(a),
                   0.5f + 0.5f * std::sin(a));
        }
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            triangle(*m, centre, first + s, first + s + 1, n);
        }
    }
    return m;
}

std::shared_ptr<Mesh> plane() {
    auto m = std::make_shared<Mesh>();
    const int cells = 10;
    for (int z = 0; z <= cells; ++z) {
        for (int x = 0; x <= cells; ++x) {
            vertex(*m, {static_cast<float>(x) - 5, 0, static_cast<float>(z) - 5}, {0, 1, 0},
                   static_cast<float>(x) / cells, static_cast<float>(z) / cells);
        }
    }
    for (std::uint32_t z = 0; z < cells; ++z) {
        for (std::uint32_t x = 0; x < cells; ++x) {
            // Rows hold 11 vertices for 10 cells: x = 2, z = 1 gives a = 13, b = 14, c = 24 and d
            // = 25.
            const std::uint32_t a = z * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
            triangle(*m, a, b, d, {0, 1, 0});
            triangle(*m, a, d, c, {0, 1, 0});
        }
    }
    return m;
}

std::shared_ptr<Mesh> quad() {
    auto m = std::make_shared<Mesh>();
    face(*m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
    return m;
}

}  // namespace

std::shared_ptr<Mesh> Mesh::primitive(const std::string& name) {
    std::shared_ptr<Mesh> m;
    if (name == "box" || name == "cube")
        m = box();
    else if (name == "sphere")
        m = sphere(16, 24);
    else if (name == "capsule")
        m = capsule();
    else if (name == "cylinder")
        m = cylinder();
    else if (name == "plane")
        m = plane();
    else if (name == "quad")
        m = quad();
    // An unknown name has left this null, and it is returned as null.
    if (m) {
        m->recalculateBounds();
        m->recalculateTangents();
    }
    if (m && name == "sphere") {
        // Effects' and rockets' spheres are small: far off a quarter of the triangles keeps them round.
        auto far = sphere(8, 12);
        far->recalculateBounds();
        far->recalculateTangents();
        // 16 stacks of 24 segments make 720 triangles, 8 of 12 make 168: the two pole bands have
        // one triangle per segment, the others two.
        m->levels.push_back({far, kFarLevelDistance});
    }
    return m;
}

// Stops at the first level that is not passed, so `levels` must be sorted by growing distance.
// With a level at 14, a distance of exactly 14 still gives `self`. The result refers to `self` or
// to an entry of `levels`, so it must not outlive either.
const std::shared_ptr<Mesh>& Mesh::levelFor(const std::shared_ptr<Mesh>& self, float distance) const {
    const std::shared_ptr<Mesh>* chosen = &self;
    for (const MeshLevel& level : levels) {
        if (!(distance > level.distance) || !level.mesh) break;
        chosen = &level.mesh;
    }
    return *chosen;
}

std::shared_ptr<Mesh> Mesh::parseObj(const std::string& text, std::string* error) {
    std::vector<Vec3> positions, normals;
    std::vector<std::pair<float, float>> uvs;
    auto mesh = std::make_shared<Mesh>();
    // One mesh vertex per distinct position, texture and normal triple, with -1 for a part not
    // given; corners that repeat a triple share the vertex.
    std::map<std::tuple<int, int, int>, std::uint32_t> seen;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return nullptr;
    };
    // OBJ indices are 1-based; negative ones count back from the end.
    auto resolve = [](int i, std::size_t n) { return i < 0 ? static_cast<int>(n) + i : i - 1; };
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream ls(line);
        std::string tag;
        // Blank lines and comments are skipped here; a tag that no branch below knows is passed
        // over without an error.
        if (!(ls >> tag) || tag[0] == '#') continue;
        if (tag == "v" || tag == "vn") {
            Vec3 p;
            if (!(ls >> p.x >> p.y >> p.z)) return fail("expected three numbers");
            p.x = -p.x;  // right-handed file, left-handed world
            (tag == "v" ? positions : normals).push_back(p);
        } else if (tag == "vt") {
            float u = 0, v = 0;
            if (!(ls >> u >> v)) return fail("expected two numbers");
            uvs.emplace_back(u, v);
        } else if (tag == "f") {
            std::vector<std::uint32_t> poly;
            std::string corner;
            while (ls >> corner) {
                int vi = 0, ti = 0, ni = 0;
                // A corner is "v", "v/t", "v//n" or "v/t/n". In "7//3" the middle part is empty,
                // so `ti` stays 0, meaning none, and `ni` is 3.
                const std::size_t s1 = corner.find('/');
                try {
                    vi = std::stoi(corner.substr(0, s1));
                    if (s1 != std::string::npos) {
                        const std::size_t s2 = corner.find('/', s1 + 1);
                        const std::string t =
                            corner.substr(s1 + 1, s2 == std::string::npos ? std::string::npos : s2 - s1 - 1);
                        if (!t.empty()) ti = std::stoi(t);
                        if (s2 != std::string::npos && s2 + 1 < corner.size())
                            ni = std::stoi(corner.substr(s2 + 1));
                    }
                } catch (const std::exception&) {
                    return fail("bad face corner \"" + corner + "\"");
                }
                const int p = resolve(vi, positions.size());
                const int t = ti ? resolve(ti, uvs.size()) : -1;
                const int n = ni ? resolve(ni, normals.size()) : -1;
                // The sizes are those at this point of the text, so a face can use only what came
                // before it. A negative index reaching before the start must fail here: -3 with
                // two texture coordinates resolves to -1 and would otherwise pass for "none".
                if (p < 0 || p >= static_cast<int>(positions.size()) || t >= static_cast<int>(uvs.size()) ||
                    n >= static_cast<int>(normals.size()) || (ti && t < 0) || (ni && n < 0)) {
                    return fail("face refers to a missing vertex");
                }
                const auto key = std::make_tuple(p, t, n);
                auto it = seen.find(key);
                if (it == seen.end()) {
                    MeshVertex v;
                    v.position = positions[static_cast<std::size_t>(p)];
                    if (n >= 0) v.normal = normals[static_cast<std::size_t>(n)].normalized();
                    if (t >= 0) std::tie(v.u, v.v) = uvs[static_cast<std::size_t>(t)];
                    mesh->vertices.push_back(v);
                    it = seen.emplace(key, static_cast<std::uint32_t>(mesh->vertices.size() - 1)).first;
                }
                poly.push_back(it->second);
            }
            if (poly.size() < 3) return fail("a face needs three corners");
            // Mirroring turned the file's counter-clockwise order into ours; fan the polygon as it is.
            for (std::size_t i = 1; i + 1 < poly.size(); ++i) {
                mesh->indices.insert(mesh->indices.end(), {poly[0], poly[i], poly[i + 1]});
            }
        }
    }
    if (mesh->indices.empty()) {
        if (error) *error = "no faces";
        return nullptr;
    }
    // Faces without normals get flat ones from their winding.
    for (std::size_t i = 0; i < mesh->indices.size(); i += 3) {
        MeshVertex* v[3] = {&mesh->vertices[mesh->indices[i]], &mesh->vertices[mesh->indices[i + 1]],
                            &mesh->vertices[mesh->indices[i + 2]]};
        // Negated for the same reason triangle() swaps: the cross product of a front face points
        // inward here.
        const Vec3 n = -cross(v[1]->position - v[0]->position, v[2]->position - v[0]->position).normalized();
        for (MeshVertex* x : v) {
            if (x->normal.lengthSquared() < 1e-12f) x->normal = n;
        }
    }
    mesh->recalculateBounds();
    mesh->recalculateTangents();
    return mesh;
}

std::shared_ptr<Asset> loadMeshAsset(Assets& assets, const std::string& path, std::string* error) {
    const std::string prefix = "primitives/";
    // rfind() from position 0 can only match at the start, so this is a prefix test.
    if (path.rfind(prefix, 0) == 0) {
        auto m = Mesh::primitive(path.substr(prefix.size()));
        if (!m && error) *error = "no primitive mesh named " + path.substr(prefix.size());
        return m;
    }
    // The length is tested first, as the subtraction would wrap around for a shorter path.
    if (path.size() < 4 || path.substr(path.size() - 4) != ".obj") {
        if (error) *error = "meshes are primitives/NAME or .obj files";
        return nullptr;
    }
    auto parse = [](const std::string& text, std::string* why) { return Mesh::parseObj(text, why); };
    std::shared_ptr<Mesh> mesh = assets.parseFile(path, error, parse);
    if (!mesh) return nullptr;
    const std::string farPath = path.substr(0, path.size() - 4) + ".far.obj";
    std::string text, why;
    // "meshes/crate.obj" looks for "meshes/crate.far.obj". A far file loaded by its own name does
    // not look for another one, and a missing one is normal, so no error is asked for.
    if (path.find(".far.obj") == std::string::npos && assets.readText(farPath, &text, nullptr)) {
        // A far file that does not parse costs only the coarser level; the mesh itself is still
        // returned.
        if (auto far = Mesh::parseObj(text, &why))
            mesh->levels.push_back({far, kFarLevelDistance});
        else
            Log::warning(farPath + ": " + why + "; drawn at full detail at every distance");
    }
    return mesh;
}

}  // namespace cb
