#pragma once
// Drawing with OpenGL 3.3 core or OpenGL ES 3.0, one source per program (GlShaders.h, GlPrograms.h):
// every enabled camera by depth — the sun's shadow map for its view when the sun casts shadows, then
// opaque meshes instanced by mesh and material, the sky behind them for a Skybox camera, then
// transparent meshes, effects and sprites back to front; lit by the brightest directional light,
// up to four point lights and the scene's ambient light, fogged and tone mapped as the scene's
// RenderSettings say — then every canvas in a handful of draw calls from the UI atlas. Needs a
// current GL context for its whole life.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend/GlShaders.h"
#include "platform/backend/GlShadowMap.h"
#include "platform/engine/Engine.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShadowCascades.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiAtlas.h"
#include "platform/ui/UiDrawList.h"

namespace cb {

class Camera;
class Light;
struct Mat4;
struct SceneLook;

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
    // The widest and tallest texture this GPU takes; larger ones are drawn white.
    int maxTextureSize() const { return maxTextureSize_; }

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
    struct Caster;       // one mesh drawn into the shadow map
    struct CameraDraws;  // what one camera draws and what casts its shadows, sorted, and the look bound last
    struct Sun;          // the brightest directional light, as the shaders take it

    // A camera's passes, in order: collecting and sorting what it sees and what casts shadows into
    // it, the shadow map, its clear, the instance upload, the lit program's uniforms, the opaque
    // runs, the sky, then the blended draws.
    void drawCamera(const Engine& engine, const Camera& camera, const Sun& sun);
    bool uploadInstances(const CameraDraws& draws);
    void drawShadows(CameraDraws& draws);
    void useLitProgram(const Engine& engine, const CameraDraws& draws, const Sun& sun);
    void setLights(const Engine& engine, const Sun& sun);
    void setShadows(const CameraDraws& draws, const Sun& sun);
    void drawOpaque(CameraDraws& draws);
    void drawSky(const CameraDraws& draws, const Sun& sun);
    void drawBlended(CameraDraws& draws);
    void bindLook(CameraDraws& draws, const Draw& d);
    void drawRun(CameraDraws& draws, const Draw& d, std::size_t first, std::size_t count);
    void bindInstances(unsigned buffer, std::size_t first);
    void countVao(unsigned vao);
    void countWinding(bool clockwise);
    void drawUi(const Engine& engine, int width, int height);
    GpuMesh* gpuMesh(const std::shared_ptr<Mesh>& mesh);
    unsigned gpuTexture(const std::shared_ptr<Texture>& texture);
    void sweep();

    GlApi api_ = GlApi::Desktop33;
    GlProgram lit_, sky_, shadow_, ui_;
    GlShadowMap shadowMap_;
    bool shadowsFailed_ = false;  // the context cannot have the shadow map: drawn without shadows
    int maxTextureSize_ = 2048;
    unsigned noShadow_ = 0;  // the depth texture the shadow sampler reads when nothing casts
    unsigned skyVao_ = 0;
    unsigned instanceBuffer_ = 0, casterBuffer_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
    unsigned white_ = 0;
    std::vector<unsigned> atlasTextures_;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::shared_ptr<Mesh> quad_;
    UiAtlas atlas_;
    UiDrawList uiList_;
    std::vector<Instance> instances_, casterInstances_;
    RenderStats stats_;
    // What the last draw read, for the count of state changes.
    unsigned lastVao_ = 0;
    bool lastClockwise_ = false;
    long long frames_ = 0;
};

}  // namespace cb
