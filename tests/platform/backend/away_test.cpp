// What the window and the devices say of the player going away, through the backend's event mapping
// (SDL events pushed under the offscreen driver): focus, the background, a phone's back key, the pad in
// use pulled out; and the display the player asks for, applied to the window.
#include <SDL.h>

#include "PresentationFixture.h"
#include "WindowTest.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/Screen.h"

using namespace cb;

namespace {

// Each call adds one word to a list that is never cleared, so a test compares everything heard
// since SetUp, in order. A repeated, missing or misplaced call fails the comparison.
struct AwayLog : Component {
    std::vector<std::string> heard;
    void OnApplicationFocus(bool focus) { heard.push_back(focus ? "focus" : "no focus"); }
    void OnApplicationPause(bool paused) { heard.push_back(paused ? "background" : "foreground"); }
    void OnControllerLost() { heard.push_back("pad lost"); }
    // The handlers are not marked override; their names and addresses are given to the type here.
    static void describe(Type<AwayLog>& t) {
        t.op("OnApplicationFocus", &AwayLog::OnApplicationFocus)
            .op("OnApplicationPause", &AwayLog::OnApplicationPause)
            .op("OnControllerLost", &AwayLog::OnControllerLost);
    }
};

class Away : public cbtest::WindowTest<> {
  protected:
    // The type is registered before a component of it is added. If the window fails to open, the
    // assertion returns from SetUp and GoogleTest skips the test body, so log is never used while
    // null.
    void SetUp() override {
        cbtest::presentationSetUp();
        registry().add<AwayLog>("AwayLog");
        ASSERT_NO_FATAL_FAILURE(openWindow(320, 240));
        log = engine.createObject("Log")->addComponent<AwayLog>();
        step();
    }
    // A failed ASSERT inside frame() returns only from frame(), so the loop checks for it and runs
    // no further frames.
    void step(int n = 1) {
        for (int i = 0; i < n && !HasFatalFailure(); ++i) frame();
    }
    bool soundPaused() const { return AudioSystem::of(engine)->paused(); }

    AwayLog* log = nullptr;
};

}  // namespace

TEST_F(Away, FocusAndTheBackgroundReachTheGameAndQuietTheSound) {
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    step();
    EXPECT_EQ(log->heard, std::vector<std::string>{"no focus"});
    EXPECT_TRUE(soundPaused());
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    step();
    EXPECT_FALSE(soundPaused());
    // The player wants sound without the focus: only the background quiets it then.
    AudioSystem::of(engine)->setMuteWithoutFocus(false);
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    step();
    EXPECT_FALSE(soundPaused());
    // The focus is already lost here and the sound still plays, so the pause that follows can only
    // come from minimizing.
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    step();
    EXPECT_TRUE(soundPaused());
    // Both events are queued before one step; the list below expects "foreground" and then
    // "focus", the order they were pushed in.
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    step();
    EXPECT_FALSE(soundPaused());
    // A phone says it is going, then that it went: the game hears it once.
    event(SDL_APP_WILLENTERBACKGROUND);
    event(SDL_APP_DIDENTERBACKGROUND);
    step();
    event(SDL_APP_WILLENTERFOREGROUND);
    event(SDL_APP_DIDENTERFOREGROUND);
    step();
    // The four phone events add only the last two entries, one "background" and one "foreground",
    // and no focus change.
    EXPECT_EQ(log->heard, (std::vector<std::string>{"no focus", "focus", "no focus", "background",
                                                    "foreground", "focus", "background", "foreground"}));
}

TEST_F(Away, APhonesBackKeyIsTheEscapeKey) {
    key(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, true);
    step();
    EXPECT_TRUE(engine.input().down(Key::Escape));
    key(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, false);
    step();
    EXPECT_TRUE(engine.input().up(Key::Escape));
    // Some phones give the key by its place alone.
    key(SDLK_UNKNOWN, SDL_SCANCODE_AC_BACK, true);
    step();
    EXPECT_TRUE(engine.input().down(Key::Escape));
    key(SDLK_UNKNOWN, SDL_SCANCODE_AC_BACK, false);
    // This press shares a frame with the release of the back key. It must not count as any key
    // going down, so anyDown() stays false.
    key(SDLK_UNKNOWN, SDL_SCANCODE_F13, true);
    step();
    EXPECT_FALSE(engine.input().anyDown());
}

TEST_F(Away, PullingOutThePadInUseIsSaidAndAnIdlePadIsNot) {
    // SDL drops pad input while no window of the program has the focus, unless this hint is set.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    const int used = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
    // SDL's device indices shift when an earlier device goes. The idle pad is attached second and
    // detached first, so the index in used still names the right pad afterwards.
    const int idle = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(used, 0) << SDL_GetError();
    ASSERT_GE(idle, 0) << SDL_GetError();
    step(2);
    ASSERT_EQ(engine.input().controllerCount(), 2);
    SDL_Joystick* pad = SDL_JoystickOpen(used);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    // One press and release makes this the pad in use. It is let go well before the pad is pulled
    // out, so the loss is reported without a button held.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    step(2);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    step(2);
    // Plugging in two pads and pressing a button must say nothing to the game.
    ASSERT_TRUE(log->heard.empty());
    // The idle one goes first: nobody was using it.
    ASSERT_EQ(SDL_JoystickDetachVirtual(idle), 0) << SDL_GetError();
    step(2);
    EXPECT_EQ(engine.input().controllerCount(), 1);
    EXPECT_TRUE(log->heard.empty());
    // The test's own handle is closed before its device is detached.
    SDL_JoystickClose(pad);
    ASSERT_EQ(SDL_JoystickDetachVirtual(used), 0) << SDL_GetError();
    step(2);
    EXPECT_EQ(engine.input().controllerCount(), 0);
    EXPECT_EQ(log->heard, std::vector<std::string>{"pad lost"});
}

TEST_F(Away, TheDisplayThePlayerAsksForIsAppliedAtTheNextPump) {
    Screen& screen = Screen::of(engine);
    EXPECT_EQ(screen.display().window, WindowMode::Windowed);
    EXPECT_EQ(screen.display().size, (Resolution{320, 240}));
    EXPECT_FALSE(screen.resolutions().empty());
    DisplayMode ask = screen.display();
    // The request starts as a copy of the current display and is reused below, so the borderless
    // and windowed requests still carry 400x300.
    ask.size = {400, 300};
    screen.requestDisplay(ask);
    step();
    // The new size must show both in the window's drawable area and in the Screen the game reads.
    EXPECT_EQ(window->drawableWidth(), 400);
    EXPECT_EQ(window->drawableHeight(), 300);
    EXPECT_EQ(screen.width(), 400);
    ask.window = WindowMode::Borderless;
    screen.requestDisplay(ask);
    step();
    EXPECT_TRUE(window->fullscreen());
    EXPECT_EQ(screen.display().window, WindowMode::Borderless);
    ask.window = WindowMode::Windowed;
    screen.requestDisplay(ask);
    step();
    EXPECT_FALSE(window->fullscreen());
    EXPECT_EQ(screen.display().window, WindowMode::Windowed);
}
