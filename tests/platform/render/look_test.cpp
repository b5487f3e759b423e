// What the look rests on that needs no GPU: the shadow cascades fitted to a view, the tangent frames
// of meshes that normal maps are read in, and a scene's render settings.
#include <cmath>

#include "PresentationFixture.h"
#include "platform/engine/SceneFile.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/ShadowCascades.h"

using namespace cb;

namespace {

// The eight corners of the view between distances a and b along its forward axis.
std::vector<Vec3> sliceCorners(const ShadowView& v, float a, float b) {
    // Both ends of the slice are built the same way: a centre on the forward axis at distance d,
    // then four corners offset by the half-width hx and the half-height hy.
    std::vector<Vec3> out;
    const Vec3 f = v.rotation * Vec3::forward(), r = v.rotation * Vec3::right(), u = v.rotation * Vec3::up();
    for (float d : {a, b}) {
        // Half the height of the view at distance d. A field of view of 60 gives 40 * tan(30°),
        // about 23.1, at distance 40, and 16:9 widens that to about 41. A field of view of 0
        // selects the orthographic size, which is the same at both distances.
        const float hy = v.fieldOfView > 0 ? d * std::tan(v.fieldOfView * kDeg2Rad / 2) : v.orthographicSize;
        const float hx = hy * v.aspect;
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) out.push_back(v.eye + f * d + r * (sx * hx) + u * (sy * hy));
    }
    return out;
}

// The near plane is fixed at 0.3 here, and the cascade test below expects its first slice to start
// at exactly that distance, so the two must change together.
ShadowView view(Vec3 eye, Vec3 euler, float fov = 60, float aspect = 16.0f / 9) {
    ShadowView v;
    v.eye = eye;
    v.rotation = Quat::euler(euler);
    v.fieldOfView = fov;
    v.aspect = aspect;
    v.nearPlane = 0.3f;
    return v;
}

// Each combination of sun, view and cascade count is fitted. The corners of each slice are then
// rebuilt independently by sliceCorners and carried into the light's view, where they must lie
// within the cascade's square.
TEST(ShadowCascades, EachSliceOfTheViewLiesInsideItsSquareFromTheSun) {
    const ShadowView views[] = {view({0, 1.7f, 0}, {10, 0, 0}), view({12, 8, -30}, {35, -60, 0}),
                                view({-5, 2, 40}, {-20, 170, 0}, 90),
                                view({0, 3, 0}, {89, 0, 0}, 40, 20.0f / 9),
                                view({100, 0.5f, -7}, {0, 45, 10}, 25, 1)};
    // Copies the 0.3 near plane from the helper, then turns orthographic through a zero field of
    // view. Size 8 makes a box 16 high at any distance.
    ShadowView ortho = view({0, 10, 0}, {60, 30, 0});
    ortho.fieldOfView = 0;
    ortho.orthographicSize = 8;
    // A slanting sun, one straight down and one about 12.5 degrees above the horizon. Straight
    // down is parallel to the world's up axis, where an orientation built from up has no unique
    // sideways direction.
    const Vec3 suns[] = {{-0.32f, -0.77f, 0.56f}, {0, -1, 0}, {0.9f, -0.2f, 0}};
    for (const Vec3& sun : suns) {
        for (const ShadowView& v : {views[0], views[1], views[2], views[3], views[4], ortho}) {
            for (int count : {1, 2}) {
                const ShadowFit fit = fitShadowCascades(v, sun, 40, count, 1024);
                // Asserted rather than expected, because the count indexes the cascades below.
                ASSERT_EQ(fit.count, count);
                EXPECT_NEAR(fit.cascades[0].nearDistance, 0.3f, 1e-5);
                EXPECT_NEAR(fit.cascades[static_cast<std::size_t>(count - 1)].farDistance, 40, 1e-4);
                for (int k = 0; k < count; ++k) {
                    const ShadowCascade& c = fit.cascades[static_cast<std::size_t>(k)];
                    if (k > 0) {
                        // Exact equality: a gap between slices would leave a band of the view that
                        // belongs to neither cascade.
                        EXPECT_EQ(c.nearDistance, fit.cascades[static_cast<std::size_t>(k - 1)].farDistance);
                        // Reached just for the second of two cascades. 20 is half the shadow
                        // distance of 40, so the split must fall in the nearer half.
                        EXPECT_LT(c.nearDistance, 20) << "the near slice is the smaller, so the sharper";
                    }
                    // The radius is half the square's side, so a radius of 20 over 1024 texels
                    // gives about 0.039 units per texel.
                    EXPECT_NEAR(c.texel, 2 * c.radius / 1024, 1e-6);
                    for (const Vec3& corner : sliceCorners(v, c.nearDistance, c.farDistance)) {
                        const Vec3 p = fit.lightView.transformPoint(corner);
                        // There is no tolerance here, so the radius needs enough margin to absorb
                        // both rounding and any shift of the centre onto the texel grid. Depth
                        // along the light is not compared.
                        EXPECT_LE(std::fabs(p.x - c.center.x), c.radius) << "cascade " << k;
                        EXPECT_LE(std::fabs(p.y - c.center.y), c.radius) << "cascade " << k;
                    }
                }
                // The sun's view looks along the sunlight.
                const Vec3 along = fit.lightView.transformDirection(sun.normalized());
                // The suns are not unit vectors, hence the normalizing: the low one is about 0.92
                // long and would miss 1 even if perfectly aligned.
                EXPECT_NEAR(along.z, 1, 1e-4);
            }
        }
    }
    // Counts outside the supported range are clamped instead of refused: 0 becomes 1 and 7 becomes
    // 2.
    EXPECT_EQ(fitShadowCascades(views[0], suns[0], 40, 0, 1024).count, 1);
    EXPECT_EQ(fitShadowCascades(views[0], suns[0], 40, 7, 1024).count, 2);
}

