#pragma once
// The size of the screen an engine draws to, in pixels (Screen::of(engine)). The desktop backend keeps
// it in step with the window's drawable; headless runs keep a fixed virtual size so layouts and hit
// tests still work. It also carries the way the player wants the game shown (window mode, size,
// vsync, frame-rate cap), which the window backend applies, and the sizes the display offers.
#include <cstdint>
#include <vector>

namespace cb {

class Engine;

enum class WindowMode { Windowed, Borderless, Fullscreen };

struct Resolution {
    int width = 0, height = 0;
    bool operator==(const Resolution&) const = default;
};

struct DisplayMode {
    WindowMode window = WindowMode::Windowed;
    // The window's size; full screen, the screen mode's (borderless keeps the desktop's own).
    Resolution size{1280, 720};
    bool vsync = true;
    int frameRateCap = 0;  // frames a second; 0 for none
    bool operator==(const DisplayMode&) const = default;
};

class Screen {
  public:
    static Screen& of(const Engine& engine);

    int width() const { return width_; }
    int height() const { return height_; }
    float dpi() const { return dpi_; }
    void setSize(int width, int height);
    void setDpi(float dpi);

    // The display as last asked for; each ask is counted so the backend applies it once.
    const DisplayMode& display() const { return display_; }
    void requestDisplay(const DisplayMode& mode);
    std::uint64_t displayRequests() const { return requests_; }
    // What the backend made of it (full screen taken back with Alt+Enter, a size the display lacks),
    // without asking for anything.
    void displayIs(const DisplayMode& mode) { display_ = mode; }

    // Window sizes to offer, smallest first: the display's modes once a window is open, otherwise the
    // common ones.
    const std::vector<Resolution>& resolutions() const { return resolutions_; }
    void setResolutions(std::vector<Resolution> sizes);

  private:
    int width_ = 1280;
    int height_ = 720;
    float dpi_ = 96;
    DisplayMode display_;
    std::uint64_t requests_ = 0;
    std::vector<Resolution> resolutions_{{1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440}};
};

}  // namespace cb
