// Draws the fixture scene with a software OpenGL (SDL's offscreen driver, Mesa llvmpipe) and checks
// the pixels: a lit box in front of the camera, a text label, a radial fill at a quarter. Every check
// runs on both contexts the renderer draws on, OpenGL 3.3 core and OpenGL ES 3.0.
#include <cstdlib>
#include <filesystem>

#include "PresentationFixture.h"
#include "WindowTest.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/SceneFile.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"

using namespace cb;
using cbtest::Pixel;

namespace {

class GlScene : public cbtest::WindowTest<::testing::TestWithParam<GlApi>> {
  protected:
    void SetUp() override {
        cbtest::presentationSetUp(engine);
        ASSERT_NO_FATAL_FAILURE(openWindow(480, 320, GetParam()));
        ASSERT_TRUE(engine.loadSceneNow(
            sceneFromFile(std::string(cbtest::presentationData()) + "/fixture_scene.json")))
            << engine.sceneLoadError();
    }

    // Where the object is drawn (a label without a RectTransform of its own fills its parent).
    UiRect rectOf(const std::string& path) const {
        UiFrame f;
        EXPECT_TRUE(uiFrameOf(*engine.find(path), &f)) << path;
        return f.screen();
    }
};

TEST_P(GlScene, TheContextIsOfTheKindAskedFor) {
    const std::string version = window->glVersion();
    EXPECT_EQ(version.starts_with("OpenGL ES 3."), GetParam() == GlApi::Es30) << version;
    draw();
}

TEST_P(GlScene, TheBoxInFrontOfTheCameraIsLitOnItsFacesTowardTheLight) {
    draw();
    Camera* cam = Camera::main(engine);
    ASSERT_NE(cam, nullptr);
    Object* crate = engine.find("Crate");
    // The face toward the camera and the top face: both the crate's orange, the lit top brighter.
    const Vec3 front = cam->worldToScreenPoint(crate->transformPoint({0, 0, -0.45f}));
    const Vec3 top = cam->worldToScreenPoint(crate->transformPoint({0, 0.5f, 0}));
    const Pixel f = at(front.x, front.y), t = at(top.x, top.y);
    for (const Pixel& p : {f, t}) {
        EXPECT_GT(p.r, p.g + 30) << p.r << "," << p.g << "," << p.b;
        EXPECT_GT(p.g, p.b) << p.r << "," << p.g << "," << p.b;
    }
    EXPECT_GT(t.brightness(), f.brightness() + 20) << "the sun shines from above";
    // Ambient light alone gives about a quarter of the colour; lit faces have much more.
    EXPECT_GT(t.r, 120);
    // Away from everything, the camera's background shows.
    const Pixel sky = at(240, 310);
    EXPECT_NEAR(sky.r, 0.18 * 255, 2);
    EXPECT_NEAR(sky.b, 0.30 * 255, 2);
}

TEST_P(GlScene, TheTextLabelIsDrawnInItsRectangle) {
    draw();
    const UiRect label = rectOf("/UICanvas/TitlePanel/Title");
    int ink = 0, total = 0;
    for (float y = label.y0 + 1; y < label.y1 - 1; y += 1) {
        for (float x = label.x0 + 1; x < label.x1 - 1; x += 1) {
            ++total;
            if (at(x, y).brightness() > 600) ++ink;
        }
    }
    // Glyphs cover part of the rectangle, never all of it; the panel behind them stays dark.
    EXPECT_GT(ink, total / 20) << ink << " of " << total;
    EXPECT_LT(ink, total / 2) << ink << " of " << total;
    EXPECT_LT(at(label.x0 + 3, label.y0 + 3).brightness(), 300);
    // The same label with its text cleared leaves the panel plain.
    engine.find("/UICanvas/TitlePanel/Title")->getComponent<Text>()->text.clear();
    draw();
    int after = 0;
    for (float y = label.y0 + 1; y < label.y1 - 1; y += 1) {
        for (float x = label.x0 + 1; x < label.x1 - 1; x += 1) after += at(x, y).brightness() > 600;
    }
    EXPECT_EQ(after, 0);
}

// The atlas gets its first page from a glyph or a sprite; a UI of plain colour alone must make one too.
TEST_P(GlScene, ACanvasOfOnlyAPlainImageIsDrawn) {
    ASSERT_TRUE(engine.loadSceneNow(sceneFromText("Plain", R"({"objects": [{"name": "UICanvas",
        "components": [{"type": "Canvas"}], "children": [{"name": "Red", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0, 0], "anchorMax": [1, 1, 0]},
          {"type": "Image", "color": [1, 0, 0, 1]}]}]}]})",
                                                  "plain.json")))
        << engine.sceneLoadError();
    draw();
    const Pixel p = at(240, 160);
    EXPECT_GT(p.r, 240);
    EXPECT_LT(p.g + p.b, 20);
}

