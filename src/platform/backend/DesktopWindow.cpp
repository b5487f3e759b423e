/*
 * Opens an SDL window with an OpenGL or OpenGL ES context, feeds its events to the engine's input,
 * and draws and presents frames. After open, added reports the display's sizes and current mode to
 * Screen. From then on pumpEvents applies display requests and translates events, while draw
 * renders, adds the inspector, takes any capture and swaps. width_ and height_ are in drawable
 * pixels, and both drawing and pointer scaling rely on them. Methods here that call GL directly
 * make the window's context current first.
 */
#include "platform/backend/DesktopWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/audio/AudioSystem.h"
#include "platform/backend/GlRenderer.h"
#include "platform/backend/Inspector.h"
#include "platform/backend/KeyMap.h"
#include "platform/engine/Log.h"
#include "platform/render/Screen.h"

namespace cb {

namespace {
std::string stamp() {
    const std::time_t now = std::time(nullptr);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", std::localtime(&now));
    return buf;
}
}  // namespace

// Encodes the whole picture in memory before touching the disk, so an encoding failure leaves an
// existing file alone. On failure it returns false and puts the reason in `why`, which may be
// null.
bool writePng(const std::string& file, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* why) {
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    // Four bytes a pixel: a 2x2 picture needs at least 16. The sides are widened before
    // multiplying so that a large picture does not overflow int.
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return fail("no picture");
    std::vector<std::uint8_t> png;
    // The encoder may hand over its output in several pieces, so each one is added at the end.
    const auto append = [](void* out, void* data, int size) {
        auto* bytes = static_cast<std::uint8_t*>(data);
        static_cast<std::vector<std::uint8_t>*>(out)->insert(
            static_cast<std::vector<std::uint8_t>*>(out)->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4) || png.empty())
        return fail("cannot encode the picture");
    // A file (or none yet) is written beside its place and renamed into it, so a failed write leaves
    // nothing half-written; anything else (a device, a pipe) is written where it is.
    std::error_code ec;
    // The error code overload reports a missing file through the status instead of throwing.
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    const bool inPlace = std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
    const std::string target = inPlace ? file : file + ".part";
    std::FILE* f = std::fopen(target.c_str(), "wb");
    if (!f) return fail(std::strerror(errno));
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Flushing brings out errors such as a full disk while the file can still be abandoned, before
    // the rename.
    ok = std::fflush(f) == 0 && ok;
    // errno is saved here because the calls that follow may overwrite it.
    int err = errno;
    // The file is closed whatever happened before, but a close error counts only when nothing
    // failed earlier, so the first reason is the one reported.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && !inPlace && std::rename(target.c_str(), file.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        // Only the temporary file is removed; a device or pipe written in place is left alone.
        if (!inPlace) std::remove(target.c_str());
        return fail(std::strerror(err));
    }
    return true;
}

