#pragma once
// The presentation side of the engine: drawing, UI input, sound. Headless runs get the null
// presentation (sound bookkeeping without a device, UI hit tests on a fixed virtual screen, nothing
// drawn); desktop runs get a window with OpenGL drawing, SDL_mixer sound and SDL input.
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/render/Renderer.h"

namespace cb {

class DesktopWindow;

struct NullPresentationOptions {
    int width = 1280, height = 720;  // the virtual screen
};
void installNullPresentation(Engine& engine, const NullPresentationOptions& options = {});

struct DesktopOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool hidden = false;  // no visible window: pixel tests and benchmarks
    bool vsync = true;
    bool gles = false;                // an OpenGL ES 3.0 context, as phones have, instead of OpenGL 3.3 core
    bool inspector = false;           // the inspector open from the start (F1 opens and closes it)
    bool audio = true;                // false: the null sound device
    std::string screenshotDir = ".";  // where F12 writes
    std::string controllerDatabase;   // an extra SDL game controller mapping file, if it exists
};
// Opens the window and puts the desktop presentation on the engine. Null, with nothing installed and
// the reason in `error`, when no window with the OpenGL context asked for can be opened. Sound falls
// back to the null device (with a warning) when there is no sound device.
DesktopWindow* installDesktopPresentation(Engine& engine, const DesktopOptions& options, std::string* error);

}  // namespace cb
