#pragma once
// Draws Dear ImGui's lists with a program of the renderer's own (GlShaders.h), so the inspector draws
// the same way on OpenGL 3.3 and on OpenGL ES 3.0. (The OpenGL3 backend that comes with the library
// loads desktop GL on its own and saves and restores state ES does not have.) Only what ES 3.0 offers:
// 16-bit indices without a vertex offset, so ImGui splits lists past 64K vertices itself.
#include <string>

#include "platform/backend/GlShaders.h"

struct ImDrawData;

namespace cb {

class ImGuiGl {
  public:
    ImGuiGl() = default;
    ~ImGuiGl();
    ImGuiGl(const ImGuiGl&) = delete;
    ImGuiGl& operator=(const ImGuiGl&) = delete;

    // Builds the program and buffers, and the font texture of the current ImGui context (which it
    // names as the fonts' texture). Needs the GL context current; false with the reason when it fails.
    bool init(GlApi api, std::string* error);
    // Draws over what the frame buffer holds.
    void draw(const ImDrawData& data, int framebufferWidth, int framebufferHeight);

  private:
    GlProgram program_;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0, font_ = 0;
};

}  // namespace cb