// Builds the window step by step and returns null with `error` set when a required step fails.
// Once the window exists, an early return leaves the clean-up to the destructor, which copes with
// a missing context, renderer or inspector.
std::unique_ptr<DesktopWindow> DesktopWindow::open(const DesktopOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        return fail(std::string("no display: ") + SDL_GetError());
    }
    std::unique_ptr<DesktopWindow> w(new DesktopWindow());
    w->options_ = options;
    const GlApi api = options.gles ? GlApi::Es30 : GlApi::Desktop33;
    // SDL reads these attributes when it creates the window and context, so they must be set
    // first. The request is for ES 3.0 or desktop 3.3 core.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        options.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow("Cellblock", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(1, options.width), std::max(1, options.height), flags);
    if (!w->window_) {
        // The destructor gives the subsystems back only when there is a window, so this path has
        // to do it itself.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
        return fail(std::string("cannot open a window: ") + SDL_GetError());
    }
    w->fullscreen_ = options.fullscreen;
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) return fail(std::string("no ") + glApiName(api) + " context: " + SDL_GetError());
    SDL_GL_MakeCurrent(w->window_, static_cast<SDL_GLContext>(w->context_));
    // A driver may hand out another kind than asked for; the shaders are written for the one asked.
    if (epoxy_is_desktop_gl() == options.gles || epoxy_gl_version() < 30) {
        return fail(std::string("asked for ") + glApiName(api) + ", got " +
                    reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    }
    // An interval of -1 asks for adaptive sync, which presents a late frame at once. Drivers
    // without it refuse, and plain sync is used.
    if (options.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    w->gl_ = std::make_unique<GlRenderer>();
    std::string why;
    if (!w->gl_->init(api, &why)) return fail(std::string(glApiName(api)) + ": " + why);
    // The inspector is optional: without it the pointer stays null, which later uses check, and
    // the game still runs.
    w->inspector_ = Inspector::create(w->window_, api, &why);
    if (w->inspector_)
        w->inspector_->setOpen(options.inspector);
    else
        Log::warning("inspector: " + why + "; playing without it");
    if (!options.controllerDatabase.empty() && std::filesystem::exists(options.controllerDatabase)) {
        if (SDL_GameControllerAddMappingsFromFile(options.controllerDatabase.c_str()) < 0) {
            Log::warning(std::string("controller mappings: ") + SDL_GetError());
        }
    }
    w->updateSize();
    Log::info(std::string("window: ") + std::to_string(w->width_) + "x" + std::to_string(w->height_) + ", " +
              w->glVersion() + ", " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return w;
}

// The inspector and renderer are released by hand while their context is current. Left to member
// destruction they would go after the context was deleted. Controllers are closed before the
// subsystem that owns them shuts down.
DesktopWindow::~DesktopWindow() {
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
    if (context_) {
        SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
        inspector_.reset();
        gl_.reset();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }
}

// Measures the drawable in pixels, which on a high-density display is larger than the window's own
// units. The size is kept even before the window is attached to an engine; Screen is told only
// once it is.
void DesktopWindow::updateSize() {
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    float ddpi = 0;
    // When the display does not report its density, the previous value stays.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &ddpi, nullptr, nullptr) == 0) dpi_ = ddpi;
    if (attached()) {
        Screen& screen = Screen::of(engine());
        screen.setSize(width_, height_);
        screen.setDpi(dpi_);
    }
}

void DesktopWindow::added() {
    updateSize();
    Screen& screen = Screen::of(engine());
    std::vector<Resolution> sizes;
    // A failed lookup gives a negative index, and the first display is used instead.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(display, i, &m) == 0) sizes.push_back({m.w, m.h});
    }
    DisplayMode now = screen.display();
    now.window = fullscreen_ ? WindowMode::Borderless : WindowMode::Windowed;
    SDL_GetWindowSize(window_, &now.size.width, &now.size.height);
    now.vsync = options_.vsync;
    // The window's present size joins the display's modes, so the list holds at least one entry
    // even when the display reports none.
    sizes.push_back(now.size);
    screen.setResolutions(std::move(sizes));
    screen.displayIs(now);
    // Requests counted up to now are marked as handled, so the first pumpEvents does not apply a
    // mode nobody asked for.
    displayApplied_ = screen.displayRequests();
}

void DesktopWindow::setFullscreen(bool on) {
    // The flag follows what SDL managed: after a failed switch it keeps its old value, and that is
    // what Screen is told.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
    updateSize();
    if (attached()) {
        DisplayMode now = Screen::of(engine()).display();
        now.window = fullscreen_ ? WindowMode::Borderless : WindowMode::Windowed;
        Screen::of(engine()).displayIs(now);
    }
}

// Carries out a display request and reports back what came of it. `got` starts as the wish and is
// corrected where the outcome differs, so Screen learns the real mode.
void DesktopWindow::applyDisplay(const DisplayMode& want) {
    DisplayMode got = want;
    switch (want.window) {
        case WindowMode::Windowed:
            SDL_SetWindowFullscreen(window_, 0);
            // The size is set after leaving full screen, where it would not change what is shown.
            // Sides below 64 are raised to 64.
            SDL_SetWindowSize(window_, std::max(64, want.size.width), std::max(64, want.size.height));
            break;
        case WindowMode::Borderless:
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
            break;
        case WindowMode::Fullscreen: {
            // The display's nearest mode to the size asked for; its own when it has none near.
            SDL_DisplayMode asked{};
            asked.w = want.size.width;
            asked.h = want.size.height;
            SDL_DisplayMode nearest{};
            const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
            if (SDL_GetClosestDisplayMode(display, &asked, &nearest) &&
                SDL_SetWindowDisplayMode(window_, &nearest) == 0) {
                got.size = {nearest.w, nearest.h};
            }
            if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) {
                Log::warning(std::string("full screen: ") + SDL_GetError() + "; borderless instead");
                SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
                got.window = WindowMode::Borderless;
            }
            break;
        }
    }
    // Taken from the outcome and not the wish: a refused exclusive mode that became borderless
    // still counts as full screen.
    fullscreen_ = got.window != WindowMode::Windowed;
    if (want.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!want.vsync) SDL_GL_SetSwapInterval(0);
    // The window manager may not grant the exact size, so it is read back.
    if (got.window == WindowMode::Windowed) SDL_GetWindowSize(window_, &got.size.width, &got.size.height);
    updateSize();
    Screen::of(engine()).displayIs(got);
}

