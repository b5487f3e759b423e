// Meshes from .obj files.
#include "FuzzSupport.h"
#include "platform/render/Mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto mesh = cb::Mesh::parseObj(cbfuzz::text(data, size), &error);
    if (!mesh) return 0;
    for (std::uint32_t i : mesh->indices) {
        // Each index must name an existing vertex: with 3 vertices, 2 is the highest accepted and
        // 3 traps.
        if (i >= mesh->vertices.size()) __builtin_trap();
    }
    return 0;
}
