/*
 * Draws a frame: for each camera it gathers what that camera sees, sorts it, renders the sun's
 * shadow map, then draws opaque meshes, the sky and blended things, and after the last camera the
 * UI goes on top. CameraDraws carries one camera's lists and shadow plan through these steps; a
 * draw's place in the sorted lists is also its place in the instance buffer, so sorting must come
 * before uploading. Meshes and textures are copied to the GPU when first drawn, again when their
 * version changes, and freed by sweep once their owners are gone. The GL context has to be current
 * throughout, destruction included.
 */
#include "platform/backend/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/backend/GlBuffers.h"
#include "platform/backend/GlPrograms.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Roster.h"
#include "platform/render/SpriteRenderer.h"

namespace cb {

namespace {

// Stage sources without a version line: GlProgram puts the context's in front (GlShaders.h).
const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Colour and alpha are multiplied alike and the alpha is not multiplied in, which is what drawUi's
// blending expects.
const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

enum UiLoc { kScreen, kTex };
// The names stand in UiLoc's order, as loc is asked with those values.
const GlProgramSource kUiProgram{"ui", {kUiVertex}, {kUiFragment}, {"uScreen", "uTex"}};

// A plane as a*x + b*y + c*z + d. The result is positive on the side of the view volume and, with
// a, b, c of length 1, is the distance to the plane.
struct Plane {
    float a, b, c, d;
};

// The six planes of a view volume, from the rows of its view-projection matrix.
void frustum(const Mat4& m, Plane out[6]) {
    // A point is inside when -w <= x <= w, and likewise for y and z, so each axis gives row 3 plus
    // and minus its own row. The order comes out as left, right, bottom, top, near, far;
    // planShadows counts on the far plane being number 5.
    for (int i = 0; i < 3; ++i) {
        for (int s = 0; s < 2; ++s) {
            const float sign = s ? -1.0f : 1.0f;
            Plane p{m.at(3, 0) + sign * m.at(i, 0), m.at(3, 1) + sign * m.at(i, 1),
                    m.at(3, 2) + sign * m.at(i, 2), m.at(3, 3) + sign * m.at(i, 3)};
            const float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
            // Scaled to a normal of length 1 so that the result can be compared with a sphere's
            // radius; a plane without a direction is left as it is rather than divided by zero.
            if (len > 0) p = {p.a / len, p.b / len, p.c / len, p.d / len};
            out[i * 2 + s] = p;
        }
    }
}

// A sphere is out once it lies wholly beyond one plane: with a radius of 2, a distance of -3
// rejects it and -1.5 keeps it. Near a corner it may be kept though it touches nothing, which
// costs a draw but loses no object.
bool sphereVisible(const Plane planes[6], Vec3 c, float r) {
    for (int i = 0; i < 6; ++i) {
        if (planes[i].a * c.x + planes[i].b * c.y + planes[i].c * c.z + planes[i].d < -r) return false;
    }
    return true;
}

// Whether a sphere swept `length` along `dir` reaches into the view volume. Out of it only when both
// ends lie beyond one plane: the sweep is then beyond it too.
bool sweptSphereVisible(const Plane planes[6], Vec3 c, float r, Vec3 dir, float length) {
    const Vec3 e = c + dir * length;
    for (int i = 0; i < 6; ++i) {
        const Plane& p = planes[i];
        const float a = p.a * c.x + p.b * c.y + p.c * c.z + p.d, b = p.a * e.x + p.b * e.y + p.c * e.z + p.d;
        // Ends that are beyond two different planes do not count as out, since the part between
        // them may still cross the view.
        if (a < -r && b < -r) return false;
    }
    return true;
}

// The determinant of the model's rotation and scale. It is negative when an odd number of axes is
// flipped, which turns the triangles' winding round.
float determinant3(const Mat4& m) {
    return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
           m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
           m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

// Authored colours are on the screen's gamma; light adds up in linear light.
float toLinear(float c) {
    // Uses the same 2.2 as the lit shader, so that colours converted here and there agree: 0.5
    // becomes about 0.218. Negative input is cut to 0 because a fractional power of it would be
    // NaN.
    return std::pow(std::max(c, 0.0f), 2.2f);
}
// The scale is applied after the conversion, so an intensity of 2 doubles the light itself and not
// the screen value.
Vec3 linear(Color c, float scale = 1) {
    return Vec3{toLinear(c.r), toLinear(c.g), toLinear(c.b)} * scale;
}

// The camera's own clear, before anything of it is drawn. A Skybox camera's sky is drawn after its
// opaque meshes, where nothing covers it; the clear gives its horizon's colour meanwhile.
void clearFor(const Camera& camera, const SceneLook& look) {
    // No scissor is set here, so a clear covers the whole target, including what earlier cameras
    // drew. Clearing depth also obeys the depth mask, which is why drawSky and drawBlended switch
    // it back on when they finish.
    switch (camera.clearFlags) {
        case CameraClearFlags::Skybox: {
            const Color h = look.horizonColor;
            glClearColor(h.r, h.g, h.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::SolidColor: {
            const Color b = camera.backgroundColor;
            glClearColor(b.r, b.g, b.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        // Keeps the colours of the cameras before it and forgets their depths, so this camera's
        // things land on top of that picture.
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
}

}  // namespace

// The names that init creates are tested first, because it may have returned before making them.
GlRenderer::~GlRenderer() {
    for (auto& [uid, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    // An entry whose texture gave no pixels holds the name 0, which glDeleteTextures ignores.
    for (auto& [uid, t] : textures_) glDeleteTextures(1, &t.id);
    if (!atlasTextures_.empty())
        glDeleteTextures(static_cast<GLsizei>(atlasTextures_.size()), atlasTextures_.data());
    if (white_) glDeleteTextures(1, &white_);
    if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
    if (uiVbo_) glDeleteBuffers(1, &uiVbo_);
    if (uiIbo_) glDeleteBuffers(1, &uiIbo_);
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    if (casterBuffer_) glDeleteBuffers(1, &casterBuffer_);
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    if (noShadow_) glDeleteTextures(1, &noShadow_);
}

bool GlRenderer::init(GlApi api, std::string* error) {
    api_ = api;
    // Stops at the first program that fails, with that program's message in error.
    if (!lit_.build(api, litProgram(), error) || !sky_.build(api, skyProgram(), error) ||
        !shadow_.build(api, shadowProgram(), error) || !ui_.build(api, kUiProgram, error))
        return false;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);

    glGenBuffers(1, &instanceBuffer_);
    glGenBuffers(1, &casterBuffer_);
    glGenVertexArrays(1, &skyVao_);
    // The colour attribute starts at r and takes four bytes from there, so the vertex's colour
    // bytes have to follow each other.
    const VertexArray2d ui = makeVertexArray2d({static_cast<GLsizei>(sizeof(UiVertex)), offsetof(UiVertex, x),
                                                offsetof(UiVertex, u), offsetof(UiVertex, r)});
    uiVao_ = ui.vao;
    uiVbo_ = ui.vbo;
    uiIbo_ = ui.ibo;

    const std::uint8_t white[4] = {255, 255, 255, 255};
    // Bound wherever a picture is missing: multiplying by white changes nothing, so the shaders
    // need no case of their own for it.
    white_ = makeRgbaTexture(1, 1, white, GL_NEAREST);

    // Far away everywhere: what the shadow sampler reads when the sun casts no shadows.
    const std::uint32_t far = 0xffffffffu;
    glGenTextures(1, &noShadow_);
    glBindTexture(GL_TEXTURE_2D, noShadow_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &far);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The lit shader reads its map through a sampler2DShadow, which needs a depth texture with
    // comparison switched on. With GL_LEQUAL the look-up gives 1, meaning lit, where the point's
    // depth is no greater than the stored one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    quad_ = Mesh::primitive("quad");
    // One check at the end covers the buffers and textures made above, as GL keeps an error flag
    // until it is read.
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        if (error) *error = "OpenGL error " + std::to_string(err) + " while setting up";
        return false;
    }
    return true;
}

// Gives the mesh's GPU copy, making or refreshing it as needed, or null when there is no mesh or
// it has no triangles; callers then skip the draw. Any upload leaves no vertex array bound and the
// array buffer on the mesh's vertices, so callers bind what they need after this call.
GlRenderer::GpuMesh* GlRenderer::gpuMesh(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->indices.empty()) return nullptr;
    GpuMesh& g = meshes_[mesh->uid];
    if (!g.vao) {
        // A weak reference: the cache does not keep the mesh alive, and sweep can tell when it is
        // gone.
        g.mesh = mesh;
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, u)));
        // The tangent and its sign follow each other: one attribute of four.
        static_assert(offsetof(MeshVertex, tangentSign) == offsetof(MeshVertex, tangent) + 3 * sizeof(float));
        glEnableVertexAttribArray(8);
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, tangent)));
        // The model's four columns and the tint advance once per instance instead of once per
        // vertex. Their pointers are not set here, because the place in the instance buffer
        // differs from draw to draw; bindInstances sets them.
        for (GLuint a = 3; a <= 7; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
    }
    if (g.version != mesh->version) {
        g.version = mesh->version;
        // The index buffer is reached through the vertex array, so the array must be bound before
        // GL_ELEMENT_ARRAY_BUFFER is filled. Without it the indices would go to whichever array
        // was bound, or raise an error.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(MeshVertex)),
                     mesh->vertices.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                     mesh->indices.data(), GL_STATIC_DRAW);
        g.indexCount = static_cast<int>(mesh->indices.size());
        glBindVertexArray(0);
    }
    return &g;
}

