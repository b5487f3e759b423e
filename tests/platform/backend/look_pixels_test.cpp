// The look, read back from a software OpenGL (SDL's offscreen driver, Mesa llvmpipe) on both contexts
// the renderer draws on: the sun's shadow of a box on a floor (and none where the sun falls freely),
// the sky's gradient, distance fog, normal maps, and effects that add light rather than grey out. Each
// scene is built in code so that every colour and angle in a check is the one set here.
#include <algorithm>
#include <cstdlib>

#include "PresentationFixture.h"
#include "WindowTest.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

using namespace cb;
using cbtest::Pixel;

namespace {

constexpr int kWidth = 480, kHeight = 320;

class Look : public cbtest::WindowTest<::testing::TestWithParam<GlApi>> {
  protected:
    void SetUp() override {
        cbtest::presentationSetUp(engine);
        ASSERT_NO_FATAL_FAILURE(openWindow(kWidth, kHeight, GetParam()));
        settings = engine.createObject("Lighting")->addComponent<RenderSettings>();
    }

    Camera* camera(Vec3 at, Vec3 euler, CameraClearFlags clear = CameraClearFlags::SolidColor) {
        Object* o = engine.createObject("Camera");
        o->setTag("MainCamera");
        o->setPosition(at);
        o->setEulerAngles(euler);
        auto* c = o->addComponent<Camera>();
        c->clearFlags = clear;
        c->backgroundColor = Color::black();
        return c;
    }
    Light* sun(Vec3 euler, LightShadows shadows) {
        Object* o = engine.createObject("Sun");
        o->setEulerAngles(euler);
        auto* l = o->addComponent<Light>();
        l->shadows = shadows;
        return l;
    }
    std::shared_ptr<Material> material(Color c) {
        auto m = std::make_shared<Material>();
        m->setColor(c);
        return m;
    }
    Object* mesh(const std::string& name, const char* primitive, Vec3 at, Vec3 scale,
                 std::shared_ptr<Material> look) {
        Object* o = engine.createObject(name);
        o->setPosition(at);
        o->setLocalScale(scale);
        auto* r = o->addComponent<MeshRenderer>();
        r->mesh.ptr = engine.assets().load<Mesh>(std::string("primitives/") + primitive);
        r->material.ptr = std::move(look);
        return o;
    }

    // A frame drawn, its picture and its counts kept.
    void draw() {
        ASSERT_NO_FATAL_FAILURE(WindowTest::draw());
        stats = window->stats();
    }
    Pixel atWorld(Vec3 p) const {
        const Vec3 s = Camera::main(engine)->worldToScreenPoint(p);
        return at(s.x, s.y);
    }

