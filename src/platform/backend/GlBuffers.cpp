/*
 * Makes the vertex array with its two buffers and the plain textures that 2D drawing starts from;
 * callers receive bare GL names, fill the buffers themselves and delete them.
 */
#include "platform/backend/GlBuffers.h"

namespace cb {

namespace {

void* offset(std::size_t bytes) {
    return reinterpret_cast<void*>(bytes);
}

}  // namespace

VertexArray2d makeVertexArray2d(const Vertex2dLayout& layout) {
    VertexArray2d a;
    glGenVertexArrays(1, &a.vao);
    glGenBuffers(1, &a.vbo);
    glGenBuffers(1, &a.ibo);
    glBindVertexArray(a.vao);
    glBindBuffer(GL_ARRAY_BUFFER, a.vbo);
    // The vertex array records this binding, so it has to be bound first, and binding the array
    // later brings the index buffer back.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, a.ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, layout.stride, offset(layout.position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, layout.stride, offset(layout.uv));
    glEnableVertexAttribArray(2);
    // Normalised: a colour byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, layout.stride, offset(layout.colour));
    glBindVertexArray(0);
    return a;
}

GLuint makeRgbaTexture(GLsizei w, GLsizei h, const void* pixels, GLint filter) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // No mipmaps are made here, so a mipmap filter would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

}  // namespace cb