// Gives the GL name for a texture, or the white one when there is no texture, no pixels, or more
// than the GPU can hold. An upload binds the texture to the active unit, so the caller chooses the
// unit first and binds the result after.
unsigned GlRenderer::gpuTexture(const std::shared_ptr<Texture>& texture) {
    if (!texture) return white_;
    GpuTexture& g = textures_[texture->uid];
    // An entry with the name 0 is never taken as up to date, so a texture without pixels is asked
    // for them again at each use.
    if (g.id && g.version == texture->version) return g.id;
    // Beyond what this GPU holds: said once, drawn plain, and never decoded.
    const bool tooLarge = texture->width > maxTextureSize_ || texture->height > maxTextureSize_;
    // The version is stored below even when nothing is uploaded, which keeps the message from
    // coming back until the texture changes.
    if (tooLarge && g.version != texture->version) {
        Log::error("texture " + texture->path + " (" + std::to_string(texture->width) + "x" +
                   std::to_string(texture->height) + ") is larger than this GPU's " +
                   std::to_string(maxTextureSize_) + "x" + std::to_string(maxTextureSize_) + "; drawn white");
    }
    // An empty vector that outlives the call, so that px can refer to either case without copying
    // the pixels.
    static const std::vector<std::uint8_t> none;
    const std::vector<std::uint8_t>& px = tooLarge ? none : texture->pixels();
    // The old GL texture goes too; otherwise a picture that no longer exists would still be drawn.
    if (px.empty()) {
        g.texture = texture;
        g.version = texture->version;
        if (g.id) glDeleteTextures(1, &g.id);
        g.id = 0;
        return white_;
    }
    if (!g.id) glGenTextures(1, &g.id);
    g.texture = texture;
    g.version = texture->version;
    // Stored bottom row first, so that texture coordinate v = 0 is the picture's bottom edge.
    const std::size_t row = static_cast<std::size_t>(texture->width) * 4;
    std::vector<std::uint8_t> flipped(px.size());
    // Whole rows change places: in a picture of 4 rows, row 0 of the upload is row 3 of the
    // source.
    for (int y = 0; y < texture->height; ++y) {
        std::memcpy(&flipped[static_cast<std::size_t>(y) * row],
                    &px[static_cast<std::size_t>(texture->height - 1 - y) * row], row);
    }
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    const bool point = texture->filterMode == FilterMode::Point;
    // Only shrinking can use mipmaps, so the magnifying filter is plain linear. Point textures
    // take the full-size level at any distance.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = texture->wrapMode == TextureWrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return g.id;
}

