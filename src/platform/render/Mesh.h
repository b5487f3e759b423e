#pragma once
// Triangle meshes: the built-in primitives ("primitives/box", "primitives/sphere", "primitives/capsule",
// "primitives/cylinder", "primitives/plane", "primitives/quad") and static meshes read from OBJ files.
// Front faces wind counter-clockwise as seen on screen.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/Math.h"

namespace cb {

// Where a mesh's far level takes over: beyond it a person's part covers a few dozen pixels of a
// 720-line view, too few to show the rounding of its edges.
constexpr float kFarLevelDistance = 14;

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    float u = 0, v = 0;
    // The direction of +u along the surface, and whether +v runs along cross(normal, tangent) (1) or
    // against it (-1): the frame a normal map's texels are given in. Zero until computed.
    Vec3 tangent;
    float tangentSign = 1;
};

class Mesh;

// A coarser stand-in for a mesh, drawn when the mesh is farther from the camera than `distance` (metres,
// through a 60-degree view at the mesh's own scale). Drawing alone uses it; nothing simulated sees it.
struct MeshLevel {
    std::shared_ptr<Mesh> mesh;
    float distance = 0;
};

class Mesh : public Asset {
  public:
    Mesh();
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
    Vec3 boundsMin, boundsMax;
    Vec3 boundsCenter;
    float boundsRadius = 0;
    std::uint64_t uid;
    std::uint32_t version = 1;  // bump after changing the arrays so drawing uploads them again

    void recalculateBounds();
    // Tangents from the texture coordinates, averaged over the triangles that share a vertex and made
    // square to its normal; a vertex whose triangles have no usable coordinates gets any direction
    // square to its normal. The primitives and OBJ meshes come with them.
    void recalculateTangents();
    std::size_t triangleCount() const { return indices.size() / 3; }

    // Coarser levels by growing distance; empty for a mesh drawn alike at every distance.
    std::vector<MeshLevel> levels;
    // The level to draw for a view `distance` away (already scaled as MeshLevel::distance is): `self`
    // (this mesh's own pointer) when it is nearer than the first level or there are none.
    const std::shared_ptr<Mesh>& levelFor(const std::shared_ptr<Mesh>& self, float distance) const;

    // Box 1x1x1, sphere of diameter 1, capsule and cylinder 2 high and 1 wide, plane 10x10 facing up,
    // quad 1x1 facing the default camera (-Z). Null for an unknown name.
    static std::shared_ptr<Mesh> primitive(const std::string& name);
    // Parses OBJ text (v, vt, vn, f with polygons); right-handed files are mirrored on X to fit the
    // left-handed world. Null with `error` set when the text is not a usable mesh.
    static std::shared_ptr<Mesh> parseObj(const std::string& text, std::string* error);
};

// The Mesh loader for cb::Assets: primitives by name, .obj files from the asset folder. An OBJ file
// NAME.obj with a NAME.far.obj beside it gets that as its far level (kFarLevelDistance); the sphere
// primitive has a coarser one of its own.
std::shared_ptr<Asset> loadMeshAsset(Assets& assets, const std::string& path, std::string* error);

}  // namespace cb