// SDL announces a new pad by device index, which can shift as pads come and go. Controllers are
// therefore stored by instance id, the number that later button, axis and removal events carry.
void DesktopWindow::controllerAdded(int deviceIndex, Engine& engine) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    // SDL counts repeated opens of the same pad, so the extra one is closed again and the stored
    // handle stays valid.
    if (controllers_.count(id)) {
        SDL_GameControllerClose(c);
        return;
    }
    controllers_[id] = c;
    engine.input().setControllerCount(static_cast<int>(controllers_.size()));
    Log::info(std::string("controller connected: ") +
              (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
}

void DesktopWindow::controllerRemoved(int id, Engine& engine) {
    auto it = controllers_.find(id);
    // Devices that were never opened here, such as plain joysticks, are ignored.
    if (it == controllers_.end()) return;
    SDL_GameControllerClose(it->second);
    controllers_.erase(it);
    // Whatever the pad held is let go.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        const Key k = keyFromController(static_cast<Uint8>(b));
        if (k != Key::None) engine.input().keyEvent(k, false);
    }
    for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis) {
        if (const char* name = controllerAxisName(static_cast<Uint8>(axis))) engine.input().setAxis(name, 0);
    }
    engine.input().setControllerCount(static_cast<int>(controllers_.size()));
    Log::info("controller disconnected");
    // The game hears of the loss only when this was the last pad used; unplugging an idle one goes
    // without the event. -1 stands for no pad.
    if (id == controllerInUse_) {
        controllerInUse_ = -1;
        engine.input().appEvent(AppEvent::ControllerLost);
    }
}

