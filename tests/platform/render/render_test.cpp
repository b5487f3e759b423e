// Matrices, meshes, materials, textures and cameras: everything of drawing that needs no GPU.
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "PresentationFixture.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Screen.h"

using namespace cb;

namespace {

void expectNear(Vec3 a, Vec3 b, const std::string& what, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

TEST(Matrices, AgreeWithObjectTransforms) {
    Engine engine;
    Object* parent = engine.createObject("Parent");
    parent->setPosition({1, 2, 3});
    parent->setEulerAngles({10, 70, -20});
    parent->setLocalScale({2, 2, 2});
    Object* child = engine.createObject("Child", parent);
    child->setLocalPosition({0.5f, -1, 4});
    child->setLocalEulerAngles({-30, 15, 5});
    const Mat4 m = Mat4::trs(child->position(), child->rotation(), child->lossyScale());
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0.3f, -2, 7}}) {
        expectNear(m.transformPoint(p), child->transformPoint(p), "point");
    }
    expectNear(m.inverse().transformPoint(m.transformPoint({3, 4, 5})), {3, 4, 5}, "inverse");
    // The view of a camera puts what it looks at on its +Z axis.
    const Mat4 view = Mat4::view(child->position(), child->rotation());
    expectNear(view.transformPoint(child->position() + child->forward() * 5), {0, 0, 5}, "view", 1e-3f);
}