// Frees the GPU copies whose mesh or texture no longer exists. erase hands back the entry after
// the removed one, so the iterator moves on by itself only when nothing was erased.
void GlRenderer::sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.mesh.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.texture.expired()) {
            if (it->second.id) glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// The brightest directional light, as the shaders take it.
struct GlRenderer::Sun {
    // Null when the scene has no directional light; the colour then stays black, so the shaders
    // add nothing for the sun.
    const Light* light = nullptr;
    Vec3 direction{0, -1, 0};  // the way its light goes
    Vec3 color;                // linear light, times its intensity
    int taps = 0;              // shadows: 0 none, 1 hard, 2 soft

    static Sun of(const Engine& engine, bool noShadows) {
        Sun s;
        for (const Light* l : Roster<Light>::of(engine)) {
            // The comparison is strict: of two equally bright lights the first in the roster stays
            // the sun.
            if (l->lightType == LightType::Directional && (!s.light || l->intensity > s.light->intensity))
                s.light = l;
        }
        if (!s.light) return s;
        s.direction = s.light->object().forward();
        s.color = linear(s.light->color, s.light->intensity);
        // A strength of 0 would give a shadow nobody sees, so it counts as no shadows and spares
        // the map.
        if (!noShadows && s.light->shadows != LightShadows::None && s.light->shadowStrength > 0)
            s.taps = s.light->shadows == LightShadows::Soft ? 2 : 1;
        return s;
    }
};

// Statistics start from zero here and add up over the cameras and the UI. The sun is chosen once,
// so every camera of the frame is lit by the same one.
void GlRenderer::drawFrame(const Engine& engine, int width, int height) {
    stats_ = {};
    lastVao_ = 0;
    lastClockwise_ = false;
    // Looking for dead entries walks both caches, so it is done once in 600 frames; at 60 frames a
    // second that is every 10 seconds.
    if (++frames_ % 600 == 0) sweep();
    glViewport(0, 0, width, height);
    // Clears obey these masks, so they have to be open before the first camera clears.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const std::vector<Camera*> cameras = Camera::allCameras(engine);
    // Clearing is otherwise a camera's task; without one the last picture would stay under the UI.
    if (cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    const Sun sun = Sun::of(engine, shadowsFailed_);
    for (Camera* c : cameras) drawCamera(engine, *c, sun);
    drawUi(engine, width, height);
}

// One thing to draw in one camera's view. A null material stands for plain white, lit. The
// material is held by a bare pointer and must live until the camera is drawn, while the mesh and
// the sprite's texture are shared for that time.
struct GlRenderer::Draw {
    const Material* material;
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Texture> spriteTexture;  // sprites: their picture; unlit, two-sided
    // Offset in the first two numbers, size in the last two: the shader computes offset + uv *
    // size. Just sprites use it; drawing with a material sends the full picture.
    float uvRect[4] = {0, 0, 1, 1};
    bool mirrored = false;
    // Depth along the camera's forward direction, not the straight distance to the eye. Opaque
    // draws leave it at 0, as they are not sorted by it.
    float distance = 0;
    std::uint64_t order = 0;
    Mat4 model;
    Color tint = Color::white();
};

// Refers to the owner's shared pointer instead of copying it, so entering a mesh into several
// cascades touches no reference count.
struct GlRenderer::Caster {
    const std::shared_ptr<Mesh>*
        mesh;  // the renderer's or its mesh's level, which outlive the frame's drawing
    bool mirrored;
    Mat4 model;
};

// What one camera sees and draws: opaque draws grouped by material, mesh and winding for instancing,
// then blended ones back to front. The instances of both lists follow each other in that order. With
// the sun's shadows, what casts into each cascade, grouped by mesh and winding.
struct GlRenderer::CameraDraws {
    // Both are references, so the camera and the settings have to outlive this object.
    const Camera& camera;
    const SceneLook& look;
    Mat4 viewProj;
    Plane planes[6];
    Vec3 eye, forward;
    std::vector<Draw> opaque, blended;
    std::uint64_t order = 0;
    int culled = 0;
    int shadowCulled = 0;  // cascade entries left out: their shadows fall outside the view
    // The look bound last, so a run of one material binds it once.
    const Material* boundMaterial = nullptr;
    // A flag apart from the pointer, because null is a look of its own (no material) and could not
    // also mean that nothing is bound.
    bool materialBound = false;

    // Set by planShadows, and taken back by drawShadows when nothing casts or the map cannot be
    // had. setShadows runs after both and goes by what is left.
    bool shadows = false;
    Vec3 sunDirection;
    Plane receivers[6];  // the view volume as far as shadows reach: nothing beyond it is shadowed
    int shadowResolution = 0;
    ShadowFit fit;
    std::array<std::vector<Caster>, ShadowFit::kMaxCascades> casters;
    std::array<float, ShadowFit::kMaxCascades> casterNear{};  // the sun-side end of what casts
    std::array<Mat4, ShadowFit::kMaxCascades> shadowMatrix;   // world to each cascade's [0, 1] cube
    std::array<float, ShadowFit::kMaxCascades * 4> shadowBias{};

    CameraDraws(const Camera& cam, const SceneLook& settings)
        : camera(cam),
          look(settings),
          viewProj(cam.viewProjection()),
          eye(cam.object().position()),
          forward(cam.object().forward()) {
        frustum(viewProj, planes);
    }

    void planShadows(const Sun& sun, int maxTextureSize) {
        // Written as a negated comparison so that a NaN distance turns shadows off as well.
        if (!sun.taps || !(look.shadowDistance > 0)) return;
        const int count = std::clamp(look.shadowCascades, 1, ShadowFit::kMaxCascades);
        // The cascades lie side by side in one texture, so their number divides the width the GPU
        // allows: a limit of 4096 with two cascades leaves at most 2048 for each.
        shadowResolution = std::clamp(look.shadowResolution, 256, std::max(256, maxTextureSize / count));
        fit = fitShadowCascades(ShadowView::of(camera), sun.direction, look.shadowDistance, count,
                                shadowResolution);
        sunDirection = sun.direction;
        // Shadows fade out by the distance to the eye; nothing farther along the view than that has any.
        std::copy(planes, planes + 6, receivers);
        // Replaces the far plane. The value is shadowDistance minus the depth along the view: at a
        // distance of 50, a point 60 ahead gives -10 and is out.
        receivers[5] = {-forward.x, -forward.y, -forward.z, dot(forward, eye) + look.shadowDistance};
        for (int k = 0; k < fit.count; ++k) {
            const ShadowCascade& c = fit.cascades[static_cast<std::size_t>(k)];
            // Starts at the sunward side of the cascade's sphere, z growing away from the sun;
            // addCaster then moves it toward the sun for casters that stand farther up.
            casterNear[static_cast<std::size_t>(k)] = c.center.z - c.radius;
        }
        shadows = true;
    }

    // Into every cascade whose square it overlaps and whose receivers it may lie between and the sun,
    // unless its shadow, as far down the sunlight as the cascade reaches, stays out of the view: then
    // nothing seen can fall in it. It still sets where the cascade's depths begin, so what is drawn
    // keeps the very depths it had.
    void addCaster(const std::shared_ptr<Mesh>* mesh, const std::shared_ptr<Mesh>* coarsest,
                   const Mat4& model, bool mirrored, Vec3 centre, float r) {
        // Needs the fit that planShadows made, so it is called only once shadows is set. From here
        // on, x and y lie across the sunlight and z runs along it.
        const Vec3 p = fit.lightView.transformPoint(centre);
        for (int k = 0; k < fit.count; ++k) {
            const auto i = static_cast<std::size_t>(k);
            const ShadowCascade& c = fit.cascades[i];
            const float reach = c.radius + r;
            // Rejects what lies beside the cascade's square or wholly behind its far end. There is
            // no test on the sun's side: a tower far above the cascade still throws its shadow
            // into it.
            if (std::fabs(p.x - c.center.x) > reach || std::fabs(p.y - c.center.y) > reach ||
                p.z - r > c.center.z + c.radius)
                continue;
            casterNear[i] = std::min(casterNear[i], p.z - r);
            // Soft shadows read texels around the one under a point, pushed off along its normal.
            const float margin = r + 8 * c.texel;
            // The sweep runs from the object's centre to the cascade's far end, plus the radius:
            // with the end at z 15, the centre at 3 and a radius of 1, it is 13 long.
            const float length = std::max(c.center.z + c.radius - p.z + r, 0.0f);
            if (!sweptSphereVisible(receivers, centre, margin, sunDirection, length)) {
                ++shadowCulled;
                continue;
            }
            // Past the first cascade a texel is wider than a far level's facets: one run per mesh there.
            casters[i].push_back({k == 0 ? mesh : coarsest, mirrored, model});
        }
    }

    // Expects planShadows to have run, since casters are gathered in the same pass as the visible
    // meshes.
    void addMeshes(const Engine& engine) {
        for (MeshRenderer* r : Roster<MeshRenderer>::of(engine)) {
            const Object& o = r->object();
            if (!camera.cullingMask.contains(o.layer()) || !r->mesh) continue;
            const Mesh& mesh = *r->mesh.get();
            const Vec3 scale = o.lossyScale();
            Draw d;
            d.model = Mat4::trs(o.position(), o.rotation(), scale);
            // The largest axis decides, so the sphere still holds the mesh under uneven scale:
            // scale (1, 3, 2) turns a radius of 0.5 into 1.5. Mirrored axes are negative, hence
            // the absolute values.
            const float maxScale = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
            const Vec3 centre = d.model.transformPoint(mesh.boundsCenter);
            const float radius = mesh.boundsRadius * maxScale;
            d.material = r->material.get();
            // A mirrored mesh has its front faces wound the other way; drawing it unmarked would
            // cull the wrong side.
            d.mirrored = determinant3(d.model) < 0;
            const bool blend = d.material && d.material->isBlended();
            // The level by this camera's distance, for its view and the nearest shadow cascade alike.
            const std::shared_ptr<Mesh>& level =
                mesh.levels.empty() ? r->mesh.ptr
                                    : mesh.levelFor(r->mesh.ptr, camera.levelDistance(centre, maxScale));
            // Comes before the visibility test, because an object outside the view can throw its
            // shadow into it. Blended meshes cast none.
            if (shadows && !blend)
                addCaster(&level, mesh.levels.empty() ? &level : &mesh.levels.back().mesh, d.model,
                          d.mirrored, centre, radius);
            if (!sphereVisible(planes, centre, radius)) {
                ++culled;
                continue;
            }
            d.mesh = level;
            d.order = order++;
            if (blend) {
                // Measured at the object's position, not at the centre of its bounds, so a large
                // see-through mesh is ordered by its origin.
                d.distance = dot(o.position() - eye, forward);
                blended.push_back(std::move(d));
            } else {
                opaque.push_back(std::move(d));
            }
        }
    }

    // Sprites are drawn on the shared quad, unlit, among the blended draws.
    void addSprites(const Engine& engine, const std::shared_ptr<Mesh>& quad) {
        for (SpriteRenderer* s : Roster<SpriteRenderer>::of(engine)) {
            const Object& o = s->object();
            const Sprite* sprite = s->sprite.get();
            // A width of 0 or less has no area to draw, and skipping a sprite without a texture
            // keeps the divisions below from reading one.
            if (!camera.cullingMask.contains(o.layer()) || !sprite || !sprite->texture || sprite->width <= 0)
                continue;
            // Falls back to 100 pixels a unit when the sprite gives none, which also avoids
            // dividing by zero.
            const float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100;
            Vec3 scale = o.lossyScale();
            // The quad is stretched to the sprite's size: 64 pixels at 100 per unit are 0.64 units
            // wide. Flipping turns the scale negative, which would reverse the winding, but
            // sprites are drawn without face culling.
            scale = {scale.x * sprite->width / ppu * (s->flipX ? -1.0f : 1.0f),
                     scale.y * sprite->height / ppu * (s->flipY ? -1.0f : 1.0f), scale.z};
            Draw d;
            d.model = Mat4::trs(o.position(), o.rotation(), scale);
            // Half the diagonal of a unit square is about 0.707, so 0.75 of the longer side covers
            // the quad however it is turned.
            if (!sphereVisible(planes, o.position(),
                               0.75f * std::max(std::fabs(scale.x), std::fabs(scale.y)))) {
                ++culled;
                continue;
            }
            d.material = nullptr;
            d.mesh = quad;
            d.spriteTexture = sprite->texture;
            const float tw = static_cast<float>(sprite->texture->width),
                        th = static_cast<float>(sprite->texture->height);
            // The sprite's rectangle counts rows from the top, while textures are stored bottom
            // row first. With y 0 and height 64 in a texture 256 high, v starts at 1 - 64/256 =
            // 0.75 and spans 0.25, the top quarter.
            d.uvRect[0] = sprite->x / tw;
            d.uvRect[1] = 1 - (sprite->y + sprite->height) / th;
            d.uvRect[2] = sprite->width / tw;
            d.uvRect[3] = sprite->height / th;
            d.tint = s->color;
            // Each step of sortingOrder counts as 0.0001 units nearer, so it settles sprites at
            // the same depth; order 10 moves a sprite by just 0.001, and a larger gap in depth
            // still wins.
            d.distance = dot(o.position() - eye, forward) - static_cast<float>(s->sortingOrder) * 1e-4f;
            d.order = order++;
            blended.push_back(std::move(d));
        }
    }

    void sort() {
        // Sorted by address: which material comes first means nothing, but equal ones end up side
        // by side, and that is what drawOpaque needs to find its runs.
        std::sort(opaque.begin(), opaque.end(), [](const Draw& a, const Draw& b) {
            if (a.material != b.material) return a.material < b.material;
            if (a.mesh != b.mesh) return a.mesh < b.mesh;
            return a.mirrored < b.mirrored;
        });
        // Stable, so things at equal depth keep the order in which they were gathered, meshes
        // before sprites, and do not flicker from frame to frame.
        std::stable_sort(blended.begin(), blended.end(),
                         [](const Draw& a, const Draw& b) { return a.distance > b.distance; });
        for (std::vector<Caster>& list : casters) {
            std::sort(list.begin(), list.end(), [](const Caster& a, const Caster& b) {
                // Compares the meshes themselves and not the addresses of the pointers to them, as
                // two renderers sharing a mesh each have a pointer of their own.
                if (a.mesh->get() != b.mesh->get()) return a.mesh->get() < b.mesh->get();
                return a.mirrored < b.mirrored;
            });
        }
    }
};

// The order of the steps matters: shadows are planned before meshes are gathered, lists are sorted
// before anything is uploaded, and the shadow map is drawn before the camera clears and the lit
// program reads it. The sky follows the opaque meshes and comes before the blended ones, which
// have to blend over it.
void GlRenderer::drawCamera(const Engine& engine, const Camera& camera, const Sun& sun) {
    ++stats_.cameras;
    CameraDraws draws(camera, RenderSettings::of(engine));
    if (!shadowsFailed_) draws.planShadows(sun, maxTextureSize_);
    draws.addMeshes(engine);
    draws.addSprites(engine, quad_);
    stats_.culled += draws.culled;
    stats_.shadowCulled += draws.shadowCulled;
    draws.sort();
    drawShadows(draws);
    clearFor(camera, draws.look);
    const bool anything = uploadInstances(draws);
    if (anything) {
        useLitProgram(engine, draws, sun);
        drawOpaque(draws);
    }
    // Drawn even when the camera sees no object, as an empty view still has its sky.
    drawSky(draws, sun);
    if (anything) drawBlended(draws);
    glBindVertexArray(0);
    // The last draw may have been a mirrored one; whatever draws next expects counter-clockwise
    // fronts.
    glFrontFace(GL_CCW);
    lastVao_ = 0;
    lastClockwise_ = false;
}

// Puts the instances of the opaque list, then those of the blended list, into one buffer; a
// blended draw is therefore found at opaque.size() plus its index. False means there is nothing to
// draw, and the lit program is not even set up.
bool GlRenderer::uploadInstances(const CameraDraws& draws) {
    instances_.clear();
    instances_.reserve(draws.opaque.size() + draws.blended.size());
    for (const std::vector<Draw>* list : {&draws.opaque, &draws.blended}) {
        for (const Draw& d : *list) {
            Instance in;
            // The sixteen floats are copied as they are; the vertex shader takes them in fours as
            // the matrix's columns.
            std::memcpy(in.model, d.model.m, sizeof in.model);
            in.tint[0] = d.tint.r, in.tint[1] = d.tint.g, in.tint[2] = d.tint.b, in.tint[3] = d.tint.a;
            instances_.push_back(in);
        }
    }
    if (instances_.empty()) return false;
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                 instances_.data(), GL_STREAM_DRAW);
    return true;
}

// Depths from the sun, cascade by cascade into its tile of the map; runs of one mesh and winding go
// out as one instanced draw each. Nothing to cast leaves the view unshadowed.
void GlRenderer::drawShadows(CameraDraws& draws) {
    if (!draws.shadows) return;
    // The casters of all cascades share one buffer, in cascade order, so it is filled once and the
    // loop below works with offsets into it.
    casterInstances_.clear();
    for (const std::vector<Caster>& list : draws.casters) {
        for (const Caster& c : list) {
            Instance in;
            std::memcpy(in.model, c.model.m, sizeof in.model);
            // The shadow program does not read the tint; it is filled so that the instance holds
            // no undefined values.
            in.tint[0] = in.tint[1] = in.tint[2] = in.tint[3] = 1;
            casterInstances_.push_back(in);
        }
    }
    // Checked before the map is made, so a scene without casters needs no shadow texture.
    if (casterInstances_.empty()) {
        draws.shadows = false;
        return;
    }
    if (!shadowMap_.ensure(draws.shadowResolution, draws.fit.count)) {
        Log::warning("drawing without the sun's shadows: this context cannot draw into a depth texture");
        // Remembered for good: Sun::of and drawCamera look at it, so later frames neither try
        // again nor repeat the warning.
        shadowsFailed_ = true;
        draws.shadows = false;
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, casterBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(casterInstances_.size() * sizeof(Instance)),
                 casterInstances_.data(), GL_STREAM_DRAW);

    // The map must not stay bound for reading while it is drawn into; some drivers refuse that.
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, noShadow_);
    shadowMap_.begin();
    shadow_.use();
    ++stats_.stateChanges;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    // Surfaces steep to the sun get their depths pushed back the most.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    // Where this cascade's instances begin in the shared buffer: after a first list of 5 casters,
    // the second cascade starts at 5.
    std::size_t base = 0;
    // World [-1, 1] cube to texture [0, 1].
    const Mat4 toUnit = Mat4::translation({0.5f, 0.5f, 0.5f}) * Mat4::scaling({0.5f, 0.5f, 0.5f});
    for (int k = 0; k < draws.fit.count; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const ShadowCascade& c = draws.fit.cascades[i];
        // The near end is moved half a unit toward the sun, so the nearest caster is not cut off
        // by the projection.
        const float zFar = c.center.z + c.radius, zNear = draws.casterNear[i] - 0.5f;
        const Mat4 vp = c.projection(zNear, zFar) * draws.fit.lightView;
        draws.shadowMatrix[i] = toUnit * vp;
        // Both biases are one texel of the cascade, first as a length in the world, then as a
        // share of the depth range: a texel of 0.02 over a range of 40 is 0.0005. setShadows
        // multiplies them by the light's own settings.
        draws.shadowBias[i * 4 + 0] = c.texel;
        draws.shadowBias[i * 4 + 1] = c.texel / (zFar - zNear);
        shadowMap_.beginCascade(k);
        glUniformMatrix4fv(shadow_.loc(kShadowViewProj), 1, GL_FALSE, vp.m);
        const std::vector<Caster>& list = draws.casters[i];
        for (std::size_t a = 0; a < list.size();) {
            std::size_t b = a + 1;
            while (b < list.size() && list[b].mesh->get() == list[a].mesh->get() &&
                   list[b].mirrored == list[a].mirrored)
                ++b;
            // May upload the mesh, which unbinds the vertex array and changes the array buffer;
            // the binds below therefore have to follow it.
            if (GpuMesh* g = gpuMesh(*list[a].mesh)) {
                glBindVertexArray(g->vao);
                countVao(g->vao);
                bindInstances(casterBuffer_, base + a);
                countWinding(list[a].mirrored);
                glFrontFace(list[a].mirrored ? GL_CW : GL_CCW);
                glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr,
                                        static_cast<GLsizei>(b - a));
                ++stats_.shadowDrawCalls;
                stats_.shadowCasters += static_cast<int>(b - a);
                stats_.shadowTriangles +=
                    static_cast<long long>(g->indexCount / 3) * static_cast<long long>(b - a);
            }
            a = b;
        }
        // Moves on by the whole list, including casters whose mesh had nothing to draw, because
        // their instances were uploaded too.
        base += list.size();
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    // No vertex array is bound any more, so the counting starts afresh with the next one.
    lastVao_ = 0;
    lastClockwise_ = false;
    shadowMap_.end();
}