// A picture made in code is not held to the files' budget, but never beyond what the GPU takes.
TEST_P(GlScene, ATextureBeyondTheGpusLimitIsDrawnPlainWithOneError) {
    Log::setEcho(false);
    const int most = window->maxTextureSize();
    ASSERT_GT(most, 0);
    auto wide = Texture::fromPixels(most + 1, 1,
                                    std::vector<std::uint8_t>(static_cast<std::size_t>(most + 1) * 4, 200));
    wide->path = "wide";
    Image* img = engine.find("/UICanvas/Loading")->getComponent<Image>();
    ASSERT_TRUE(img);
    img->sprite.ptr = Sprite::of(wide);
    const auto mark = Log::written();
    draw();
    draw();
    std::vector<std::string> lines;
    for (const LogLine& l : Log::since(mark)) lines.push_back(l.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"texture wide (" + std::to_string(most + 1) +
                                               "x1) is larger than this GPU's " + std::to_string(most) + "x" +
                                               std::to_string(most) + "; drawn white"}));
    Log::setEcho(true);
}

TEST_P(GlScene, ARadialFillAtAQuarterCoversOneQuadrant) {
    draw();
    const UiRect r = rectOf("/UICanvas/Loading");
    auto green = [](Pixel p) { return p.g > 180 && p.r < 80 && p.b < 100; };
    const float qx[2] = {r.x0 + r.width() * 0.25f, r.x0 + r.width() * 0.75f};
    const float qy[2] = {r.y0 + r.height() * 0.25f, r.y0 + r.height() * 0.75f};
    // From the bottom, clockwise: the bottom-left quadrant and nothing else.
    EXPECT_TRUE(green(at(qx[0], qy[0])));
    EXPECT_FALSE(green(at(qx[1], qy[0])));
    EXPECT_FALSE(green(at(qx[0], qy[1])));
    EXPECT_FALSE(green(at(qx[1], qy[1])));
    int filled = 0, total = 0;
    for (float y = r.y0; y < r.y1; y += 1) {
        for (float x = r.x0; x < r.x1; x += 1) {
            ++total;
            filled += green(at(x, y));
        }
    }
    EXPECT_NEAR(static_cast<double>(filled) / total, 0.25, 0.02);
}

TEST_P(GlScene, TheWholeUiGoesOutInAFewDrawCalls) {
    draw();
    const RenderStats s = window->stats();
    EXPECT_GE(s.uiQuads, 5);
    EXPECT_LE(s.uiDrawCalls, 2) << "glyphs, sprites and plain quads share one atlas";
    EXPECT_EQ(s.cameras, 1);
    EXPECT_GE(s.instances, 4);
}

TEST_P(GlScene, AScreenshotIsAPngOfTheFrame) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("cb_shot_" + std::to_string(::getpid()) + ".png");
    window->requestScreenshot(file.string());
    draw();
    ASSERT_TRUE(std::filesystem::exists(file));
    int w = 0, h = 0, n = 0;
    std::unique_ptr<Texture> unused;
    std::string error;
    auto tex = Texture::open(file.string(), &error);
    ASSERT_TRUE(tex) << error;
    EXPECT_EQ(tex->width, 480);
    EXPECT_EQ(tex->height, 320);
    // Top row first in the file, as in the captured frame.
    const std::vector<std::uint8_t>& px = tex->pixels();
    ASSERT_EQ(px.size(), pixels.size());
    EXPECT_TRUE(std::equal(px.begin(), px.end(), pixels.begin()));
    (void)w, (void)h, (void)n;
    std::filesystem::remove(file);
}

