#pragma once
// Shared by the tests that open a real window (SDL's offscreen driver, Mesa llvmpipe): a hidden window
// presenting the fixture's engine with the leak check paused around it, pixels read back from a
// captured frame, and SDL events pushed as the devices would deliver them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend/DesktopWindow.h"
#include "platform/backend/GlShaders.h"
#include "platform/backend/Presentation.h"
#include "platform/engine/Engine.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace cbtest {

// A pixel of a captured frame, each channel 0..255.
struct Pixel {
    int r, g, b;
    int brightness() const { return r + g + b; }
    // The summed difference of the channels from a colour's, its channels rounded to 0..255.
    int distance(cb::Color c) const {
        return std::abs(r - channel(c.r)) + std::abs(g - channel(c.g)) + std::abs(b - channel(c.b));
    }
    static int channel(float v) { return static_cast<int>(v * 255 + 0.5f); }
};

// The fixture of a window test; `Base` is ::testing::Test or a ::testing::TestWithParam.
template <class Base = ::testing::Test>
class WindowTest : public Base {
  protected:
    // Mesa keeps allocations for the life of the process; the leak check sits out the window tests.
    WindowTest() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    ~WindowTest() override {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }

    // A hidden window of that size on that context, with no sound and no vsync, presenting `engine`.
    // Call it under ASSERT_NO_FATAL_FAILURE.
    void openWindow(int w, int h, cb::GlApi api = cb::GlApi::Desktop33) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        options_.width = w;
        options_.height = h;
        options_.hidden = true;
        options_.audio = false;
        options_.vsync = false;
        options_.gles = api == cb::GlApi::Es30;
        std::string error;
        window = cb::installDesktopPresentation(engine, options_, &error);
        ASSERT_NE(window, nullptr) << error;
    }

    // One frame as the game loop runs it: the window's events, then the engine.
    void frame(double seconds = 1.0 / 60) {
        ASSERT_TRUE(window->pumpEvents(engine));
        engine.frame(seconds);
    }
    // One frame, its picture kept in `pixels`. With CELLBLOCK_SHOT_DIR set, a named shot is also
    // written there as a PNG to look at, its name followed by the window's size and context.
    void draw(const std::string& shot = "") {
        window->captureNextFrame();
        if (const char* dir = std::getenv("CELLBLOCK_SHOT_DIR"); dir && !shot.empty()) {
            const std::string name = shot + "-" + std::to_string(options_.width) + "x" +
                                     std::to_string(options_.height) + (options_.gles ? "-es30" : "-gl33");
            window->requestScreenshot((std::filesystem::path(dir) / (name + ".png")).string());
        }
        frame();
        pixels = window->capturedFrame(&width, &height);
        ASSERT_EQ(width, options_.width);
        ASSERT_EQ(height, options_.height);
        EXPECT_EQ(window->glError(), 0u) << "no call the context refuses";
    }
    // x, y from the bottom-left corner, as the engine's screen points; off the frame, its nearest edge.
    Pixel at(float x, float y) const {
        const int px = std::clamp(static_cast<int>(x), 0, width - 1);
        const int py = std::clamp(height - 1 - static_cast<int>(y), 0, height - 1);
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(py) * static_cast<std::size_t>(width) +
                                         static_cast<std::size_t>(px)) *
                                        4];
        return {p[0], p[1], p[2]};
    }

    // A left click at a point of the window (SDL counts from its top-left corner): the pointer moves
    // there and the button goes down for a frame, then comes up the next.
    void click(float x, float y) {
        press(x, y);
        frame();
        release(x, y);
        frame();
    }
    static void press(float x, float y) {
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.x = static_cast<int>(x);
        move.motion.y = static_cast<int>(y);
        SDL_PushEvent(&move);
        mouseButton(x, y, true);
    }
    static void release(float x, float y) {
        mouseButton(x, y, false);
    }
    static void key(SDL_Keycode sym, SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = code;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    static void windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    // An event that carries nothing but its type, as the app's trips to the background.
    static void event(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }
    static void axis(Uint8 which, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = which;
        e.caxis.value = value;
        SDL_PushEvent(&e);
    }
    static void button(Uint8 which, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.button = which;
        SDL_PushEvent(&e);
    }

    cb::Engine engine;
    cb::DesktopWindow* window = nullptr;
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;

  private:
    static void mouseButton(float x, float y, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<int>(x);
        e.button.y = static_cast<int>(y);
        SDL_PushEvent(&e);
    }

    cb::DesktopOptions options_;
};

}  // namespace cbtest