// Sets what stays the same for one camera; bindLook sets the rest for each look. These values stay
// with the program, so they still hold when drawBlended returns to it after the sky.
void GlRenderer::useLitProgram(const Engine& engine, const CameraDraws& draws, const Sun& sun) {
    const SceneLook& look = draws.look;
    lit_.use();
    ++stats_.stateChanges;
    glUniformMatrix4fv(lit_.loc(kViewProj), 1, GL_FALSE, draws.viewProj.m);
    // The samplers are given texture units, not textures: 0 to 3 are filled by bindLook and 4 by
    // setShadows, and the numbers must agree with theirs.
    glUniform1i(lit_.loc(kMainTex), 0);
    glUniform1i(lit_.loc(kEmissionMap), 1);
    glUniform1i(lit_.loc(kDetail), 2);
    glUniform1i(lit_.loc(kBumpMap), 3);
    glUniform1i(lit_.loc(kShadowMap), 4);
    const Vec3 sky = linear(look.ambientLight), ground = linear(look.ambientGroundLight);
    glUniform3f(lit_.loc(kAmbientSky), sky.x, sky.y, sky.z);
    glUniform3f(lit_.loc(kAmbientGround), ground.x, ground.y, ground.z);
    glUniform3f(lit_.loc(kEye), draws.eye.x, draws.eye.y, draws.eye.z);
    const Color fog = look.fogColor;
    // Fog that is off is sent as density 0, which makes the shader's fog factor 0 without a switch
    // of its own.
    glUniform4f(lit_.loc(kFog), fog.r, fog.g, fog.b, look.fog ? std::max(look.fogDensity, 0.0f) : 0.0f);
    glUniform1f(lit_.loc(kExposure), std::max(look.exposure, 0.0f));
    setLights(engine, sun);
    setShadows(draws, sun);
}

