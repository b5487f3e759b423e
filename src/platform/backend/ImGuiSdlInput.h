#pragma once
// SDL's events into Dear ImGui's input, read from the events themselves (the library's own SDL backend
// reads the mouse from SDL's global state, which events pushed by tests and some video drivers never
// set). A press and its release that arrive before one frame are held apart, so the frame sees the
// press.
#include <array>

union SDL_Event;
struct SDL_Window;

namespace cb {

class ImGuiSdlInput {
  public:
    ImGuiSdlInput() = default;
    ~ImGuiSdlInput();
    ImGuiSdlInput(const ImGuiSdlInput&) = delete;
    ImGuiSdlInput& operator=(const ImGuiSdlInput&) = delete;

    // Key map, clipboard and backend name on the current ImGui context.
    void setUp();
    // Feeds one event to the current ImGui context.
    void feed(const SDL_Event& e);
    // Before ImGui's new frame: display size and scale from the window, the frame's time, modifiers.
    void beforeFrame(SDL_Window* window, float seconds);
    // After the new frame: the releases held back take effect for the next.
    void afterNewFrame();
    // Lets go of every key and button (the inspector closes while something is held).
    void releaseAll();
    // Where the mouse was last seen, in window points.
    float mouseX() const { return mouseX_; }
    float mouseY() const { return mouseY_; }

  private:
    const char* clipboard();

    static constexpr int kKeys = 512, kButtons = 5;
    char* clipboard_ = nullptr;
    std::array<bool, kButtons> pressedThisFrame_{}, releaseLater_{};
    std::array<bool, kKeys> keyPressedThisFrame_{}, keyReleaseLater_{};
    float mouseX_ = -1, mouseY_ = -1;
};

}  // namespace cb
