#include "platform/backend/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Roster.h"
#include "platform/render/SpriteRenderer.h"

namespace cb {

namespace {

// Stage sources without a version line: GlProgram puts the context's in front (GlShaders.h).
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aTint;
uniform mat4 uViewProj;
uniform vec4 uUvRect;
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
out vec4 vTint;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(model) * aNormal;
    vUv = uUvRect.xy + aUv * uUvRect.zw;
    vTint = aTint;
    gl_Position = uViewProj * world;
}
)";

// The light falling on a surface: ambient, the sun and up to four point lights. A shadow map from
// the sun would darken the sun's term here.
const char* kLitLighting = R"(
uniform vec3 uAmbient;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform int uPointCount;
uniform vec4 uPointPos[4];
uniform vec3 uPointColor[4];
vec3 lightAt(vec3 n, vec3 world) {
    vec3 light = uAmbient + uLightColor * max(dot(n, -uLightDir), 0.0);
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPos[i].xyz - world;
        float dist = length(d);
        float fall = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
        light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * fall * fall;
    }
    return light;
}
)";

const char* kLitFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
in vec4 vTint;
uniform sampler2D uMainTex;
uniform sampler2D uEmissionMap;
uniform sampler2D uDetail;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uUseDetail;
uniform int uLit;
out vec4 fragColor;
void main() {
    vec4 base = texture(uMainTex, vUv) * uColor * vTint;
    if (uUseDetail != 0) base.rgb *= texture(uDetail, vUv).rgb * 2.0;
    vec3 c = base.rgb;
    if (uLit != 0) c *= lightAt(normalize(vNormal), vWorld);
    c += uEmission * texture(uEmissionMap, vUv).rgb;
    fragColor = vec4(c, base.a);
}
)";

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

const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

enum LitLoc {
    kViewProj,
    kUvRect,
    kMainTex,
    kEmissionMap,
    kDetail,
    kColor,
    kEmission,
    kUseDetail,
    kLit,
    kAmbient,
    kLightDir,
    kLightColor,
    kPointCount,
    kPointPos,
    kPointColor,
};
const GlProgramSource kLitProgram{
    "lit",
    {kLitVertex},
    {kLitLighting, kLitFragment},
    {"uViewProj", "uUvRect", "uMainTex", "uEmissionMap", "uDetail", "uColor", "uEmission", "uUseDetail",
     "uLit", "uAmbient", "uLightDir", "uLightColor", "uPointCount", "uPointPos", "uPointColor"}};
enum UiLoc { kScreen, kTex };
const GlProgramSource kUiProgram{"ui", {kUiVertex}, {kUiFragment}, {"uScreen", "uTex"}};

struct Plane {
    float a, b, c, d;
};

// The six planes of a view volume, from the rows of its view-projection matrix.
void frustum(const Mat4& m, Plane out[6]) {
    for (int i = 0; i < 3; ++i) {
        for (int s = 0; s < 2; ++s) {
            const float sign = s ? -1.0f : 1.0f;
            Plane p{m.at(3, 0) + sign * m.at(i, 0), m.at(3, 1) + sign * m.at(i, 1),
                    m.at(3, 2) + sign * m.at(i, 2), m.at(3, 3) + sign * m.at(i, 3)};
            const float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
            if (len > 0) p = {p.a / len, p.b / len, p.c / len, p.d / len};
            out[i * 2 + s] = p;
        }
    }
}

bool sphereVisible(const Plane planes[6], Vec3 c, float r) {
    for (int i = 0; i < 6; ++i) {
        if (planes[i].a * c.x + planes[i].b * c.y + planes[i].c * c.z + planes[i].d < -r) return false;
    }
    return true;
}

float determinant3(const Mat4& m) {
    return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
           m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
           m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

// The camera's own clear, before anything of it is drawn.
void clearFor(const Camera& camera) {
    switch (camera.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor: {
            const Color b = camera.backgroundColor;
            glClearColor(b.r, b.g, b.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
}

}  // namespace

GlRenderer::~GlRenderer() {
    for (auto& [uid, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [uid, t] : textures_) glDeleteTextures(1, &t.id);
    if (!atlasTextures_.empty())
        glDeleteTextures(static_cast<GLsizei>(atlasTextures_.size()), atlasTextures_.data());
    if (white_) glDeleteTextures(1, &white_);
    if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
    if (uiVbo_) glDeleteBuffers(1, &uiVbo_);
    if (uiIbo_) glDeleteBuffers(1, &uiIbo_);
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
}

bool GlRenderer::init(GlApi api, std::string* error) {
    api_ = api;
    if (!lit_.build(api, kLitProgram, error) || !ui_.build(api, kUiProgram, error)) return false;

    glGenBuffers(1, &instanceBuffer_);
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &uiIbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, r)));
    glBindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    quad_ = Mesh::primitive("quad");
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        if (error) *error = "OpenGL error " + std::to_string(err) + " while setting up";
        return false;
    }
    return true;
}

