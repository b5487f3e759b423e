#pragma once
// What the drawing backends offer beyond the frame hook: figures for benchmarks and read-backs for
// screenshots and pixel tests.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace cb {

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;        // 3D draw calls of the cameras' views (meshes, sprites, sky), all cameras
    int shadowDrawCalls = 0;  // draw calls into the sun's shadow map, every cascade of every camera
    int shadowCasters = 0;    // meshes drawn into it
    int shadowCulled = 0;     // meshes left out of it: their shadows fall where the view does not reach
    int uiDrawCalls = 0;
    int instances = 0;              // meshes drawn
    int culled = 0;                 // meshes skipped as outside the view
    long long triangles = 0;        // of the cameras' views
    long long shadowTriangles = 0;  // into the shadow map
    int uiQuads = 0;
    // What changes between one draw and the next, over the whole frame: a shader program, a material
    // (its textures and values), a mesh's vertex array, a blend, face-culling or winding mode, a UI
    // texture. Each draw reads whatever the one before left where nothing changed.
    int stateChanges = 0;
};

class Renderer : public Subsystem {
  public:
    virtual RenderStats stats() const = 0;
    // Writes a PNG of the next frame drawn (the outcome goes to the log).
    virtual void requestScreenshot(std::string file) = 0;
    // Keeps the pixels of the next frame drawn for capturedFrame().
    virtual void captureNextFrame() = 0;
    // RGBA, top row first; empty until a requested capture has been drawn.
    virtual const std::vector<std::uint8_t>& capturedFrame(int* width, int* height) const = 0;
};

}  // namespace cb