// The sun and the first four point lights.
void GlRenderer::setLights(const Engine& engine, const Sun& sun) {
    // These uniforms go to the program in use, so the lit program has to be current.
    glUniform3f(lit_.loc(kLightDir), sun.direction.x, sun.direction.y, sun.direction.z);
    glUniform3f(lit_.loc(kLightColor), sun.color.x, sun.color.y, sun.color.z);
    std::vector<const Light*> points;
    for (const Light* l : Roster<Light>::of(engine)) {
        // The first four in the roster's order, not the nearest or brightest; four is the size of
        // the shader's arrays.
        if (l->lightType == LightType::Point && points.size() < 4) points.push_back(l);
    }
    float pointPos[16] = {}, pointColor[12] = {};
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vec3 p = points[i]->object().position();
        pointPos[i * 4 + 0] = p.x, pointPos[i * 4 + 1] = p.y, pointPos[i * 4 + 2] = p.z;
        // The shader divides by the range, so it is kept above zero. The light falls with the
        // square of what is left of the range: at 5 m of a range of 10 it is (1 - 0.5)^2 = 0.25.
        pointPos[i * 4 + 3] = std::max(points[i]->range, 1e-3f);
        const Vec3 c = linear(points[i]->color, points[i]->intensity);
        pointColor[i * 3 + 0] = c.x, pointColor[i * 3 + 1] = c.y, pointColor[i * 3 + 2] = c.z;
    }
    glUniform1i(lit_.loc(kPointCount), static_cast<GLint>(points.size()));
    glUniform4fv(lit_.loc(kPointPos), 4, pointPos);
    glUniform3fv(lit_.loc(kPointColor), 4, pointColor);
}