GlRenderer::GpuMesh* GlRenderer::gpuMesh(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->indices.empty()) return nullptr;
    GpuMesh& g = meshes_[mesh->uid];
    if (!g.vao) {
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
        for (GLuint a = 3; a <= 7; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
    }
    if (g.version != mesh->version) {
        g.version = mesh->version;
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

unsigned GlRenderer::gpuTexture(const std::shared_ptr<Texture>& texture) {
    if (!texture) return white_;
    GpuTexture& g = textures_[texture->uid];
    if (g.id && g.version == texture->version) return g.id;
    const std::vector<std::uint8_t>& px = texture->pixels();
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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = texture->wrapMode == TextureWrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return g.id;
}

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

void GlRenderer::drawFrame(const Engine& engine, int width, int height) {
    stats_ = {};
    if (++frames_ % 600 == 0) sweep();
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const std::vector<Camera*> cameras = Camera::allCameras(engine);
    if (cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* c : cameras) drawCamera(engine, *c, width, height);
    drawUi(engine, width, height);
}

struct GlRenderer::Draw {
    const Material* material;
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Texture> spriteTexture;  // sprites: their picture; unlit, two-sided
    float uvRect[4] = {0, 0, 1, 1};
    bool mirrored = false;
    float distance = 0;
    std::uint64_t order = 0;
    Mat4 model;
    Color tint = Color::white();
};

// What one camera sees and draws: opaque draws grouped by material, mesh and winding for instancing,
// then blended ones back to front. The instances of both lists follow each other in that order.
struct GlRenderer::CameraDraws {
    Mat4 viewProj;
    Plane planes[6];
    Vec3 eye, forward;
    std::vector<Draw> opaque, blended;
    std::uint64_t order = 0;
    int culled = 0;
    // The look bound last, so a run of one material binds it once.
    const Material* boundMaterial = nullptr;
    bool materialBound = false;

    explicit CameraDraws(const Camera& camera)
        : viewProj(camera.viewProjection()),
          eye(camera.object().position()),
          forward(camera.object().forward()) {
        frustum(viewProj, planes);
    }

    void addMeshes(const Engine& engine, const Camera& camera) {
        for (MeshRenderer* r : Roster<MeshRenderer>::of(engine)) {
            const Object& o = r->object();
            if (!camera.cullingMask.contains(o.layer()) || !r->mesh) continue;
            const Mesh& mesh = *r->mesh.get();
            const Vec3 scale = o.lossyScale();
            Draw d;
            d.model = Mat4::trs(o.position(), o.rotation(), scale);
            const float maxScale = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
            if (!sphereVisible(planes, d.model.transformPoint(mesh.boundsCenter),
                               mesh.boundsRadius * maxScale)) {
                ++culled;
                continue;
            }
            d.material = r->material.get();
            d.mesh = r->mesh.ptr;
            d.mirrored = determinant3(d.model) < 0;
            d.order = order++;
            const bool transparent = d.material && (d.material->transparent || d.material->color().a < 1);
            if (transparent) {
                d.distance = dot(o.position() - eye, forward);
                blended.push_back(std::move(d));
            } else {
                opaque.push_back(std::move(d));
            }
        }
    }

    // Sprites are drawn on the shared quad, unlit, among the blended draws.
    void addSprites(const Engine& engine, const Camera& camera, const std::shared_ptr<Mesh>& quad) {
        for (SpriteRenderer* s : Roster<SpriteRenderer>::of(engine)) {
            const Object& o = s->object();
            const Sprite* sprite = s->sprite.get();
            if (!camera.cullingMask.contains(o.layer()) || !sprite || !sprite->texture || sprite->width <= 0)
                continue;
            const float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100;
            Vec3 scale = o.lossyScale();
            scale = {scale.x * sprite->width / ppu * (s->flipX ? -1.0f : 1.0f),
                     scale.y * sprite->height / ppu * (s->flipY ? -1.0f : 1.0f), scale.z};
            Draw d;
            d.model = Mat4::trs(o.position(), o.rotation(), scale);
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
            d.uvRect[0] = sprite->x / tw;
            d.uvRect[1] = 1 - (sprite->y + sprite->height) / th;
            d.uvRect[2] = sprite->width / tw;
            d.uvRect[3] = sprite->height / th;
            d.tint = s->color;
            d.distance = dot(o.position() - eye, forward) - static_cast<float>(s->sortingOrder) * 1e-4f;
            d.order = order++;
            blended.push_back(std::move(d));
        }
    }

    void sort() {
        std::sort(opaque.begin(), opaque.end(), [](const Draw& a, const Draw& b) {
            if (a.material != b.material) return a.material < b.material;
            if (a.mesh != b.mesh) return a.mesh < b.mesh;
            return a.mirrored < b.mirrored;
        });
        std::stable_sort(blended.begin(), blended.end(),
                         [](const Draw& a, const Draw& b) { return a.distance > b.distance; });
    }
};

void GlRenderer::drawCamera(const Engine& engine, const Camera& camera, int width, int height) {
    ++stats_.cameras;
    clearFor(camera);
    (void)width;
    (void)height;
    CameraDraws draws(camera);
    draws.addMeshes(engine, camera);
    draws.addSprites(engine, camera, quad_);
    stats_.culled += draws.culled;
    draws.sort();
    if (!uploadInstances(draws)) return;
    useLitProgram(engine, draws.viewProj);
    drawOpaque(draws);
    drawBlended(draws);
    glBindVertexArray(0);
    glFrontFace(GL_CCW);
}

bool GlRenderer::uploadInstances(const CameraDraws& draws) {
    instances_.clear();
    instances_.reserve(draws.opaque.size() + draws.blended.size());
    for (const std::vector<Draw>* list : {&draws.opaque, &draws.blended}) {
        for (const Draw& d : *list) {
            Instance in;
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

void GlRenderer::useLitProgram(const Engine& engine, const Mat4& viewProj) {
    lit_.use();
    glUniformMatrix4fv(lit_.loc(kViewProj), 1, GL_FALSE, viewProj.m);
    glUniform1i(lit_.loc(kMainTex), 0);
    glUniform1i(lit_.loc(kEmissionMap), 1);
    glUniform1i(lit_.loc(kDetail), 2);
    const Color amb = RenderSettings::of(engine).ambientLight;
    glUniform3f(lit_.loc(kAmbient), amb.r, amb.g, amb.b);
    setLights(engine);
}

// The brightest directional light and the first four others.
void GlRenderer::setLights(const Engine& engine) {
    const Light* sun = nullptr;
    std::vector<const Light*> points;
    for (const Light* l : Roster<Light>::of(engine)) {
        if (l->lightType == LightType::Directional) {
            if (!sun || l->intensity > sun->intensity) sun = l;
        } else if (points.size() < 4) {
            points.push_back(l);
        }
    }
    if (sun) {
        const Vec3 dir = sun->object().forward();
        glUniform3f(lit_.loc(kLightDir), dir.x, dir.y, dir.z);
        glUniform3f(lit_.loc(kLightColor), sun->color.r * sun->intensity, sun->color.g * sun->intensity,
                    sun->color.b * sun->intensity);
    } else {
        glUniform3f(lit_.loc(kLightDir), 0, -1, 0);
        glUniform3f(lit_.loc(kLightColor), 0, 0, 0);
    }
    float pointPos[16] = {}, pointColor[12] = {};
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vec3 p = points[i]->object().position();
        pointPos[i * 4 + 0] = p.x, pointPos[i * 4 + 1] = p.y, pointPos[i * 4 + 2] = p.z;
        pointPos[i * 4 + 3] = std::max(points[i]->range, 1e-3f);
        const float k = points[i]->intensity;
        pointColor[i * 3 + 0] = points[i]->color.r * k, pointColor[i * 3 + 1] = points[i]->color.g * k,
                           pointColor[i * 3 + 2] = points[i]->color.b * k;
    }
    glUniform1i(lit_.loc(kPointCount), static_cast<GLint>(points.size()));
    glUniform4fv(lit_.loc(kPointPos), 4, pointPos);
    glUniform3fv(lit_.loc(kPointColor), 4, pointColor);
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
        std::size_t j = i + 1;
        while (j < opaque.size() && opaque[j].material == opaque[i].material &&
               opaque[j].mesh == opaque[i].mesh && opaque[j].mirrored == opaque[i].mirrored) {
            ++j;
        }
        drawRun(draws, opaque[i], i, j - i);
        i = j;
    }
}

// One draw each, back to front, without writing depth; sprites show both faces.
void GlRenderer::drawBlended(CameraDraws& draws) {
    if (draws.blended.empty()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (std::size_t i = 0; i < draws.blended.size(); ++i) {
        if (draws.blended[i].spriteTexture)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        drawRun(draws, draws.blended[i], draws.opaque.size() + i, 1);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlRenderer::bindLook(CameraDraws& draws, const Draw& d) {
    if (d.spriteTexture) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, gpuTexture(d.spriteTexture));
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, white_);
        glUniform4f(lit_.loc(kColor), 1, 1, 1, 1);
        glUniform3f(lit_.loc(kEmission), 0, 0, 0);
        glUniform1i(lit_.loc(kUseDetail), 0);
        glUniform1i(lit_.loc(kLit), 0);
        glUniform4fv(lit_.loc(kUvRect), 1, d.uvRect);
        draws.materialBound = false;
        return;
    }
    if (draws.materialBound && draws.boundMaterial == d.material) return;
    draws.materialBound = true;
    draws.boundMaterial = d.material;
    const Material* m = d.material;
    const Color c = m ? m->color() : Color::white();
    const Color e = m ? m->color("_EmissionColor") : Color::black();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m ? gpuTexture(m->texture("_MainTex")) : white_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m ? gpuTexture(m->texture("_EmissionMap")) : white_);
    const bool detail = m && m->isKeywordEnabled("_DETAIL_MULX2") && m->hasTexture("_DetailAlbedoMap");
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, detail ? gpuTexture(m->texture("_DetailAlbedoMap")) : white_);
    glUniform4f(lit_.loc(kColor), c.r, c.g, c.b, c.a);
    glUniform3f(lit_.loc(kEmission), e.r, e.g, e.b);
    glUniform1i(lit_.loc(kUseDetail), detail ? 1 : 0);
    glUniform1i(lit_.loc(kLit), m && m->shader == "Unlit" ? 0 : 1);
    const float full[4] = {0, 0, 1, 1};
    glUniform4fv(lit_.loc(kUvRect), 1, full);
}

// `count` instances of `d`'s mesh, from instance `first` of the uploaded buffer.
void GlRenderer::drawRun(CameraDraws& draws, const Draw& d, std::size_t first, std::size_t count) {
    GpuMesh* g = gpuMesh(d.mesh);
    if (!g) return;
    bindLook(draws, d);
    glBindVertexArray(g->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const std::size_t base = first * sizeof(Instance);
    for (GLuint a = 0; a < 4; ++a) {
        glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + a * 4 * sizeof(float)));
    }
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, tint)));
    glFrontFace(d.mirrored ? GL_CW : GL_CCW);
    glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(count));
    ++stats_.drawCalls;
    stats_.instances += static_cast<int>(count);
    stats_.triangles += static_cast<long long>(g->indexCount / 3) * static_cast<long long>(count);
}

