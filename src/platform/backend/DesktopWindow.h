#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core or OpenGL ES 3.0 context (title
// "Cellblock", resizable), the drawing hook, screenshots, and the pump that turns window and device
// events into the engine's input — keyboard, mouse, touch (the mouse events SDL makes up from touches
// are dropped) and game controllers from SDL's controller database, plugged in and out while running.
// Controller sticks set the axes "Horizontal" and "Vertical" (left) and "Look X" / "Look Y" (right),
// the triggers "Trigger Left" / "Trigger Right"; mouse motion is the input's pointer delta, the wheel
// its scroll. While the input asks for a captured pointer (mouse look) the focused window holds and
// hides it, and the input's pointer stays on the middle of the view (where a click aims) until it is
// let go. Alt+Enter switches full screen; F12 writes a screenshot; F1 opens and closes the inspector
// (Inspector.h), which sees every event first. The display the player asks for through the Screen
// (window mode, size, vsync) is applied at the next pump. Losing the focus, going to the background
// (minimised, or a phone's app switch) and pulling out the controller in use reach the game as the
// input's application events.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/Presentation.h"
#include "platform/engine/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"

struct SDL_Window;
typedef struct _SDL_GameController SDL_GameController;

namespace cb {

class GlRenderer;
class Inspector;

class DesktopWindow : public Renderer {
  public:
    static std::unique_ptr<DesktopWindow> open(const DesktopOptions& options, std::string* error);
    ~DesktopWindow() override;

    // Reads the events that arrived since the last call into the engine's input (call it before each
    // frame). False once the window has been closed.
    bool pumpEvents(Engine& engine);
    void setFullscreen(bool fullscreen);
    bool fullscreen() const { return fullscreen_; }
    int drawableWidth() const { return width_; }
    int drawableHeight() const { return height_; }
    // Waits until everything drawn so far is done (benchmarks: the software renderer works behind).
    void finishDrawing();
    // The context's own words for what it is: "4.5 (Core Profile) Mesa ...", "OpenGL ES 3.2 Mesa ...".
    std::string glVersion() const;
    // The first OpenGL error raised since the last call, GL_NO_ERROR (0) when there was none.
    unsigned glError() const;
    // The inspector over the game (F1), or null when it could not be made.
    Inspector* inspector() const { return inspector_.get(); }

    void draw() override;
    RenderStats stats() const override;
    void requestScreenshot(std::string file) override { screenshot_ = std::move(file); }
    void captureNextFrame() override { capture_ = true; }
    const std::vector<std::uint8_t>& capturedFrame(int* width, int* height) const override;
    int maxTextureSize() const;
    // Screenshots that could not be written (each also said in the log).
    int failedScreenshots() const { return failedScreenshots_; }

  protected:
    void added() override;

  private:
    DesktopWindow() = default;
    void updateSize();
    void controllerAdded(int deviceIndex, Engine& engine);
    void controllerRemoved(int instanceId, Engine& engine);
    void holdPointer(Input& in);
    void background(Engine& engine, bool on);
    void applyDisplay(const DisplayMode& mode);

    DesktopOptions options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<GlRenderer> gl_;
    std::unique_ptr<Inspector> inspector_;
    int width_ = 0, height_ = 0;
    float dpi_ = 96;
    bool fullscreen_ = false;
    std::string screenshot_;
    bool capture_ = false;
    std::vector<std::uint8_t> captured_;
    int capturedWidth_ = 0, capturedHeight_ = 0;
    int failedScreenshots_ = 0;
    std::map<int, SDL_GameController*> controllers_;
    std::map<long long, Touch> touches_;
    bool pointerHeld_ = false;
    bool background_ = false;
    std::uint64_t displayApplied_ = 0;
    // The controller whose buttons or sticks moved last: unplugging it pauses play.
    int controllerInUse_ = -1;
};

// Writes RGBA pixels (top row first) as a PNG; false, with the reason in `why`, when the file cannot
// be written whole (a full disk included): then nothing half-written is left in its place.
bool writePng(const std::string& file, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* why = nullptr);

}  // namespace cb
