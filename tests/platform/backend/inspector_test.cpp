// The inspector in a real window (SDL's offscreen driver, Mesa llvmpipe), on both contexts the renderer
// draws on: F1 opens and closes it over the game, and what it takes of the input (clicks on its panels,
// keys while one of its fields is typed into) never reaches the game. Events are pushed as SDL would
// deliver them.
#include "platform/backend/Inspector.h"

#include <SDL.h>

#include <cstdlib>

#include "PresentationFixture.h"
#include "platform/audio/AudioSystem.h"
#include "platform/backend/DesktopWindow.h"
#include "platform/engine/SceneFile.h"
#include "platform/ui/UiLayout.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define CB_LSAN_OFF() __lsan_disable()
#define CB_LSAN_ON() __lsan_enable()
#else
#define CB_LSAN_OFF()
#define CB_LSAN_ON()
#endif

using namespace cb;

namespace {

constexpr int kWidth = 960, kHeight = 540;

class InspectorInAWindow : public ::testing::TestWithParam<GlApi> {
  protected:
    // Mesa keeps allocations for the life of the process; the leak check sits out the GL tests.
    InspectorInAWindow() { CB_LSAN_OFF(); }
    ~InspectorInAWindow() override { CB_LSAN_ON(); }

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        cbtest::presentationSetUp(engine);
        DesktopOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.hidden = true;
        o.audio = false;
        o.vsync = false;
        o.gles = GetParam() == GlApi::Es30;
        std::string error;
        window = installDesktopPresentation(engine, o, &error);
        ASSERT_NE(window, nullptr) << error;
        inspector = window->inspector();
        ASSERT_NE(inspector, nullptr);
        ASSERT_TRUE(engine.loadSceneNow(
            sceneFromFile(std::string(cbtest::presentationData()) + "/fixture_scene.json")))
            << engine.sceneLoadError();
    }