void GlRenderer::drawUi(const Engine& engine, int width, int height) {
    buildUiDrawList(engine, atlas_, uiList_);
    stats_.uiQuads = uiList_.quads;
    if (uiList_.commands.empty()) return;
    const auto& pages = atlas_.pages();
    while (atlasTextures_.size() < pages.size()) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, UiAtlas::kPageSize, UiAtlas::kPageSize, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        atlasTextures_.push_back(id);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const UiAtlas::Page& p = pages[i];
        if (p.dirtyBottom <= p.dirtyTop) continue;
        glBindTexture(GL_TEXTURE_2D, atlasTextures_[i]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, p.dirtyTop, UiAtlas::kPageSize, p.dirtyBottom - p.dirtyTop,
                        GL_RGBA, GL_UNSIGNED_BYTE,
                        &p.rgba[static_cast<std::size_t>(p.dirtyTop) * UiAtlas::kPageSize * 4]);
        atlas_.clean(i);
    }
    ui_.use();
    glUniform2f(ui_.loc(kScreen), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(ui_.loc(kTex), 0);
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
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    for (const UiDrawCommand& c : uiList_.commands) {
        const GLuint tex =
            c.page >= 0 ? atlasTextures_[static_cast<std::size_t>(c.page)] : gpuTexture(c.texture);
        glBindTexture(GL_TEXTURE_2D, tex);
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<std::size_t>(c.firstIndex) * sizeof(std::uint32_t)));
        ++stats_.uiDrawCalls;
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

std::vector<std::uint8_t> GlRenderer::readPixels(int width, int height) const {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    std::vector<std::uint8_t> out(px.size());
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