// A full disk: the writer's refusal is said, counted, and never reported as a written screenshot.
TEST_P(GlScene, AScreenshotThatCannotBeWrittenIsSaidToHaveFailed) {
    Log::setEcho(false);
    const auto mark = Log::written();
    window->requestScreenshot("/dev/full");
    draw();
    EXPECT_EQ(window->failedScreenshots(), 1);
    std::vector<std::string> lines;
    for (const LogLine& l : Log::since(mark)) lines.push_back(l.text);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"screenshot: cannot write /dev/full: No space left on device"}));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    // A folder that is not there: nothing written, nothing left behind.
    const std::filesystem::path missing =
        std::filesystem::temp_directory_path() / "cb_no_such_folder" / "a.png";
    window->requestScreenshot(missing.string());
    draw();
    EXPECT_EQ(window->failedScreenshots(), 2);
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
    Log::setEcho(true);
}

TEST_P(GlScene, ATapOnTheDrawnButtonCallsItsBinding) {
    draw();
    const UiRect r = rectOf("/UICanvas/PlayButton");
    AudioSystem* audio = AudioSystem::of(engine);
    ASSERT_NE(audio, nullptr);
    const std::size_t mark = audio->mark();
    // A real click: pointer over the button, the primary button down one frame and up the next.
    engine.input().pointerMoved(r.centerX(), r.centerY());
    engine.input().press(Key::Mouse0);
    engine.frame(1.0 / 60);
    EXPECT_FALSE(audio->startedSince(mark, "click")) << "a click is a press and a release";
    engine.frame(1.0 / 60);
    EXPECT_TRUE(audio->startedSince(mark, "click"));
}

// The device pump, fed with events as SDL would deliver them.
TEST_P(GlScene, ThePumpMapsKeysTouchesAndFocusIntoTheEngine) {
    key(SDLK_a, SDL_SCANCODE_A, true);
    // A touch, and the mouse click SDL makes up from it, which must not count twice.
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 77;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.25f;
    SDL_PushEvent(&finger);
    SDL_Event fake{};
    fake.type = SDL_MOUSEBUTTONDOWN;
    fake.button.which = SDL_TOUCH_MOUSEID;
    fake.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&fake);
    frame();
    const Input& in = engine.input();
    EXPECT_TRUE(in.down(Key::A));
    EXPECT_FALSE(in.held(Key::Mouse0)) << "the made-up mouse click is dropped";
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].id, 0) << "fingers get small ids";
    EXPECT_EQ(in.touches()[0].phase, Touch::Phase::Began);
    EXPECT_NEAR(in.touches()[0].x, 120, 1e-3);
    EXPECT_NEAR(in.touches()[0].y, 240, 1e-3) << "from the bottom";
    frame();
    EXPECT_EQ(engine.input().touches()[0].phase, Touch::Phase::Stationary);

    // Losing focus pauses sound and lets go of everything held; regaining it resumes.
    AudioSystem* audio = AudioSystem::of(engine);
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    frame();
    EXPECT_TRUE(audio->paused());
    EXPECT_FALSE(engine.input().held(Key::A));
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(window->pumpEvents(engine));
    EXPECT_FALSE(audio->paused());

    event(SDL_QUIT);
    EXPECT_FALSE(window->pumpEvents(engine)) << "closing the window ends the loop";
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Contexts, GlScene, ::testing::Values(GlApi::Desktop33, GlApi::Es30),
                         [](const ::testing::TestParamInfo<GlApi>& p) {
                             return p.param == GlApi::Es30 ? "es30" : "gl33";
                         });