// Handles a frame's worth of window and input events, and returns false once the window or the
// application is asked to close. The rest of the queue is still worked through after that.
bool DesktopWindow::pumpEvents(Engine& engine) {
    Input& in = engine.input();
    // A new request shows as a changed count. It is applied before the events are read, so the
    // pointer scale below is computed from the resulting size.
    if (const Screen& screen = Screen::of(engine); screen.displayRequests() != displayApplied_) {
        displayApplied_ = screen.displayRequests();
        applyDisplay(screen.display());
    }
    // Touches that began or moved last frame are stationary now unless an event says otherwise.
    const bool hadTouches = !touches_.empty();
    for (auto it = touches_.begin(); it != touches_.end();) {
        // An ended touch stays in the map for one pump so that the game sees its end, and goes at
        // the start of the next.
        if (it->second.phase == Touch::Phase::Ended) {
            it = touches_.erase(it);
        } else {
            it->second.phase = Touch::Phase::Stationary;
            ++it;
        }
    }
    bool touchesChanged = false;
    int windowW = 1, windowH = 1;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    // Mouse events come in window units while the engine takes drawable pixels: a window 800 wide
    // with a 1600-pixel drawable gives a scale of 2.
    const float sx = static_cast<float>(width_) / static_cast<float>(std::max(1, windowW));
    const float sy = static_cast<float>(height_) / static_cast<float>(std::max(1, windowH));
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The window's own screenshot key works whoever has the keyboard.
        if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F12) {
            requestScreenshot(
                (std::filesystem::path(options_.screenshotDir) / ("cellblock-" + stamp() + ".png")).string());
        }
        // An event the inspector takes goes no further, so typing in its panels does not also play
        // the game.
        if (inspector_ && inspector_->takes(e)) continue;
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED) {
                    updateSize();
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    if (AudioSystem* a = AudioSystem::of(engine)) a->setFocused(false);
                    // A key let go while another window has the focus sends no key-up here, so
                    // input is reset instead of waiting for it.
                    in.reset();
                    in.appEvent(AppEvent::FocusLost);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    if (AudioSystem* a = AudioSystem::of(engine)) a->setFocused(true);
                    in.appEvent(AppEvent::FocusGained);
                } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    background(engine, true);
                } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    background(engine, false);
                } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    open = false;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND:
                background(engine, true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                background(engine, false);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Repeats from a held key are dropped, so holding a key gives one press.
                if (e.key.repeat) break;
                const bool down = e.type == SDL_KEYDOWN;
                // Alt+Enter switches full screen, and the press is not passed on to the game.
                if (down && e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)) {
                    setFullscreen(!fullscreen_);
                    break;
                }
                const Key k = keyFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
                if (k != Key::None) in.keyEvent(k, down);
                break;
            }
            case SDL_MOUSEMOTION:
                // SDL also makes up mouse events from touches. Fingers are handled below, so these
                // would count them twice.
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                // A held pointer stays on the middle of the view, where the crosshair is.
                if (!pointerHeld_) {
                    // SDL measures y down from the top and the engine up from the bottom. In a
                    // 600-unit window with a scale of 2, y 100 becomes 1000.
                    in.pointerMoved(static_cast<float>(e.motion.x) * sx,
                                    static_cast<float>(windowH - e.motion.y) * sy);
                }
                in.pointerDelta(static_cast<float>(e.motion.xrel) * sx,
                                -static_cast<float>(e.motion.yrel) * sy);
                break;
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                const float notches = static_cast<float>(e.wheel.y);
                // With reversed scrolling SDL flips the sign, and this turns it back.
                in.scrolled(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                if (!pointerHeld_) {
                    in.pointerMoved(static_cast<float>(e.button.x) * sx,
                                    static_cast<float>(windowH - e.button.y) * sy);
                }
                const Key k = e.button.button == SDL_BUTTON_LEFT     ? Key::Mouse0
                              : e.button.button == SDL_BUTTON_RIGHT  ? Key::Mouse1
                              : e.button.button == SDL_BUTTON_MIDDLE ? Key::Mouse2
                                                                     : Key::None;
                if (k != Key::None) in.keyEvent(k, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const long long id = static_cast<long long>(e.tfinger.fingerId);
                // The lookup adds an entry for a finger not seen before.
                Touch& t = touches_[id];
                if (e.type == SDL_FINGERDOWN) {
                    // Small ids, reused once a finger is lifted, as games expect.
                    int n = 0;
                    // Finds the lowest number no other finger holds. With 0 and 1 down, lifting
                    // the first frees 0 from the next pump on, and the second keeps 1. The
                    // finger's own entry is left out because its number is only now being chosen.
                    while (std::any_of(touches_.begin(), touches_.end(),
                                       [&](const auto& p) { return p.first != id && p.second.id == n; })) {
                        ++n;
                    }
                    t.id = n;
                }
                // Finger positions run from 0 to 1 with y from the top, so they need no window
                // scale: y 0.25 on a height of 1080 becomes 810.
                t.x = e.tfinger.x * static_cast<float>(width_);
                t.y = (1 - e.tfinger.y) * static_cast<float>(height_);
                t.phase = e.type == SDL_FINGERDOWN ? Touch::Phase::Began
                          : e.type == SDL_FINGERUP ? Touch::Phase::Ended
                                                   : Touch::Phase::Moved;
                touchesChanged = true;
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                controllerAdded(e.cdevice.which, engine);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                // Unlike the added event, this one carries the instance id, the key of the
                // controller map.
                controllerRemoved(e.cdevice.which, engine);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                const Key k = keyFromController(e.cbutton.button);
                if (k != Key::None) in.keyEvent(k, e.type == SDL_CONTROLLERBUTTONDOWN);
                // Any button event makes this pad the one whose loss is reported.
                controllerInUse_ = e.cbutton.which;
                break;
            }
            case SDL_CONTROLLERAXISMOTION:
                if (const char* name = controllerAxisName(e.caxis.axis)) {
                    const float v = controllerAxisValue(e.caxis.axis, e.caxis.value);
                    in.setAxis(name, v);
                    // A stick resting off centre does not make a pad the one in use.
                    if (v != 0) controllerInUse_ = e.caxis.which;
                }
                break;
            default:
                break;
        }
    }
    // Runs after the queue is empty, so focus changes from this pump already count.
    holdPointer(in);
    // Touches left from the last pump need sending even without new events: they have turned
    // stationary or been removed. The final empty list tells the input that no finger is left.
    if (touchesChanged || hadTouches) {
        std::vector<Touch> list;
        for (auto& [id, t] : touches_) list.push_back(t);
        in.setTouches(std::move(list));
    }
    return open;
}

