#pragma once
// Buffers the HUD and the inspector share the shape of: a vertex array of 2D vertices (position and
// texture coordinates in floats, colour in bytes) over a vertex and an index buffer of its own, and
// RGBA8 textures with their filtering set.
#include <epoxy/gl.h>

#include <cstddef>

namespace cb {

// Where the three attributes sit in a vertex of `stride` bytes (attribute 0 position, 1 texture
// coordinates, 2 colour).
struct Vertex2dLayout {
    GLsizei stride;
    std::size_t position, uv, colour;
};

struct VertexArray2d {
    GLuint vao = 0, vbo = 0, ibo = 0;
};

VertexArray2d makeVertexArray2d(const Vertex2dLayout& layout);

// A texture of w x h RGBA8 pixels (null leaves them undefined), filtered as asked and clamped at its edges.
GLuint makeRgbaTexture(GLsizei w, GLsizei h, const void* pixels, GLint filter);

}  // namespace cb
