/*
 * Chooses between a desktop window and the null devices, then drives the game loop in the window.
 * Command-line options are laid over the player's stored settings, and the result is handed to
 * PlayerSettings as overrides for this run. installPresentation has to come first, because the
 * loop looks its window up as an engine subsystem and returns -1 when there is none. Each turn of
 * the loop pumps events, runs one frame, waits out the frame cap and picks the length of the next
 * step.
 */
#include "app/Desktop.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/Replay.h"
#include "options/PlayerSettings.h"
#include "platform/backend/DesktopWindow.h"
#include "platform/backend/Presentation.h"
#include "platform/render/Screen.h"

namespace cb {

namespace {

// One variable that is set and not empty is enough; an empty one counts as unset.
bool hasDisplay() {
    for (const char* v : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* s = std::getenv(v); s && *s) return true;
    }
    return false;
}

// "1280x720" -> 1280, 720; false for anything else.
bool parseSize(const std::string& text, int* w, int* h) {
    // The x needs at least one character on both sides, so "x720" and "1280x" fail here.
    const std::size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    try {
        std::size_t used = 0;
        const int a = std::stoi(text.substr(0, x), &used);
        // stoi stops at the first character it cannot use, so the count must cover the whole part:
        // "12a0x720" reads 12 with 2 of 4 characters used and is refused. Text with no number, or
        // one too large for int, throws and ends in the catch below.
        if (used != x) return false;
        const int b = std::stoi(text.substr(x + 1), &used);
        if (used != text.size() - x - 1) return false;
        if (a < 64 || b < 64 || a > 16384 || b > 16384) return false;
        *w = a;
        *h = b;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void installPresentation(Engine& engine, const Options& o) {
    if (!o.headless && hasDisplay()) {
        // The player's settings, unless the command line says otherwise for this run.
        const GameSettings& s = PlayerSettings::of(engine).values();
        DesktopOptions d;
        d.width = s.width;
        d.height = s.height;
        // parseSize writes to its outputs on success alone, so after a bad --size the player's
        // width and height still stand.
        if (!o.size.empty() && !parseSize(o.size, &d.width, &d.height)) {
            Log::warning("--size " + o.size + ": expected WxH, such as 1280x720; using " +
                         std::to_string(d.width) + "x" + std::to_string(d.height));
        }
        // --fullscreen or a stored mode other than Windowed asks for full screen; --windowed is
        // applied last and wins over both.
        d.fullscreen = o.fullscreen || (s.windowMode != WindowMode::Windowed && !o.windowed);
        if (o.windowed) d.fullscreen = false;
        // A cap from --fps switches vsync off, as the display's refresh would otherwise limit the
        // rate too.
        d.vsync = o.fps > 0 ? false : s.vsync;
        d.gles = o.gles;
        d.inspector = o.inspector;
        d.screenshotDir = o.dataDir.empty() ? "." : o.dataDir;
        d.controllerDatabase = o.assetDir + "/gamecontrollerdb.txt";
        std::string error;
        if (installDesktopPresentation(engine, d, &error)) {
            PlayerSettings::RunOverrides run;
            // The display override is in force when at least one option touched size, window mode
            // or frame rate.
            run.display = !o.size.empty() || o.windowed || o.fullscreen || o.fps > 0;
            run.displayMode = s.display();
            run.displayMode.size = {d.width, d.height};
            if (o.windowed) run.displayMode.window = WindowMode::Windowed;
            // --fullscreen changes a stored Windowed mode to Borderless but keeps a full-screen
            // mode the player had already chosen.
            if (o.fullscreen && !o.windowed && run.displayMode.window == WindowMode::Windowed)
                run.displayMode.window = WindowMode::Borderless;
            run.displayMode.vsync = d.vsync;
            run.soundWithoutFocus = o.backgroundSound;
            PlayerSettings::of(engine).setRunOverrides(run);
            return;
        }
        Log::warning("no window (" + error + "); playing headless");
    }
    if (!o.screenshot.empty()) Log::warning("--screenshot needs a window; none is written headless");
    installNullPresentation(engine);
}

int runDesktop(Engine& engine, const Options& o) {
    DesktopWindow* window = engine.subsystem<DesktopWindow>();
    if (!window) return -1;
    using Clock = std::chrono::steady_clock;

    // --screenshot without --frames: the first frame.
    const long long shotFrame = o.screenshot.empty() ? -1 : std::max(1LL, o.frames);
    const double start = engine.time().time;
    long long frames = 0;
    bool shotFailed = false;
    auto last = Clock::now();
    ReplayRecorder* recorder = ReplayRecorder::of(engine);
    double dt = recorder ? o.frameTime : 1.0 / 60;
    while (!engine.quitRequested()) {
        // The frame limit waits for the screenshot: --frames 0 with --screenshot still runs one
        // frame, since shotFrame is at least 1.
        if (o.frames >= 0 && frames >= o.frames && frames >= shotFrame) break;
        // The small margin keeps a sum of steps that lands just under the limit from costing one
        // more frame.
        if (o.seconds >= 0 && engine.time().time - start + 1e-9 >= o.seconds) break;
        // A recorded run keeps the game's log lines, not the window's.
        if (recorder) recorder->keepLog();
        const bool open = window->pumpEvents(engine);
        if (recorder) recorder->skipLog();
        if (!open) break;
        // frames counts finished frames, so the one about to run is frames + 1. The request must
        // be made before that frame, and a rise in the failure count after it tells that the
        // picture was not written.
        const bool shooting = frames + 1 == shotFrame;
        const int failedBefore = window->failedScreenshots();
        if (shooting) window->requestScreenshot(o.screenshot);
        engine.frame(dt);
        if (shooting) shotFailed = window->failedScreenshots() > failedBefore;
        ++frames;
        // The cap the player set, unless --fps set one for this run.
        const int cap = o.fps > 0 ? o.fps : Screen::of(engine).display().frameRateCap;
        // A cap of 60 gives a shortest frame of 1/60 s, counted from the end of the previous turn;
        // a cap of 0 or less means no wait.
        const auto minFrame = std::chrono::duration<double>(cap > 0 ? 1.0 / cap : 0.0);
        if (minFrame.count() > 0)
            std::this_thread::sleep_until(last + std::chrono::duration_cast<Clock::duration>(minFrame));
        const auto now = Clock::now();
        // A recorded run steps at the fixed frame time, so its replay steps the same.
        dt = recorder ? o.frameTime : std::chrono::duration<double>(now - last).count();
        last = now;
    }
    // The screenshot asked for on the command line was not written: the run did not do its job.
    return shotFailed ? 1 : 0;
}

}  // namespace cb