void GlRenderer::setShadows(const CameraDraws& draws, const Sun& sun) {
    glActiveTexture(GL_TEXTURE4);
    if (!draws.shadows) {
        // The shader's shadow sampler still needs a depth texture with comparison behind it, even
        // though 0 taps means it is not read.
        glBindTexture(GL_TEXTURE_2D, noShadow_);
        glUniform1i(lit_.loc(kShadowTaps), 0);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, shadowMap_.texture());
    // The sun's light cannot be null from here on: shadows are planned only when taps is above 0,
    // and that takes a light.
    glUniform1i(lit_.loc(kShadowTaps), sun.taps);
    float matrices[16 * ShadowFit::kMaxCascades] = {};
    float bias[4 * ShadowFit::kMaxCascades] = {};
    for (int k = 0; k < draws.fit.count; ++k) {
        const auto i = static_cast<std::size_t>(k);
        std::memcpy(&matrices[i * 16], draws.shadowMatrix[i].m, sizeof(float) * 16);
        // The light's biases are in texels of each cascade.
        bias[i * 4 + 0] = draws.shadowBias[i * 4 + 0] * sun.light->shadowNormalBias;
        bias[i * 4 + 1] = draws.shadowBias[i * 4 + 1] * sun.light->shadowBias;
    }
    glUniformMatrix4fv(lit_.loc(kShadowMatrix), ShadowFit::kMaxCascades, GL_FALSE, matrices);
    glUniform4fv(lit_.loc(kShadowBias), ShadowFit::kMaxCascades, bias);
    // Shadows fade over the last 15 percent of their distance: at 40 m the fade starts at 34 and
    // is 6 long. planShadows has ruled out a distance of 0, so 1 / fade is finite.
    const float distance = draws.look.shadowDistance, fade = distance * 0.15f;
    glUniform4f(lit_.loc(kShadowParams), std::clamp(sun.light->shadowStrength, 0.0f, 1.0f), distance - fade,
                1 / fade, static_cast<float>(draws.fit.count));
    // Across, a texel is a share of the whole row of cascades: two of 2048 give 1/4096 in x and
    // 1/2048 in y.
    glUniform2f(lit_.loc(kShadowTexel), 1.0f / static_cast<float>(shadowMap_.width()),
                1.0f / static_cast<float>(shadowMap_.resolution()));
}

// Runs of equal material, mesh and winding go out as one instanced draw each.
void GlRenderer::drawOpaque(CameraDraws& draws) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    const std::vector<Draw>& opaque = draws.opaque;
    for (std::size_t i = 0; i < opaque.size();) {
        // Sorting has put equal draws next to each other, and their instances lie in the buffer in
        // the same order, so a run is just a start and a count: five equal crates from index 2 are
        // one draw of instances 2 to 6.
        std::size_t j = i + 1;
        while (j < opaque.size() && opaque[j].material == opaque[i].material &&
               opaque[j].mesh == opaque[i].mesh && opaque[j].mirrored == opaque[i].mirrored) {
            ++j;
        }
        drawRun(draws, opaque[i], i, j - i);
        i = j;
    }
}