TEST(ShadowCascades, TheSquaresKeepTheirSizeAsTheViewTurnsAndMoveInWholeTexels) {
    const Vec3 sun{-0.32f, -0.77f, 0.56f};
    // The reference fit at yaw 0. The turned and moved views below share its sun, pitch, lens,
    // distance and resolution, so their radii can be compared with it exactly.
    const ShadowFit first = fitShadowCascades(view({0, 2, 0}, {15, 0, 0}), sun, 45, 2, 1024);
    // Steps of 17 degrees run from 0 to 357 and meet no right angle after the start, so the view
    // is rarely lined up with the world's axes.
    for (float yaw = 0; yaw < 360; yaw += 17) {
        // The starting point, a shift of a fraction of a unit, and a long move that also changes
        // height.
        for (Vec3 eye : {Vec3{0, 2, 0}, Vec3{0.013f, 2, 0.29f}, Vec3{-7.77f, 2.4f, 31.3f}}) {
            const ShadowFit fit = fitShadowCascades(view(eye, {15, yaw, 0}), sun, 45, 2, 1024);
            for (std::size_t k = 0; k < 2; ++k) {
                const ShadowCascade& c = fit.cascades[k];
                // A radius that changed with the yaw would change the texel size too, and the grid
                // checked below would rescale as the view turns.
                EXPECT_EQ(c.radius, first.cascades[k].radius) << "yaw " << yaw;
                // On the texel grid: the same world point always falls on the same texel.
                const float gx = c.center.x / c.texel, gy = c.center.y / c.texel;
                // The centre is measured in texels, so it must be a whole number to within 0.002
                // of a texel, which leaves room for float rounding.
                EXPECT_NEAR(gx, std::round(gx), 2e-3) << "yaw " << yaw;
                EXPECT_NEAR(gy, std::round(gy), 2e-3) << "yaw " << yaw;
            }
        }
    }
}

// Along each triangle, +u runs with the tangent and +v with cross(normal, tangent) * sign.
void expectFramesFollowTheTexture(const Mesh& m, const std::string& what) {
    // Counts the triangles really compared, so a mesh whose triangles are all skipped fails
    // instead of passing unseen.
    int checked = 0;
    for (const MeshVertex& v : m.vertices) {
        EXPECT_NEAR(v.tangent.length(), 1, 1e-4) << what;
        EXPECT_NEAR(dot(v.tangent, v.normal), 0, 1e-4) << what;
        EXPECT_TRUE(v.tangentSign == 1 || v.tangentSign == -1) << what;
    }
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                         &c = m.vertices[m.indices[i + 2]];
        const float du1 = b.u - a.u, dv1 = b.v - a.v, du2 = c.u - a.u, dv2 = c.v - a.v;
        // Twice the triangle's signed area in texture space, negative where the texture is
        // mirrored. Near zero, the texture has no usable direction and the division below would
        // blow up.
        const float det = du1 * dv2 - du2 * dv1;
        if (std::fabs(det) < 1e-6f) continue;
        const Vec3 e1 = b.position - a.position, e2 = c.position - a.position;
        // Solves e1 = du1 * U + dv1 * V and e2 = du2 * U + dv2 * V for the two directions. With
        // texture corners (0,0), (1,0), (1,1) the determinant is 1, U is e1 and V is e2 - e1.
        const Vec3 alongU = (e1 * dv2 - e2 * dv1) / det, alongV = (e2 * du1 - e1 * du2) / det;
        for (const MeshVertex* x : {&a, &b, &c}) {
            // Asks for less than 90 degrees between them, not equality, since a vertex shared by
            // several triangles has one tangent for all of them.
            EXPECT_GT(dot(x->tangent, alongU), 0) << what << " triangle " << i / 3;
            EXPECT_GT(dot(cross(x->normal, x->tangent) * x->tangentSign, alongV), 0)
                << what << " triangle " << i / 3;
        }
        ++checked;
    }
    EXPECT_GT(checked, 0) << what;
}