    RenderSettings* settings = nullptr;
    RenderStats stats;
};

// A white floor and a grey box on it, the sun at 45 degrees coming from -x: the box's shadow lies on
// the floor from x = 0.5 to 1.5.
class Shadows : public Look {
  protected:
    void SetUp() override {
        Look::SetUp();
        if (HasFatalFailure()) return;
        camera({0, 5, -6}, {40, 0, 0});
        light = sun({45, 90, 0}, LightShadows::Soft);
        mesh("Floor", "plane", {0, 0, 0}, {3, 1, 3}, material({0.8f, 0.8f, 0.8f, 1}));
        mesh("Box", "box", {0, 0.5f, 0}, {1, 1, 1}, material({0.5f, 0.5f, 0.5f, 1}));
        settings->shadowCascades = 1;
    }
    // Brightness along the floor at z = 0 from x0 to x1, a pixel at a time.
    std::vector<int> acrossTheShadow(float x0, float x1, float z = 0) const {
        const Vec3 a = Camera::main(engine)->worldToScreenPoint({x0, 0, z});
        const Vec3 b = Camera::main(engine)->worldToScreenPoint({x1, 0, z});
        std::vector<int> out;
        const int n = static_cast<int>(std::fabs(b.x - a.x));
        for (int i = 0; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(std::max(n, 1));
            out.push_back(at(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t).brightness());
        }
        return out;
    }
    Light* light = nullptr;
};

TEST_P(Shadows, TheBoxShadowsTheFloorWhereTheSunCannotReachIt) {
    draw();
    const Pixel lit = atWorld({-1.5f, 0, 0}), shadowed = atWorld({1.0f, 0, 0});
    const Pixel inFront = atWorld({1.0f, 0, -1.5f});
    EXPECT_LT(shadowed.brightness(), lit.brightness() * 6 / 10)
        << "shadow " << shadowed.brightness() << ", sun " << lit.brightness();
    EXPECT_GT(shadowed.brightness(), 60) << "the ambient light still falls in the shadow";
    EXPECT_NEAR(inFront.brightness(), lit.brightness(), 3) << "beside the shadow the floor is in the sun";
    // Without shadows the same patch is as bright as the rest of the floor.
    light->shadows = LightShadows::None;
    draw();
    EXPECT_NEAR(atWorld({1.0f, 0, 0}).brightness(), atWorld({-1.5f, 0, 0}).brightness(), 3);
}

TEST_P(Shadows, TheShadowPassAddsOneDrawPerCasterMeshAndCascade) {
    light->shadows = LightShadows::None;
    draw();
    // The floor and the box: two materials, two draws; no sky behind a solid-colour camera.
    EXPECT_EQ(stats.drawCalls, 2);
    EXPECT_EQ(stats.shadowDrawCalls, 0);
    light->shadows = LightShadows::Soft;
    draw();
    EXPECT_EQ(stats.drawCalls, 2) << "the view itself draws as before";
    EXPECT_EQ(stats.shadowDrawCalls, 2) << "the plane and the box, into the one cascade";
    EXPECT_EQ(stats.shadowCasters, 2);
    // Twenty more boxes share the box's mesh: one instanced draw still carries them all.
    for (int i = 0; i < 20; ++i)
        mesh("Crate" + std::to_string(i), "box",
             {-4.0f + static_cast<float>(i % 5), 0.25f, 2.0f + static_cast<float>(i / 5)}, {0.5f, 0.5f, 0.5f},
             material({0.4f, 0.3f, 0.2f, 1}));
    settings->shadowCascades = 2;
    draw();
    EXPECT_EQ(stats.shadowDrawCalls, 4) << "two meshes in each of two cascades";
    EXPECT_EQ(stats.shadowCasters, 44);
    EXPECT_EQ(stats.cameras, 1);
}

// The shadow pass leaves out what cannot shadow anything seen, and only that: a box out of view to the
// right, whose shadow runs on away from the view, is left out and changes no pixel; a box out of view above
// it, whose shadow falls on the floor in view, still casts.
TEST_P(Shadows, OnlyCastersWhoseShadowsFallInViewAreDrawnIntoTheMap) {
    draw();
    const std::vector<std::uint8_t> before = pixels;
    const int castersBefore = stats.shadowCasters;
    EXPECT_EQ(stats.shadowCulled, 0);
    Object* beside = mesh("Beside", "box", {9, 0.5f, 0}, {1, 1, 1}, material({0.5f, 0.5f, 0.5f, 1}));
    draw();
    EXPECT_EQ(stats.culled, 1) << "out of the view itself";
    EXPECT_EQ(stats.shadowCulled, 1);
    EXPECT_EQ(stats.shadowCasters, castersBefore);
    EXPECT_EQ(pixels, before) << "nothing seen lay in its shadow";
    engine.destroyImmediate(beside);

    const int floorBefore = atWorld({5, 0, 0}).brightness();
    mesh("Above", "box", {-4, 9, 0}, {1, 1, 1}, material({0.5f, 0.5f, 0.5f, 1}));
    draw();
    EXPECT_EQ(stats.culled, 1) << "above the view";
    EXPECT_EQ(stats.shadowCulled, 0);
    EXPECT_EQ(stats.shadowCasters, castersBefore + 1);
    EXPECT_LT(atWorld({5, 0, 0}).brightness(), floorBefore * 7 / 10) << "its shadow on the floor in view";
}

TEST_P(Shadows, NoAcneInTheSunAndNoGapAtTheFootOfTheBox) {
    light->shadows = LightShadows::None;
    draw();
    const std::vector<int> plain = acrossTheShadow(-4, -1), plainFar = acrossTheShadow(-3, 3, 4);
    for (LightShadows kind : {LightShadows::Hard, LightShadows::Soft}) {
        SCOPED_TRACE(kind == LightShadows::Hard ? "hard" : "soft");
        light->shadows = kind;
        draw();
        // In the sun, the floor reads as it does with no shadow map at all: no speckle of self-shadow.
        const std::vector<int> sunny = acrossTheShadow(-4, -1), sunnyFar = acrossTheShadow(-3, 3, 4);
        ASSERT_EQ(sunny.size(), plain.size());
        for (std::size_t i = 0; i < sunny.size(); ++i) EXPECT_NEAR(sunny[i], plain[i], 3) << "near, at " << i;
        for (std::size_t i = 0; i < sunnyFar.size(); ++i)
            EXPECT_NEAR(sunnyFar[i], plainFar[i], 3) << "far, at " << i;
        // The shadow starts at the box's foot: a few centimetres out it is already dark.
        const int lit = atWorld({-1.5f, 0, 0}).brightness();
        EXPECT_LT(atWorld({0.56f, 0, 0}).brightness(), lit * 7 / 10) << "the shadow meets the box";
    }
}

TEST_P(Shadows, SoftShadowsHaveAWiderEdgeThanHardOnes) {
    auto penumbra = [&](LightShadows kind) {
        light->shadows = kind;
        draw();
        const int lit = atWorld({-1.5f, 0, 0}).brightness(), dark = atWorld({1.0f, 0, 0}).brightness();
        int between = 0;
        // Across the shadow's far edge at x = 1.5.
        for (int v : acrossTheShadow(1.2f, 1.8f)) between += v > dark + 8 && v < lit - 8;
        return between;
    };
    const int hard = penumbra(LightShadows::Hard), soft = penumbra(LightShadows::Soft);
    EXPECT_GT(soft, hard) << "soft " << soft << ", hard " << hard;
}

TEST_P(Look, TheSkyGoesFromItsHorizonUpToItsZenith) {
    camera({0, 1, 0}, {0, 0, 0}, CameraClearFlags::Skybox);
    sun({30, 0, 0}, LightShadows::None);  // shining the way the camera looks: no sun in view
    settings->skyColor = {0.1f, 0.2f, 0.8f, 1};
    settings->horizonColor = {0.9f, 0.8f, 0.6f, 1};
    settings->groundColor = {0.3f, 0.2f, 0.1f, 1};
    draw();
    EXPECT_EQ(stats.drawCalls, 1) << "the sky is one draw";
    // From just above the horizon (the middle row) to the top of the screen, ever bluer.
    const float mid = kHeight / 2.0f;
    const Pixel horizon = at(kWidth / 2.0f, mid + 2), top = at(kWidth / 2.0f, kHeight - 1);
    EXPECT_LT(horizon.distance(settings->horizonColor), 40)
        << horizon.r << "," << horizon.g << "," << horizon.b;
    EXPECT_LT(top.distance(settings->skyColor), top.distance(settings->horizonColor));
    int previous = -1000;
    for (float y = mid + 2; y < kHeight; y += 8) {
        const int blue = at(kWidth / 2.0f, y).b - at(kWidth / 2.0f, y).r;
        EXPECT_GE(blue, previous) << "at row " << y;
        previous = blue;
    }
    // Below the horizon, where there is no floor, the ground's colour.
    EXPECT_LT(at(kWidth / 2.0f, 5).distance(settings->groundColor), 40);
    // A solid-colour camera shows its own colour instead.
    Camera::main(engine)->clearFlags = CameraClearFlags::SolidColor;
    Camera::main(engine)->backgroundColor = {0.5f, 0, 0, 1};
    draw();
    EXPECT_EQ(stats.drawCalls, 0);
    EXPECT_LT(at(kWidth / 2.0f, kHeight - 1).distance({0.5f, 0, 0, 1}), 3);
}

TEST_P(Look, TheSkyFadesIntoTheFogAtTheHorizon) {
    camera({0, 1, 0}, {0, 0, 0}, CameraClearFlags::Skybox);
    settings->horizonColor = {0.9f, 0.8f, 0.6f, 1};
    settings->fogColor = {0.2f, 0.9f, 0.3f, 1};
    settings->fog = true;
    settings->fogDensity = 0.01f;
    draw();
    EXPECT_LT(at(kWidth / 2.0f, kHeight / 2.0f + 1).distance(settings->fogColor), 30);
    EXPECT_GT(at(kWidth / 2.0f, kHeight - 1).distance(settings->fogColor), 150) << "high up, the sky";
}

TEST_P(Look, FogTintsAFarBoxTowardItsColourAndLeavesANearOneBe) {
    camera({0, 1, 0}, {0, 0, 0});
    sun({30, 20, 0}, LightShadows::None);
    auto white = material({0.9f, 0.9f, 0.9f, 1});
    mesh("Near", "box", {-1.2f, 1, 6}, {1, 1, 1}, white);
    mesh("Far", "box", {8, 1, 60}, {6, 6, 6}, white);
    draw();
    const Pixel nearClear = atWorld({-1.2f, 1, 5.5f}), farClear = atWorld({8, 1, 57});
    EXPECT_NEAR(nearClear.brightness(), farClear.brightness(), 6) << "lit alike without fog";
    settings->fog = true;
    settings->fogColor = {0.8f, 0.1f, 0.7f, 1};
    settings->fogDensity = 0.03f;
    draw();
    const Pixel nearFog = atWorld({-1.2f, 1, 5.5f}), farFog = atWorld({8, 1, 57});
    EXPECT_LT(farFog.distance(settings->fogColor), 40) << farFog.r << "," << farFog.g << "," << farFog.b;
    EXPECT_LT(std::abs(nearFog.brightness() - nearClear.brightness()), 20) << "5 m of fog is barely any";
    EXPECT_GT(nearFog.distance(settings->fogColor), 200);
}

TEST_P(Look, ANormalMapTurnsTheLightAcrossAQuad) {
    camera({0, 0, -4}, {0, 0, 0});
    // The sun from the right of the view and from in front: a flat quad facing the camera is half lit.
    sun({0, -45, 0}, LightShadows::None);
    settings->ambientLight = settings->ambientGroundLight = Color::black();
    // Tangent-space normals tilted 30 degrees toward +u (the screen's right) and toward -u.
    auto bumped = [&](float tilt) {
        const auto nx = static_cast<std::uint8_t>((std::sin(tilt) * 0.5f + 0.5f) * 255 + 0.5f);
        const auto nz = static_cast<std::uint8_t>((std::cos(tilt) * 0.5f + 0.5f) * 255 + 0.5f);
        std::vector<std::uint8_t> px;
        for (int i = 0; i < 16; ++i) px.insert(px.end(), {nx, 128, nz, 255});
        auto m = material({0.8f, 0.8f, 0.8f, 1});
        m->setTexture("_BumpMap", Texture::fromPixels(4, 4, px));
        return m;
    };
    mesh("Flat", "quad", {0, 0, 0}, {1, 1, 1}, material({0.8f, 0.8f, 0.8f, 1}));
    mesh("Toward", "quad", {1.3f, 0, 0}, {1, 1, 1}, bumped(0.52f));
    mesh("Away", "quad", {-1.3f, 0, 0}, {1, 1, 1}, bumped(-0.52f));
    draw();
    const int flat = atWorld({0, 0, 0}).brightness(), toward = atWorld({1.3f, 0, 0}).brightness(),
              away = atWorld({-1.3f, 0, 0}).brightness();
    EXPECT_GT(toward, flat + 30) << toward << " vs " << flat;
    EXPECT_LT(away, flat - 30) << away << " vs " << flat;
    // Mirrored, the quad still faces the camera and its bumps are mirrored with it: tilted toward -x
    // now, they light as the other quad's do.
    engine.find("Toward")->setLocalScale({-1, 1, 1});
    draw();
    EXPECT_NEAR(atWorld({1.3f, 0, 0}).brightness(), away, 6) << "mirrored";
}

TEST_P(Look, AnEffectAddsItsLightSoftToItsEdgeAndFadesInFog) {
    camera({0, 0, -4}, {0, 0, 0});
    auto flame = std::make_shared<Material>();
    flame->shader = "Effect";
    flame->setColor({1, 0.5f, 0.1f, 0});
    Object* ball = mesh("Flame", "sphere", {0, 0, 0}, {2, 2, 2}, flame);
    mesh("Wall", "quad", {0, 0, 3}, {20, 20, 1}, material({0.3f, 0.3f, 0.3f, 1}));
    Camera::main(engine)->backgroundColor = Color::black();
    ball->setActive(false);
    draw();
    const Pixel wall = at(kWidth / 2.0f, kHeight / 2.0f);
    ball->setActive(true);
    draw();
    const Pixel centre = at(kWidth / 2.0f, kHeight / 2.0f);
    // Light alone (alpha 0): the wall behind shows through with the flame's colour added on it.
    EXPECT_EQ(centre.r, 255);
    EXPECT_NEAR(centre.g - wall.g, 127, 3);
    EXPECT_NEAR(centre.b - wall.b, 25, 3);
    const Vec3 edge = Camera::main(engine)->worldToScreenPoint({0.92f, 0, 0});
    EXPECT_LT(at(edge.x, edge.y).g - wall.g, 40) << "toward its outline it fades";
    EXPECT_EQ(stats.shadowDrawCalls, 0);
    // Deep in thick fog it is gone rather than grey: the wall behind, fogged, is all that shows.
    settings->fog = true;
    settings->fogDensity = 1;
    settings->fogColor = {0, 0, 1, 1};
    draw();
    const Pixel fogged = at(kWidth / 2.0f, kHeight / 2.0f);
    EXPECT_LT(fogged.distance(settings->fogColor), 12) << fogged.r << "," << fogged.g << "," << fogged.b;
}

// Past kFarLevelDistance the sphere is drawn from its far level, into the view and the shadow map
// alike, and covers the same pixels as the full mesh would to within its rim.
TEST_P(Look, AFarSphereIsDrawnFromItsCoarserLevelWithTheSameOutline) {
    camera({0, 0, 0}, {0, 0, 0});
    sun({50, 30, 0}, LightShadows::Soft);
    settings->shadowCascades = 1;
    Object* ball =
        mesh("Ball", "sphere", {0, 0, kFarLevelDistance * 0.5f}, {1, 1, 1}, material(Color::white()));
    auto* renderer = ball->getComponent<MeshRenderer>();
    const std::shared_ptr<Mesh> full = renderer->mesh.ptr;
    ASSERT_EQ(full->levels.size(), 1u);
    const auto nearTris = static_cast<long long>(full->triangleCount());
    const auto farTris = static_cast<long long>(full->levels[0].mesh->triangleCount());
    draw();
    EXPECT_EQ(stats.triangles, nearTris);
    EXPECT_EQ(stats.shadowTriangles, nearTris);

    ball->setPosition({0, 0, kFarLevelDistance + 1});
    draw();
    EXPECT_EQ(stats.triangles, farTris);
    EXPECT_EQ(stats.shadowTriangles, farTris);
    const std::vector<std::uint8_t> coarse = pixels;
    // The same sphere with no levels, drawn at full detail at the same place.
    auto plain = Mesh::primitive("sphere");
    plain->levels.clear();
    renderer->mesh.ptr = plain;
    draw();
    EXPECT_EQ(stats.triangles, nearTris);
    int coveredFull = 0, coveredCoarse = 0, differ = 0;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const bool a = pixels[i] + pixels[i + 1] + pixels[i + 2] > 30;
        const bool b = coarse[i] + coarse[i + 1] + coarse[i + 2] > 30;
        coveredFull += a;
        coveredCoarse += b;
        differ += a != b;
    }
    ASSERT_GT(coveredFull, 100) << "the sphere is in view";
    EXPECT_NEAR(coveredCoarse, coveredFull, coveredFull * 0.05) << "no jump in size at the switch";
    EXPECT_LT(differ, coveredFull / 10) << "only the rim's pixels differ";
}

INSTANTIATE_TEST_SUITE_P(Contexts, Look, ::testing::Values(GlApi::Desktop33, GlApi::Es30),
                         [](const ::testing::TestParamInfo<GlApi>& p) {
                             return p.param == GlApi::Es30 ? "es30" : "gl33";
                         });
INSTANTIATE_TEST_SUITE_P(Contexts, Shadows, ::testing::Values(GlApi::Desktop33, GlApi::Es30),
                         [](const ::testing::TestParamInfo<GlApi>& p) {
                             return p.param == GlApi::Es30 ? "es30" : "gl33";
                         });

}  // namespace