TEST(Meshes, PrimitivesFaceOutwardAndFitTheirBounds) {
    struct Case {
        const char* name;
        Vec3 size;
    } cases[] = {{"box", {1, 1, 1}},      {"sphere", {1, 1, 1}},  {"capsule", {1, 2, 1}},
                 {"cylinder", {1, 2, 1}}, {"plane", {10, 0, 10}}, {"quad", {1, 1, 0}}};
    for (const Case& c : cases) {
        auto m = Mesh::primitive(c.name);
        ASSERT_TRUE(m) << c.name;
        expectNear(m->boundsMax - m->boundsMin, c.size, c.name, 1e-3f);
        int wrong = 0;
        for (std::size_t i = 0; i < m->indices.size(); i += 3) {
            const Vec3 a = m->vertices[m->indices[i]].position, b = m->vertices[m->indices[i + 1]].position,
                       d = m->vertices[m->indices[i + 2]].position;
            const Vec3 n = cross(b - a, d - a);
            if (n.lengthSquared() < 1e-12f) continue;
            // Outward: away from the middle for solids, up for the plane, toward -Z for the quad.
            const Vec3 out = std::string(c.name) == "plane"  ? Vec3{0, 1, 0}
                             : std::string(c.name) == "quad" ? Vec3{0, 0, -1}
                                                             : (a + b + d) / 3 - m->boundsCenter;
            // Front faces wind counter-clockwise on screen: in this left-handed world their cross
            // product points inward.
            if (dot(n, out) >= 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << c.name;
        for (const MeshVertex& v : m->vertices) EXPECT_NEAR(v.normal.length(), 1, 1e-3) << c.name;
    }
    EXPECT_FALSE(Mesh::primitive("teapot"));
}

TEST(Meshes, ObjFilesAreMirroredIntoTheWorldWithTheirFacesKept) {
    // A unit square facing +Z in a right-handed file (counter-clockwise seen from +Z), with a quad face.
    const char* square =
        "# square\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
        "f 1/1/1 2/2/1 3/3/1 4/4/1\n";
    std::string error;
    auto m = Mesh::parseObj(square, &error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->triangleCount(), 2u);
    EXPECT_EQ(m->vertices.size(), 4u);
    EXPECT_NEAR(m->boundsMin.x, -1, 1e-6) << "x mirrored";
    // Facing the file's viewer still: -Z here is toward the default camera, which sits at -Z.
    const Vec3 a = m->vertices[m->indices[0]].position, b = m->vertices[m->indices[1]].position,
               c = m->vertices[m->indices[2]].position;
    EXPECT_LT(dot(cross(b - a, c - a), m->vertices[0].normal), 0);
    EXPECT_NEAR(m->vertices[0].normal.z, 1, 1e-6);
    // Negative indices count from the end; a face without normals gets a flat one.
    auto tri = Mesh::parseObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n", &error);
    ASSERT_TRUE(tri) << error;
    EXPECT_NEAR(tri->vertices[0].normal.length(), 1, 1e-5);
    struct Bad {
        const char* text;
        const char* error;
    } bad[] = {{"v 0 0\n", "line 1: expected three numbers"},
               {"v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3: a face needs three corners"},
               {"v 0 0 0\nf 1 2 3\n", "line 2: face refers to a missing vertex"},
               {"v 0 0 0\nf 1/x 1 1\n", "bad face corner"},
               {"# nothing\n", "no faces"}};
    for (const Bad& x : bad) {
        EXPECT_FALSE(Mesh::parseObj(x.text, &error)) << x.text;
        EXPECT_NE(error.find(x.error), std::string::npos) << error;
    }
}

class Assets_ : public ::testing::Test {
  protected:
    void SetUp() override {
        cbtest::presentationSetUp();
        dir = std::filesystem::temp_directory_path() / ("cb_assets_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "textures");
        std::filesystem::copy_file(CELLBLOCK_SOURCE_DIR "/assets/textures/checker.png",
                                   dir / "textures/checker.png");
        engine.assets().setRoot(dir.string());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    std::filesystem::path dir;
    Engine engine;
};

TEST_F(Assets_, MaterialsLoadTheirTexturesAndAreShared) {
    write("stone.json", R"({"color": [0.5, 0.5, 0.5], "textures": {"_MainTex": "textures/checker.png"},
        "colors": {"_EmissionColor": [1, 0, 0, 1]}, "floats": {"_Glossiness": 0.3}, "keywords": ["_DETAIL_MULX2"]})");
    std::string error;
    auto m = engine.assets().load<Material>("stone.json", &error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->color(), (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(m->color("_EmissionColor"), (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(m->getFloat("_Glossiness"), 0.3f);
    EXPECT_TRUE(m->isKeywordEnabled("_DETAIL_MULX2"));
    ASSERT_TRUE(m->texture("_MainTex"));
    EXPECT_EQ(m->texture("_MainTex")->width, 64);
    EXPECT_EQ(m->texture("_MainTex"), engine.assets().load<Texture>("textures/checker.png"))
        << "textures are shared too";
    // Two renderers of one material see one change.
    auto* a = engine.createObject("A")->addComponent<MeshRenderer>();
    auto* b = engine.createObject("B")->addComponent<MeshRenderer>();
    a->material.ptr = engine.assets().load<Material>("stone.json");
    b->material.ptr = engine.assets().load<Material>("stone.json");
    a->material->setColor("_Color", {0, 1, 0, 1});
    a->material->disableKeyword("_DETAIL_MULX2");
    a->material->setTexture("_BumpMap", engine.assets().load<Texture>("textures/checker.png"));
    EXPECT_EQ(b->material->color(), (Color{0, 1, 0, 1}));
    EXPECT_FALSE(b->material->isKeywordEnabled("_DETAIL_MULX2"));
    EXPECT_TRUE(b->material->hasTexture("_BumpMap"));
    // Fresh materials: white, no emission, nothing else.
    Material plain;
    EXPECT_EQ(plain.color(), Color::white());
    EXPECT_EQ(plain.color("_EmissionColor"), Color::black());
    EXPECT_EQ(plain.color("_SpecColor"), Color::clear());
    EXPECT_FALSE(plain.texture("_MainTex"));
}

TEST_F(Assets_, BadMaterialAndTextureFilesAreRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"not json", "not a JSON object"},
        {R"({"shader": "Toon"})", "/shader"},
        {R"({"color": [1, 1]})", "/color"},
        {R"({"colors": {"_EmissionColor": "red"}})", "/colors/_EmissionColor"},
        {R"({"textures": {"_MainTex": "textures/none.png"}})", "/textures/_MainTex: not a readable image"},
        {R"({"keywords": "_DETAIL_MULX2"})", "/keywords"},
        {R"({"glossy": true})", "/glossy: unknown key"},
        {R"({"textures": {"_MainTex": "../outside.png"}})",
         "/textures/_MainTex: the path must stay inside the asset folder"},
        {R"({"textures": {"_MainTex": "/etc/passwd"}})", "must stay inside the asset folder"},
        {R"({"textures": {"_MainTex": "textures/../../x.png"}})", "must stay inside the asset folder"},
    };
    for (const Case& c : cases) {
        write("bad.json", c.text);
        engine.assets().clearCache();
        std::string error;
        EXPECT_FALSE(engine.assets().load<Material>("bad.json", &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
        EXPECT_EQ(error.rfind("bad.json: ", 0), 0u) << error;
    }
    write("textures/broken.png", "\x89PNG but not really");
    std::string error;
    EXPECT_FALSE(engine.assets().load<Texture>("textures/broken.png", &error));
    EXPECT_NE(error.find("not a readable image"), std::string::npos) << error;
    // A texture loads its size only; the pixels come when asked for.
    auto t = engine.assets().load<Texture>("textures/checker.png", &error);
    ASSERT_TRUE(t) << error;
    ASSERT_EQ(t->pixels().size(), 64u * 64u * 4u);
    EXPECT_EQ(t->pixels()[3], 255);
    auto s = engine.assets().load<Sprite>("textures/checker.png", &error);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->texture, t);
    EXPECT_EQ(s->width, 64);
    EXPECT_FALSE(engine.assets().load<Mesh>("meshes/crate.fbx", &error));
    EXPECT_NE(error.find(".obj"), std::string::npos) << error;
}

// Only the header is read: a PNG that claims a huge picture costs nothing to refuse.
TEST_F(Assets_, ImagesLargerThanTheBudgetAreRefusedFromTheirHeader) {
    auto png = [&](std::uint32_t w, std::uint32_t h) {
        std::string bytes = "\x89PNG\r\n\x1a\n";
        auto be32 = [&](std::uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(v >> shift & 0xFF);
        };
        be32(13);
        bytes += "IHDR";
        be32(w);
        be32(h);
        bytes += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
        be32(0);                                          // the reader leaves the CRC unchecked
        return bytes;
    };
    struct Case {
        std::uint32_t w, h;
        bool ok;
    } cases[] = {{8192, 8192, true}, {8192, 1, true},       {8193, 1, false},
                 {1, 8193, false},   {16384, 16384, false}, {1, 1u << 24, false}};
    for (const Case& c : cases) {
        const std::string name = "textures/" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
        write(name, png(c.w, c.h));
        std::string error;
        auto t = engine.assets().load<Texture>(name, &error);
        EXPECT_EQ(t != nullptr, c.ok) << name << ": " << error;
        if (!c.ok) {
            EXPECT_NE(error.find("is larger than 8192x8192 pixels"), std::string::npos) << error;
        }
    }
}

// Images that made the image decoder ask for more than their size holds: PNGs kept from fuzzing (a
// damaged stream it inflated on, a chunk after the pixel data that claims gigabytes), each asking for
// 2 GB; a 32x32 one whose stream inflates to 8 MB, inflated whole; a PNM it read past the end of. Each
// is drawn plain with one error that says why.
TEST_F(Assets_, AnImageWhosePixelDataRunsPastItsSizeIsNotDecoded) {
    auto kept = [](const char* name) {
        std::ifstream in(std::string(CELLBLOCK_SOURCE_DIR) + "/fuzz/regressions/texture/" + name,
                         std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string bytes = "\x89PNG\r\n\x1a\n";
    auto be32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(v >> shift & 0xFF);
    };
    be32(13);
    bytes += "IHDR";
    be32(32);
    be32(32);
    bytes += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0);
    const std::string raw(8u << 20, '\0');
    std::string packed(compressBound(raw.size()), '\0');
    uLongf packedSize = packed.size();
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                        reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9),
              Z_OK);
    packed.resize(packedSize);
    be32(static_cast<std::uint32_t>(packed.size()));
    bytes += "IDAT" + packed;
    be32(0);
    be32(0);
    bytes += "IEND";
    be32(0);
    struct Case {
        const char* name;
        std::string file;
        const char* said;
    } cases[] = {
        {"textures/cut.png", kept("png-inflates-without-end"), "(its pixel data is damaged)"},
        // Whole pixel data, then a chunk that claims gigabytes the file does not hold.
        {"textures/long.png", kept("png-chunk-longer-than-file"), "(a chunk runs past the end of the file)"},
        // A 16-bit PNM without its pixels: the decoder read past the end of the file.
        {"textures/short.ppm", kept("pnm-cut-short-16-bit"), "(its pixel data is cut short)"},
        {"textures/bomb.png", bytes, "its pixel data inflates to more than its 4192 bytes can hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.name, c.file);
        std::string error;
        auto t = engine.assets().load<Texture>(c.name, &error);
        ASSERT_TRUE(t) << error;
        const auto mark = Log::written();
        EXPECT_TRUE(t->pixels().empty());
        const auto lines = Log::since(mark);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::Error);
        EXPECT_NE(lines[0].text.find(c.said), std::string::npos) << lines[0].text;
    }
    // Sound images beside them decode as before.
    std::string error;
    write("textures/whole.ppm", "P6 2 2 255\n" + std::string(12, '\x7f'));
    auto whole = engine.assets().load<Texture>("textures/whole.ppm", &error);
    ASSERT_TRUE(whole) << error;
    EXPECT_EQ(whole->pixels().size(), 2u * 2u * 4u);
    auto checker = engine.assets().load<Texture>("textures/checker.png", &error);
    ASSERT_TRUE(checker) << error;
    EXPECT_EQ(checker->pixels().size(), 64u * 64u * 4u);
}

// A part's far level is read from NAME.far.obj beside it and drawn beyond kFarLevelDistance as a
// 60-degree view sees it: nearer through a zoomed or wider lens, farther for a larger object.
TEST_F(Assets_, AMeshsFarLevelIsChosenByTheDistanceTheCameraSeesItAt) {
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    write("part.obj", tri + "v 1 1 0\nf 2 4 3\n");
    write("part.far.obj", tri);
    write("broken.obj", tri);
    write("broken.far.obj", "# nothing\n");
    std::string error;
    auto part = engine.assets().load<Mesh>("part.obj", &error);
    ASSERT_TRUE(part) << error;
    ASSERT_EQ(part->levels.size(), 1u);
    const std::shared_ptr<Mesh> far = part->levels[0].mesh;
    EXPECT_EQ(far->triangleCount(), 1u);
    EXPECT_TRUE(far->levels.empty());
    EXPECT_TRUE(engine.assets().load<Mesh>("part.far.obj")->levels.empty())
        << "a far level has no level of its own";
    const std::size_t mark = Log::written();
    auto broken = engine.assets().load<Mesh>("broken.obj", &error);
    ASSERT_TRUE(broken) << "a far file that is no mesh leaves the near one drawn at every distance";
    EXPECT_TRUE(broken->levels.empty());
    ASSERT_EQ(Log::since(mark).size(), 1u);
    EXPECT_NE(Log::since(mark)[0].text.find("broken.far.obj"), std::string::npos);

    Object* o = engine.createObject("Cam");
    auto* cam = o->addComponent<Camera>();
    struct Case {
        float fieldOfView, along, scale;
        bool orthographic;
        bool far;
    };
    const float d = kFarLevelDistance;
    for (const Case& c : {Case{60, d * 0.5f, 1, false, false}, Case{60, d - 0.1f, 1, false, false},
                          Case{60, d + 0.1f, 1, false, true}, Case{60, d * 4, 1, false, true},
                          Case{30, d * 1.5f, 1, false, false},  // zoomed in: still near
                          Case{90, d * 0.7f, 1, false, true},   // wide: already far
                          Case{60, d * 1.5f, 2, false, false},  // twice the size: near to twice as far
                          Case{60, d * 0.1f, 1, true, false},   // orthographic: by its size, not how far
                          Case{60, d * 0.1f, 0, false, false}}) {
        cam->fieldOfView = c.fieldOfView;
        cam->orthographic = c.orthographic;
        cam->orthographicSize = 5;
        const Vec3 at = o->position() + Vec3{0.3f, -0.2f, 1}.normalized() * c.along;
        const std::shared_ptr<Mesh>& chosen = part->levelFor(part, cam->levelDistance(at, c.scale));
        EXPECT_EQ(chosen == far, c.far) << "fov " << c.fieldOfView << ", " << c.along << " m, scale "
                                        << c.scale << (c.orthographic ? ", orthographic" : "");
    }
    cam->orthographic = true;
    cam->orthographicSize = 20;
    EXPECT_EQ(part->levelFor(part, cam->levelDistance(o->position(), 1)), far)
        << "an orthographic view of 40 m is seen as from far";
}

// Every person's part and the sphere have a far level of a fraction of the triangles that keeps their
// shape: the same bounds to a few millimetres, so the switch shows no jump in size.
TEST(Meshes, TheShippedFarLevelsAreCoarserAndKeepTheirShape) {
    cbtest::presentationSetUp();
    Engine engine;
    engine.assets().setRoot(CELLBLOCK_SOURCE_DIR "/assets");
    std::vector<std::string> paths{"primitives/sphere"};
    for (const char* name : {"backpack", "cap", "forearm", "head", "helmet", "pelvis", "shin", "thigh",
                             "torso", "upper_arm", "vest"})
        paths.push_back(std::string("meshes/character/") + name + ".obj");
    for (const std::string& path : paths) {
        std::string error;
        auto near = engine.assets().load<Mesh>(path, &error);
        ASSERT_TRUE(near) << error;
        ASSERT_EQ(near->levels.size(), 1u) << path;
        const Mesh& far = *near->levels[0].mesh;
        EXPECT_LE(far.triangleCount() * 3, near->triangleCount()) << path;
        const float tolerance = std::max(0.004f, near->boundsRadius * 0.05f);
        expectNear(far.boundsMin, near->boundsMin, path, tolerance);
        expectNear(far.boundsMax, near->boundsMax, path, tolerance);
    }
}

TEST(Cameras, ProjectAndUnprojectScreenPoints) {
    Engine engine;
    Screen::of(engine).setSize(800, 600);
    Object* o = engine.createObject("Cam");
    o->setTag("MainCamera");
    o->setPosition({0, 2, -10});
    o->setEulerAngles({10, 20, 0});
    auto* cam = o->addComponent<Camera>();
    const Vec3 ahead = o->position() + o->forward() * 7;
    const Vec3 s = cam->worldToScreenPoint(ahead);
    EXPECT_NEAR(s.x, 400, 1e-2);
    EXPECT_NEAR(s.y, 300, 1e-2);
    EXPECT_NEAR(s.z, 7, 1e-3);
    for (Vec3 p : {Vec3{1, 0, 0}, Vec3{-3, 4, 5}}) {
        const Vec3 sp = cam->worldToScreenPoint(p);
        const ScreenRay ray = cam->screenPointToRay(sp.x, sp.y);
        const Vec3 toP = (p - ray.origin).normalized();
        EXPECT_GT(dot(toP, ray.direction), 0.99999f);
    }
    // A point up and to the right of the view's middle lands up and to the right on screen.
    const Vec3 ur = cam->worldToScreenPoint(ahead + o->up() + o->right());
    EXPECT_GT(ur.x, 400);
    EXPECT_GT(ur.y, 300);
    EXPECT_EQ(Camera::main(engine), cam);
    auto* second = engine.createObject("Other")->addComponent<Camera>();
    second->depth = -1;
    EXPECT_EQ(Camera::allCameras(engine), (std::vector<Camera*>{second, cam}));
    o->setActive(false);
    EXPECT_EQ(Camera::main(engine), nullptr);
}

}  // namespace
