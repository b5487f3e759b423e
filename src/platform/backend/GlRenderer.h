#pragma once
// Drawing with OpenGL 3.3 core or OpenGL ES 3.0, one source per program (GlShaders.h): every enabled
// camera by depth (opaque meshes instanced by mesh and material, then transparent meshes and sprites
// back to front, lit by the brightest directional light, up to four point lights and the ambient
// light), then every canvas in a handful of draw calls from the UI atlas. Needs a current GL context
// for its whole life.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend/GlShaders.h"
#include "platform/engine/Engine.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiAtlas.h"
#include "platform/ui/UiDrawList.h"

namespace cb {

class Camera;
struct Mat4;

class GlRenderer {
  public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders for the current context, which is of that kind, and makes the buffers; false
    // with the reason when the context cannot.
    bool init(GlApi api, std::string* error);
    GlApi api() const { return api_; }
    void drawFrame(const Engine& engine, int width, int height);
    // The frame buffer as RGBA, top row first.
    std::vector<std::uint8_t> readPixels(int width, int height) const;
    const RenderStats& stats() const { return stats_; }

  private:
    struct GpuMesh {
        std::weak_ptr<Mesh> mesh;
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        std::uint32_t version = 0;
    };
    struct GpuTexture {
        std::weak_ptr<Texture> texture;
        unsigned id = 0;
        std::uint32_t version = 0;
    };
    struct Instance {
        float model[16];
        float tint[4];
    };

    struct Draw;         // one mesh or sprite with its transform and look
    struct CameraDraws;  // what one camera draws, sorted, and the look bound last

    // A camera's passes, in order: its clear, collecting and sorting what it sees, the instance
    // upload, the lit program's camera and light uniforms, the opaque runs, then the blended draws.
    void drawCamera(const Engine& engine, const Camera& camera, int width, int height);
    bool uploadInstances(const CameraDraws& draws);
    void useLitProgram(const Engine& engine, const Mat4& viewProj);
    void setLights(const Engine& engine);
    void drawOpaque(CameraDraws& draws);
    void drawBlended(CameraDraws& draws);
    void bindLook(CameraDraws& draws, const Draw& d);
    void drawRun(CameraDraws& draws, const Draw& d, std::size_t first, std::size_t count);
    void drawUi(const Engine& engine, int width, int height);
    GpuMesh* gpuMesh(const std::shared_ptr<Mesh>& mesh);
    unsigned gpuTexture(const std::shared_ptr<Texture>& texture);
    void sweep();

    GlApi api_ = GlApi::Desktop33;
    GlProgram lit_, ui_;
    unsigned instanceBuffer_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
    unsigned white_ = 0;
    std::vector<unsigned> atlasTextures_;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::shared_ptr<Mesh> quad_;
    UiAtlas atlas_;
    UiDrawList uiList_;
    std::vector<Instance> instances_;
    RenderStats stats_;
    long long frames_ = 0;
};

}  // namespace cb