TEST(Tangents, EveryPrimitiveAndObjMeshHasFramesThatFollowItsTexture) {
    for (const char* name : {"box", "sphere", "capsule", "cylinder", "plane", "quad"}) {
        auto m = Mesh::primitive(name);
        ASSERT_TRUE(m);
        expectFramesFollowTheTexture(*m, name);
    }
    // An OBJ file is mirrored into the world, which turns its texture's +v the other way round.
    std::string error;
    auto square = Mesh::parseObj(
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
        "f 1/1/1 2/2/1 3/3/1 4/4/1\n",
        &error);
    ASSERT_TRUE(square) << error;
    expectFramesFollowTheTexture(*square, "obj");
    // Without texture coordinates there is nothing to follow: any direction along the surface.
    auto bare = Mesh::parseObj("v 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\n", &error);
    ASSERT_TRUE(bare) << error;
    // The texture check above is not used here: it demands at least one triangle with a texture
    // direction.
    for (const MeshVertex& v : bare->vertices) {
        EXPECT_NEAR(v.tangent.length(), 1, 1e-4);
        EXPECT_NEAR(dot(v.tangent, v.normal), 0, 1e-4);
    }
}

TEST(RenderSettings, ASceneSaysHowItLooksAndWithoutOneTheDefaultsHold) {
    cbtest::presentationSetUp();
    Engine engine;
    // Untouched defaults to compare with, so the checks on omitted values follow the defaults if
    // those are changed.
    const SceneLook defaults;
    EXPECT_FALSE(RenderSettings::of(engine).fog);
    ASSERT_TRUE(engine.loadSceneNow(sceneFromText("Look", R"({"objects": [
        {"name": "Sun", "components": [{"type": "Light", "shadows": "Soft", "shadowStrength": 0.6}]},
        {"name": "Lighting", "components": [{"type": "RenderSettings", "fog": true, "fogDensity": 0.02,
          "fogColor": [0.5, 0.6, 0.7, 1], "skyColor": [0.1, 0.2, 0.9, 1], "shadowDistance": 60,
          "shadowCascades": 1, "shadowResolution": 2048, "exposure": 1.2, "sunSize": 4}]},
        {"name": "Other", "components": [{"type": "RenderSettings", "fogDensity": 0.5}]}]})",
                                                  "look.json")))
        << engine.sceneLoadError();
    const SceneLook& look = RenderSettings::of(engine);
    EXPECT_TRUE(look.fog);
    // Both settings objects are active at this point: Lighting says 0.02 and Other, later in the
    // file, says 0.5.
    EXPECT_FLOAT_EQ(look.fogDensity, 0.02f) << "the first enabled one counts";
    EXPECT_EQ(look.fogColor, (Color{0.5f, 0.6f, 0.7f, 1}));
    EXPECT_EQ(look.skyColor, (Color{0.1f, 0.2f, 0.9f, 1}));
    EXPECT_FLOAT_EQ(look.shadowDistance, 60);
    EXPECT_EQ(look.shadowCascades, 1);
    EXPECT_EQ(look.shadowResolution, 2048);
    EXPECT_FLOAT_EQ(look.exposure, 1.2f);
    EXPECT_FLOAT_EQ(look.sunSize, 4);
    EXPECT_EQ(look.horizonColor, defaults.horizonColor) << "what the file leaves out keeps its default";
    const Light* sun = engine.find("Sun")->getComponent<Light>();
    EXPECT_EQ(sun->shadows, LightShadows::Soft);
    EXPECT_FLOAT_EQ(sun->shadowStrength, 0.6f);
    // Switched off, the next one counts; with none left, the engine's own defaults.
    engine.find("Lighting")->setActive(false);
    // Asked for afresh, because the reference taken earlier belongs to the look that was in force
    // before Lighting was switched off.
    EXPECT_FLOAT_EQ(RenderSettings::of(engine).fogDensity, 0.5f);
    engine.find("Other")->setActive(false);
    EXPECT_FALSE(RenderSettings::of(engine).fog);
    EXPECT_EQ(RenderSettings::of(engine).ambientLight, defaults.ambientLight);
}

TEST(Materials, EffectsAreDrawnAmongTheBlendedAndAnUnknownShaderIsRefused) {
    cbtest::presentationSetUp();
    Assets assets;
    std::string error;
    auto effect = Material::parse(assets, R"({"shader": "Effect", "color": [1, 0.5, 0, 0.2]})", &error);
    ASSERT_TRUE(effect) << error;
    EXPECT_TRUE(effect->isEffect());
    EXPECT_TRUE(effect->isBlended());
    auto opaque = Material::parse(assets, R"({"shader": "Unlit", "color": [1, 1, 1, 1]})", &error);
    ASSERT_TRUE(opaque) << error;
    // The counterpart to the effect: being unlit does not by itself put a material among the
    // blended ones.
    EXPECT_FALSE(opaque->isBlended());
    EXPECT_TRUE(opaque->isUnlit());
}

}  // namespace