// One triangle at the far plane, drawn only where no opaque mesh is in front of it.
void GlRenderer::drawSky(const CameraDraws& draws, const Sun& sun) {
    if (draws.camera.clearFlags != CameraClearFlags::Skybox) return;
    const SceneLook& look = draws.look;
    sky_.use();
    ++stats_.stateChanges;
    // The vertex shader uses this to turn screen corners back into directions in the world.
    const Mat4 inverse = draws.viewProj.inverse();
    glUniformMatrix4fv(sky_.loc(kSkyInvViewProj), 1, GL_FALSE, inverse.m);
    glUniform3f(sky_.loc(kSkyTop), look.skyColor.r, look.skyColor.g, look.skyColor.b);
    glUniform3f(sky_.loc(kSkyHorizon), look.horizonColor.r, look.horizonColor.g, look.horizonColor.b);
    glUniform3f(sky_.loc(kSkyGround), look.groundColor.r, look.groundColor.g, look.groundColor.b);
    const Vec3 toSun = -sun.direction;
    glUniform3f(sky_.loc(kSkySunDir), toSun.x, toSun.y, toSun.z);
    const float strength = sun.light ? std::clamp(sun.light->intensity, 0.0f, 1.5f) : 0.0f;
    const Color sc = sun.light ? sun.light->color : Color::black();
    glUniform3f(sky_.loc(kSkySunColor), sc.r * strength, sc.g * strength, sc.b * strength);
    // sunSize is the disc's width in degrees, so half of it is the radius: a size of 2 gives 1
    // degree, whose cosine is about 0.99985.
    const float radius = std::clamp(look.sunSize, 0.0f, 30.0f) * 0.5f * kDeg2Rad;
    const float edge = std::cos(radius);
    // Without a sun, a disc no direction reaches.
    glUniform2f(sky_.loc(kSkySun), sun.light && radius > 0 ? edge : 2.0f, (1 - edge) * 0.3f + 1e-5f);
    const Color fog = look.fogColor;
    // The thicker the fog, the higher it climbs the sky: density 0.01 covers up to a direction
    // height of 0.2, held between 0.04 and 0.5.
    const float band = look.fog ? std::clamp(look.fogDensity * 20, 0.04f, 0.5f) : 0.0f;
    glUniform4f(sky_.loc(kSkyFog), fog.r, fog.g, fog.b, band);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The sky is tested against depth but writes none.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // A core profile does not draw without a vertex array, so an empty one is bound though the
    // shader reads no attributes.
    glBindVertexArray(skyVao_);
    countVao(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    ++stats_.triangles;
    // Back on at once, since the next camera's depth clear would otherwise do nothing.
    glDepthMask(GL_TRUE);
}

// One draw each, back to front, without writing depth; sprites show both faces. Effects come
// premultiplied (they cover by their alpha and add their colour), the others blend by their alpha.
void GlRenderer::drawBlended(CameraDraws& draws) {
    if (draws.blended.empty()) return;
    // The sky may have switched to its own program. Marking no material as bound makes the first
    // draw set its look again.
    lit_.use();
    ++stats_.stateChanges;
    draws.materialBound = false;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    // A value that matches neither 0 nor 1, so the first draw sets its blending whatever state was
    // left behind.
    int adding = -1, culling = -1;
    for (std::size_t i = 0; i < draws.blended.size(); ++i) {
        const Draw& d = draws.blended[i];
        const int effect = d.material && d.material->isEffect() ? 1 : 0;
        // This keeps the count of state changes; the culling itself is set below for each draw.
        if (const int cull = d.spriteTexture ? 0 : 1; cull != culling) {
            culling = cull;
            ++stats_.stateChanges;
        }
        if (effect != adding) {
            adding = effect;
            ++stats_.stateChanges;
            if (effect)
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            else
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        if (d.spriteTexture)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        // The blended instances follow the opaque ones in the buffer, hence the offset. They go
        // out one at a time because their order from back to front must not be broken up into
        // runs.
        drawRun(draws, d, draws.opaque.size() + i, 1);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Sets the textures and uniforms of one look in the lit program, which must be in use. A material
// that is already bound is skipped; sprites are set each time, as their picture and rectangle may
// differ.
void GlRenderer::bindLook(CameraDraws& draws, const Draw& d) {
    if (d.spriteTexture) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, gpuTexture(d.spriteTexture));
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, white_);
        glUniform4f(lit_.loc(kColor), 1, 1, 1, 1);
        glUniform3f(lit_.loc(kEmission), 0, 0, 0);
        glUniform1i(lit_.loc(kUseDetail), 0);
        glUniform1i(lit_.loc(kUseBump), 0);
        glUniform1i(lit_.loc(kShading), kShadeUnlit);
        glUniform1f(lit_.loc(kGloss), 0);
        glUniform4fv(lit_.loc(kUvRect), 1, d.uvRect);
        // The sprite has overwritten the uniforms of the last material, so even the same material
        // must be set again after it.
        draws.materialBound = false;
        ++stats_.stateChanges;
        return;
    }
    if (draws.materialBound && draws.boundMaterial == d.material) return;
    ++stats_.stateChanges;
    draws.materialBound = true;
    draws.boundMaterial = d.material;
    const Material* m = d.material;
    const Color c = m ? m->color() : Color::white();
    const Color e = m ? m->color("_EmissionColor") : Color::black();
    // Without a material the mesh is lit in white; an effect is recognised before an unlit
    // material, so one that is both draws as an effect.
    const int shading = !m              ? kShadeLit
                        : m->isEffect() ? kShadeEffect
                        : m->isUnlit()  ? kShadeUnlit
                                        : kShadeLit;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m ? gpuTexture(m->texture("_MainTex")) : white_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m ? gpuTexture(m->texture("_EmissionMap")) : white_);
    // Takes both the keyword and a texture; with either missing, the shader's detail step is
    // switched off and the white texture fills the unit.
    const bool detail = m && m->isKeywordEnabled("_DETAIL_MULX2") && m->hasTexture("_DetailAlbedoMap");
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, detail ? gpuTexture(m->texture("_DetailAlbedoMap")) : white_);
    // Bump maps matter to lit surfaces alone, so other materials do not cause theirs to be
    // uploaded.
    const bool bump = m && shading == kShadeLit && m->hasTexture("_BumpMap");
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, bump ? gpuTexture(m->texture("_BumpMap")) : white_);
    glUniform4f(lit_.loc(kColor), c.r, c.g, c.b, c.a);
    glUniform3f(lit_.loc(kEmission), e.r, e.g, e.b);
    glUniform1i(lit_.loc(kUseDetail), detail ? 1 : 0);
    glUniform1i(lit_.loc(kUseBump), bump ? 1 : 0);
    glUniform1i(lit_.loc(kShading), shading);
    // One uniform serves two meanings: the sharpness of the highlight on lit surfaces, and the
    // hardness of an effect's outline.
    const char* gloss = shading == kShadeEffect ? "_Hardness" : "_Glossiness";
    glUniform1f(lit_.loc(kGloss), m ? std::clamp(m->getFloat(gloss), 0.0f, 1.0f) : 0.0f);
    const float full[4] = {0, 0, 1, 1};
    // Resets what a sprite may have left there, or the mesh would show just that part of its
    // texture.
    glUniform4fv(lit_.loc(kUvRect), 1, full);
}

