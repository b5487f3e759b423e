/*
 * Draws Dear ImGui's finished lists over the current frame buffer. init() must succeed first: it
 * builds the program, the vertex array with its buffers, and the font texture, whose GL name it
 * gives to ImGui as the texture id. draw() then refills the same two buffers for each list and
 * issues one draw call per visible command, casting the command's texture id back to a GL name.
 */
#include "platform/backend/ImGuiGl.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <cstddef>
#include <cstdint>

#include "platform/backend/GlBuffers.h"

namespace cb {

namespace {

// ImGui's coordinates: points from the top-left corner of the display, y down.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec4 uDisplay;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    vec2 p = (aPos - uDisplay.xy) / uDisplay.zw;
    gl_Position = vec4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, 0.0, 1.0);
}
)";

// ImGui's solid shapes sample a white texel of the font texture, so this one product serves both
// text and plain shapes.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

// The order has to match the uniform names in kProgram, because loc() takes these values as
// indices.
enum { kDisplay, kTex };
const GlProgramSource kProgram{"inspector", {kVertex}, {kFragment}, {"uDisplay", "uTex"}};

static_assert(sizeof(ImDrawIdx) == 2, "16-bit indices, as ES 3.0 draws them without a vertex offset");

}  // namespace

ImGuiGl::~ImGuiGl() {
    if (font_) glDeleteTextures(1, &font_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
}

// After a failure, whatever was already made stays in the members until the destructor frees it.
bool ImGuiGl::init(GlApi api, std::string* error) {
    if (!program_.build(api, kProgram, error)) return false;
    const VertexArray2d a =
        makeVertexArray2d({static_cast<GLsizei>(sizeof(ImDrawVert)), offsetof(ImDrawVert, pos),
                           offsetof(ImDrawVert, uv), offsetof(ImDrawVert, col)});
    vao_ = a.vao;
    vbo_ = a.vbo;
    ibo_ = a.ibo;

    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    font_ = makeRgbaTexture(width, height, pixels, GL_LINEAR);
    // An integer name travels in ImGui's opaque id; draw() undoes the same cast.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(font_)));
    io.BackendRendererName = "cellblock";
    // This also catches errors from the buffer and texture calls above, which report nothing
    // themselves.
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        if (error) *error = "OpenGL error " + std::to_string(err) + " while setting up the inspector";
        return false;
    }
    return true;
}

void ImGuiGl::draw(const ImDrawData& data, int fbWidth, int fbHeight) {
    if (data.CmdListsCount == 0 || fbWidth <= 0 || fbHeight <= 0) return;
    const ImVec2 origin = data.DisplayPos, scale = data.FramebufferScale;
    glViewport(0, 0, fbWidth, fbHeight);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: half-transparent ink over
    // alpha 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    program_.use();
    // The shader turns points into clip space with this: on an 800 by 600 display at origin 0, the
    // point (400, 150) becomes (0.5, 0.25) and then (0, 0.5).
    glUniform4f(program_.loc(kDisplay), origin.x, origin.y, data.DisplaySize.x, data.DisplaySize.y);
    glUniform1i(program_.loc(kTex), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList* list = data.CmdLists[n];
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size * sizeof(ImDrawVert)),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        // The element buffer binding is part of the bound vertex array, so unlike the vertex
        // buffer it is not bound separately above.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list->IdxBuffer.Size * sizeof(ImDrawIdx)), list->IdxBuffer.Data,
                     GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                // ImDrawCallback_ResetRenderState is a marker value, not a function, and calling
                // it would crash. It needs no work here.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
                continue;
            }
            // The clip rectangle in frame buffer pixels, whose rows count from the bottom.
            const float x0 = (cmd.ClipRect.x - origin.x) * scale.x,
                        y0 = (cmd.ClipRect.y - origin.y) * scale.y;
            const float x1 = (cmd.ClipRect.z - origin.x) * scale.x,
                        y1 = (cmd.ClipRect.w - origin.y) * scale.y;
            if (x1 <= x0 || y1 <= y0) continue;
            // GL wants the lower left corner. With a frame buffer 600 high and a scale of 2, a
            // clip from y 50 to 125 becomes 100 to 250, so the box starts at 600 - 250 = 350 and
            // is 150 high.
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(static_cast<float>(fbHeight) - y1),
                      static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
            glBindTexture(GL_TEXTURE_2D,
                          static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd.GetTexID())));
            // IdxOffset counts indices while GL wants bytes: offset 10 becomes byte 20.
            glDrawElements(
                GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), GL_UNSIGNED_SHORT,
                reinterpret_cast<void*>(static_cast<std::size_t>(cmd.IdxOffset) * sizeof(ImDrawIdx)));
        }
    }
    // A scissor left on would also cut the next glClear. Culling and the depth test stay off, and
    // the viewport and program stay as set here.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace cb