    // One frame as the game loop runs it, its picture kept.
    void frame() {
        ASSERT_TRUE(window->pumpEvents(engine));
        window->captureNextFrame();
        engine.frame(1.0 / 60);
        int w = 0, h = 0;
        pixels = window->capturedFrame(&w, &h);
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
        EXPECT_EQ(window->glError(), 0u) << "no call the context refuses";
    }
    void key(SDL_Keycode sym, SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = code;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    // A key pressed for a frame and let go the next.
    void tap(SDL_Keycode sym, SDL_Scancode code) {
        key(sym, code, true);
        frame();
        key(sym, code, false);
        frame();
    }
    // A left click at a point of the window (from its top-left corner), down for a frame, up the next.
    void click(float x, float y) {
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.x = static_cast<int>(x);
        move.motion.y = static_cast<int>(y);
        SDL_PushEvent(&move);
        SDL_Event b{};
        b.type = SDL_MOUSEBUTTONDOWN;
        b.button.button = SDL_BUTTON_LEFT;
        b.button.state = SDL_PRESSED;
        b.button.x = static_cast<int>(x);
        b.button.y = static_cast<int>(y);
        SDL_PushEvent(&b);
        frame();
        mouseSeen = engine.input().held(Key::Mouse0);
        b.type = SDL_MOUSEBUTTONUP;
        b.button.state = SDL_RELEASED;
        SDL_PushEvent(&b);
        frame();
    }
    const Inspector::Panel& panel(const std::string& name) {
        for (const Inspector::Panel& p : inspector->panels()) {
            if (p.name == name) return p;
        }
        ADD_FAILURE() << "no panel " << name;
        static const Inspector::Panel none{};
        return none;
    }
    // Mean brightness of a rectangle given from the window's top-left corner.
    double brightness(float x, float y, float w, float h) const {
        double sum = 0;
        int n = 0;
        for (int py = static_cast<int>(y); py < static_cast<int>(y + h); py += 2) {
            for (int px = static_cast<int>(x); px < static_cast<int>(x + w); px += 2) {
                const std::uint8_t* p =
                    &pixels[(static_cast<std::size_t>(py) * kWidth + static_cast<std::size_t>(px)) * 4];
                sum += p[0] + p[1] + p[2];
                ++n;
            }
        }
        return sum / n;
    }
    // Where the fixture's play button is, from the window's top-left corner.
    std::pair<float, float> playButton() {
        UiRect r;
        EXPECT_TRUE(uiScreenRect(*engine.find("/UICanvas/PlayButton"), &r));
        return {r.centerX(), static_cast<float>(kHeight) - r.centerY()};
    }

    Engine engine;
    DesktopWindow* window = nullptr;
    Inspector* inspector = nullptr;
    std::vector<std::uint8_t> pixels;
    bool mouseSeen = false;
};

TEST_P(InspectorInAWindow, F1OpensItOverTheGameAndClosesIt) {
    frame();
    EXPECT_FALSE(inspector->isOpen()) << "closed at start";
    const std::vector<std::uint8_t> game = pixels;
    key(SDLK_F1, SDL_SCANCODE_F1, true);
    frame();
    EXPECT_FALSE(engine.input().held(Key::F1)) << "its key is not the game's";
    key(SDLK_F1, SDL_SCANCODE_F1, false);
    frame();
    ASSERT_TRUE(inspector->isOpen());
    // Its panels are drawn over the game: nearly opaque and dark where nothing is written on them (the
    // empty object panel below its hint), with a lighter title bar.
    const Inspector::Panel& object = panel("Object");
    ASSERT_GT(object.height, 200);
    const std::vector<std::uint8_t> open = pixels;
    pixels = game;
    const double before = brightness(object.x + 20, object.y + 80, object.width - 40, 100);
    pixels = open;
    const double drawn = brightness(object.x + 20, object.y + 80, object.width - 40, 100);
    EXPECT_LT(drawn, 70);
    EXPECT_GT(before, drawn + 30) << "the panel covers the game";
    EXPECT_GT(brightness(object.x + 30, object.y + 3, 60, 12), drawn + 20) << "its title bar";
    EXPECT_EQ(panel("Scene").name, "Scene");
    EXPECT_EQ(panel("Object").name, "Object");
    EXPECT_EQ(panel("Log").name, "Log");
    EXPECT_EQ(panel("Times").name, "Times");

    tap(SDLK_F1, SDL_SCANCODE_F1);
    EXPECT_FALSE(inspector->isOpen());
    EXPECT_EQ(pixels, game) << "closed, the game alone is drawn again";
}

TEST_P(InspectorInAWindow, AClickOnAPanelStaysWithTheInspector) {
    AudioSystem* audio = AudioSystem::of(engine);
    frame();
    const auto [x, y] = playButton();
    // Closed, a click on the game's button presses it.
    std::size_t mark = audio->mark();
    click(x, y);
    EXPECT_TRUE(mouseSeen);
    EXPECT_TRUE(audio->startedSince(mark, "click"));
    tap(SDLK_F1, SDL_SCANCODE_F1);
    ASSERT_TRUE(inspector->isOpen());
    ASSERT_TRUE(panel("Times").contains(x, y)) << "the button lies under the times panel";
    mark = audio->mark();
    const float pointerBefore = engine.input().pointerX();
    click(x, y);
    EXPECT_FALSE(mouseSeen) << "the press went to the panel";
    EXPECT_FALSE(audio->startedSince(mark, "click")) << "the button under the panel is not pressed";
    EXPECT_EQ(engine.input().pointerX(), pointerBefore) << "the pointer over a panel is not the game's";
    // Beside the panels the game has the mouse as before.
    const Inspector::Panel& scene = panel("Scene");
    click(scene.x + scene.width + 40, scene.y + 40);
    EXPECT_TRUE(mouseSeen);
}

TEST_P(InspectorInAWindow, KeysTypedIntoAFieldStayWithTheInspector) {
    tap(SDLK_F1, SDL_SCANCODE_F1);
    ASSERT_TRUE(inspector->isOpen());
    // With no field being typed into, the game keeps the keyboard.
    key(SDLK_a, SDL_SCANCODE_A, true);
    frame();
    EXPECT_TRUE(engine.input().held(Key::A));
    key(SDLK_a, SDL_SCANCODE_A, false);
    frame();
    // The log's filter is the Log panel's first row, under its title bar.
    const Inspector::Panel& log = panel("Log");
    click(log.x + 60, log.y + 36);
    ASSERT_TRUE(inspector->typing());
    key(SDLK_a, SDL_SCANCODE_A, true);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.text[0] = 'a';
    SDL_PushEvent(&text);
    frame();
    EXPECT_FALSE(engine.input().held(Key::A)) << "typed into the filter, not pressed in the game";
    key(SDLK_a, SDL_SCANCODE_A, false);
    frame();
    // Escape leaves the field; the keyboard is the game's again.
    tap(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(inspector->typing());
    key(SDLK_a, SDL_SCANCODE_A, true);
    frame();
    EXPECT_TRUE(engine.input().held(Key::A));
}

INSTANTIATE_TEST_SUITE_P(Contexts, InspectorInAWindow, ::testing::Values(GlApi::Desktop33, GlApi::Es30),
                         [](const ::testing::TestParamInfo<GlApi>& p) {
                             return p.param == GlApi::Es30 ? "es30" : "gl33";
                         });

}  // namespace