// The instance attributes read from `buffer`, starting at instance `first`.
void GlRenderer::bindInstances(unsigned buffer, std::size_t first) {
    // The vertex array of the mesh must be bound already, since these pointers are recorded in it,
    // each together with the buffer bound at that moment. The start is moved by offset because
    // OpenGL 3.3 and ES 3.0 have no instanced draw that takes a first instance.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const std::size_t base = first * sizeof(Instance);
    for (GLuint a = 0; a < 4; ++a) {
        glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + a * 4 * sizeof(float)));
    }
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, tint)));
}

// `count` instances of `d`'s mesh, from instance `first` of the uploaded buffer.
void GlRenderer::drawRun(CameraDraws& draws, const Draw& d, std::size_t first, std::size_t count) {
    // Fetched first, as an upload would undo the bindings made below; a mesh without triangles
    // ends the run before any state is touched.
    GpuMesh* g = gpuMesh(d.mesh);
    if (!g) return;
    bindLook(draws, d);
    glBindVertexArray(g->vao);
    countVao(g->vao);
    bindInstances(instanceBuffer_, first);
    countWinding(d.mirrored);
    glFrontFace(d.mirrored ? GL_CW : GL_CCW);
    // The index offset is null because each mesh has an index buffer of its own and is drawn
    // whole.
    glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(count));
    ++stats_.drawCalls;
    stats_.instances += static_cast<int>(count);
    stats_.triangles += static_cast<long long>(g->indexCount / 3) * static_cast<long long>(count);
}

// Keeps statistics and binds nothing: a change is counted when the vertex array differs from the
// last one seen.
void GlRenderer::countVao(unsigned vao) {
    if (vao != lastVao_) ++stats_.stateChanges;
    lastVao_ = vao;
}

// Counts changes of winding in the same way; the caller still sets glFrontFace itself.
void GlRenderer::countWinding(bool clockwise) {
    if (clockwise != lastClockwise_) ++stats_.stateChanges;
    lastClockwise_ = clockwise;
}

// Builds the list of quads, brings the atlas textures up to date, then draws the commands in list
// order, so later ones cover earlier ones. The list has to be built first, since the atlas pages
// are read after it.
void GlRenderer::drawUi(const Engine& engine, int width, int height) {
    buildUiDrawList(engine, atlas_, uiList_);
    stats_.uiQuads = uiList_.quads;
    if (uiList_.commands.empty()) return;
    const auto& pages = atlas_.pages();
    // Textures are added for new pages and kept from frame to frame, so page i always belongs to
    // texture i. They start without contents; the changed rows are copied in below.
    while (atlasTextures_.size() < pages.size()) {
        const GLuint id = makeRgbaTexture(UiAtlas::kPageSize, UiAtlas::kPageSize, nullptr, GL_LINEAR);
        atlasTextures_.push_back(id);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const UiAtlas::Page& p = pages[i];
        if (p.dirtyBottom <= p.dirtyTop) continue;
        glBindTexture(GL_TEXTURE_2D, atlasTextures_[i]);
        // Copies full-width rows from dirtyTop up to, but not including, dirtyBottom: 10 and 14
        // send four rows. The source pointer skips dirtyTop rows of four bytes a pixel.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, p.dirtyTop, UiAtlas::kPageSize, p.dirtyBottom - p.dirtyTop,
                        GL_RGBA, GL_UNSIGNED_BYTE,
                        &p.rgba[static_cast<std::size_t>(p.dirtyTop) * UiAtlas::kPageSize * 4]);
        // Marks the page as uploaded, so unchanged pages cost nothing in the next frame.
        atlas_.clean(i);
    }
    ui_.use();
    stats_.stateChanges += 2;  // the program and its blending
    glUniform2f(ui_.loc(kScreen), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(ui_.loc(kTex), 0);
    // Bound before the index data is sent, as the index buffer belongs to this vertex array.
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiList_.vertices.size() * sizeof(UiVertex)),
                 uiList_.vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(uiList_.indices.size() * sizeof(std::uint32_t)),
                 uiList_.indices.data(), GL_STREAM_DRAW);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha gets factors of its own so that the target stays opaque: half-transparent over 1 gives
    // 0.5 + 1 * 0.5 = 1, where the colour's factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    GLuint bound = 0;
    for (const UiDrawCommand& c : uiList_.commands) {
        // A negative page means the command brings a texture of its own instead of a place in the
        // atlas.
        const GLuint tex =
            c.page >= 0 ? atlasTextures_[static_cast<std::size_t>(c.page)] : gpuTexture(c.texture);
        if (tex != bound) ++stats_.stateChanges;
        bound = tex;
        // Bound for each command, even when the name is the same as before, because gpuTexture may
        // have bound another while uploading; the variable above just serves the count.
        glBindTexture(GL_TEXTURE_2D, tex);
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<std::size_t>(c.firstIndex) * sizeof(std::uint32_t)));
        ++stats_.uiDrawCalls;
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Gives the picture with its top row first, the order writePng takes. GL delivers the bottom row
// first, so the rows are turned over: of 4 rows, row 0 of the result is row 3 of what was read.
std::vector<std::uint8_t> GlRenderer::readPixels(int width, int height) const {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    std::vector<std::uint8_t> out(px.size());
    // Rows are packed without padding, matching the width * 4 bytes a row that the buffer is sized
    // for.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::memcpy(&out[static_cast<std::size_t>(y) * row],
                    &px[static_cast<std::size_t>(height - 1 - y) * row], row);
    }
    return out;
}

}  // namespace cb