void DesktopWindow::background(Engine& engine, bool on) {
    // A phone says so twice (about to, and did); a window minimised says it once.
    if (on == background_) return;
    background_ = on;
    if (AudioSystem* a = AudioSystem::of(engine)) a->setInBackground(on);
    // Input is reset before the event goes out, so whoever handles the event finds it already
    // reset.
    if (on) engine.input().reset();
    engine.input().appEvent(on ? AppEvent::EnteredBackground : AppEvent::EnteredForeground);
}

void DesktopWindow::holdPointer(Input& in) {
    // Only a focused window may hold the pointer: grabbing it from another window would trap the user.
    // The open inspector needs the pointer free to reach its panels.
    const bool focused = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    const bool want = in.pointerCaptured() && focused && !(inspector_ && inspector_->isOpen());
    // SDL is called only when the wish changes.
    if (want == pointerHeld_) return;
    // On failure pointerHeld_ keeps its old value, so the next pump tries again.
    if (SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE) != 0) return;
    pointerHeld_ = want;
    // Absolute moves are ignored while the pointer is held, so its position is set to the middle
    // once, here.
    if (want) in.pointerMoved(static_cast<float>(width_) / 2, static_cast<float>(height_) / 2);
}

// Draws the game first and the inspector over it, so a capture shows both.
void DesktopWindow::draw() {
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    gl_->drawFrame(engine(), width_, height_);
    if (inspector_) inspector_->draw(engine(), gl_->stats());
    if (capture_ || !screenshot_.empty()) {
        // The pixels are read before the swap, after which the back buffer's contents are
        // undefined.
        captured_ = gl_->readPixels(width_, height_);
        capturedWidth_ = width_;
        capturedHeight_ = height_;
        capture_ = false;
        if (!screenshot_.empty()) {
            std::string why;
            if (writePng(screenshot_, width_, height_, captured_, &why)) {
                Log::info("screenshot: " + screenshot_);
            } else {
                Log::error("screenshot: cannot write " + screenshot_ + ": " + why);
                ++failedScreenshots_;
            }
            // Cleared after a failure as well, or every later frame would try the same file again.
            screenshot_.clear();
        }
    }
    SDL_GL_SwapWindow(window_);
}

void DesktopWindow::finishDrawing() {
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    // Blocks until the commands given so far are complete, not merely queued.
    glFinish();
}

std::string DesktopWindow::glVersion() const {
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    return reinterpret_cast<const char*>(glGetString(GL_VERSION));
}

// GL can hold several error flags. The loop reads until none is left, so the next call reports
// only newer errors, and it returns the first one found.
unsigned DesktopWindow::glError() const {
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    unsigned first = GL_NO_ERROR;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (first == GL_NO_ERROR) first = e;
    }
    return first;
}

RenderStats DesktopWindow::stats() const {
    return gl_->stats();
}

int DesktopWindow::maxTextureSize() const {
    return gl_->maxTextureSize();
}

// The size is that of the capture, which may differ from the window's after a resize. The
// reference points at the stored pixels, so a later capture replaces what it shows. Either size
// pointer may be null.
const std::vector<std::uint8_t>& DesktopWindow::capturedFrame(int* width, int* height) const {
    if (width) *width = capturedWidth_;
    if (height) *height = capturedHeight_;
    return captured_;
}

}  // namespace cb
