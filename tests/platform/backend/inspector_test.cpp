// The inspector in a real window (SDL's offscreen driver, Mesa llvmpipe), on both contexts the renderer
// draws on: F1 opens and closes it over the game, and what it takes of the input (clicks on its panels,
// keys while one of its fields is typed into) never reaches the game. Events are pushed as SDL would
// deliver them.
#include "platform/backend/Inspector.h"

#include <SDL.h>

#include "PresentationFixture.h"
#include "WindowTest.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/SceneFile.h"
#include "platform/ui/UiLayout.h"

using namespace cb;

namespace {

constexpr int kWidth = 960, kHeight = 540;

class InspectorInAWindow : public cbtest::WindowTest<::testing::TestWithParam<GlApi>> {
  protected:
    void SetUp() override {
        cbtest::presentationSetUp(engine);
        ASSERT_NO_FATAL_FAILURE(openWindow(kWidth, kHeight, GetParam()));
        inspector = window->inspector();
        ASSERT_NE(inspector, nullptr);
        ASSERT_TRUE(engine.loadSceneNow(
            sceneFromFile(std::string(cbtest::presentationData()) + "/fixture_scene.json")))
            << engine.sceneLoadError();
    }

    // A key pressed for a frame and let go the next.
    void tap(SDL_Keycode sym, SDL_Scancode code) {
        key(sym, code, true);
        draw();
        key(sym, code, false);
        draw();
    }
    // A left click at a point of the window (from its top-left corner), down for a frame, up the next;
    // `mouseSeen` says whether the game held the button while it was down.
    void click(float x, float y) {
        press(x, y);
        draw();
        mouseSeen = engine.input().held(Key::Mouse0);
        release(x, y);
        draw();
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
                sum += at(static_cast<float>(px), static_cast<float>(height - 1 - py)).brightness();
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

    Inspector* inspector = nullptr;
    bool mouseSeen = false;
};

TEST_P(InspectorInAWindow, F1OpensItOverTheGameAndClosesIt) {
    draw();
    EXPECT_FALSE(inspector->isOpen()) << "closed at start";
    const std::vector<std::uint8_t> game = pixels;
    key(SDLK_F1, SDL_SCANCODE_F1, true);
    draw();
    EXPECT_FALSE(engine.input().held(Key::F1)) << "its key is not the game's";
    key(SDLK_F1, SDL_SCANCODE_F1, false);
    draw();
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
    draw();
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
    draw();
    EXPECT_TRUE(engine.input().held(Key::A));
    key(SDLK_a, SDL_SCANCODE_A, false);
    draw();
    // The log's filter is the Log panel's first row, under its title bar.
    const Inspector::Panel& log = panel("Log");
    click(log.x + 60, log.y + 36);
    ASSERT_TRUE(inspector->typing());
    key(SDLK_a, SDL_SCANCODE_A, true);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.text[0] = 'a';
    SDL_PushEvent(&text);
    draw();
    EXPECT_FALSE(engine.input().held(Key::A)) << "typed into the filter, not pressed in the game";
    key(SDLK_a, SDL_SCANCODE_A, false);
    draw();
    // Escape leaves the field; the keyboard is the game's again.
    tap(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(inspector->typing());
    key(SDLK_a, SDL_SCANCODE_A, true);
    draw();
    EXPECT_TRUE(engine.input().held(Key::A));
}

INSTANTIATE_TEST_SUITE_P(Contexts, InspectorInAWindow, ::testing::Values(GlApi::Desktop33, GlApi::Es30),
                         [](const ::testing::TestParamInfo<GlApi>& p) {
                             return p.param == GlApi::Es30 ? "es30" : "gl33";
                         });

}  // namespace
