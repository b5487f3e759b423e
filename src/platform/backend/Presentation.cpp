/*
 * Assembles one of two sets of subsystems on an engine. Both give it a UiSystem and an
 * AudioSystem; they differ in the sound device underneath and in whether a window joins them.
 */
#include "platform/backend/Presentation.h"

#include "platform/audio/AudioSystem.h"
#include "platform/backend/DesktopWindow.h"
#include "platform/backend/NullAudioDevice.h"
#include "platform/backend/SdlAudioDevice.h"
#include "platform/engine/Log.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiSystem.h"

namespace cb {

void installNullPresentation(Engine& engine, const NullPresentationOptions& options) {
    Screen::of(engine).setSize(options.width, options.height);
    engine.addSubsystem(std::make_unique<UiSystem>());
    engine.addSubsystem(std::make_unique<AudioSystem>(std::make_unique<NullAudioDevice>()));
}

DesktopWindow* installDesktopPresentation(Engine& engine, const DesktopOptions& options, std::string* error) {
    std::unique_ptr<DesktopWindow> window = DesktopWindow::open(options, error);
    if (!window) return nullptr;
    std::unique_ptr<AudioDevice> device;
    if (options.audio) {
        std::string why;
        device = SdlAudioDevice::open(&why);
        if (!device) Log::warning(why + "; playing without sound");
    }
    // `device` is still empty here both when sound is switched off and when opening it failed, so
    // AudioSystem gets a device either way.
    if (!device) device = std::make_unique<NullAudioDevice>();
    // Taken before the move below empties `window`; the engine owns the window from then on, so
    // callers must not delete it.
    DesktopWindow* raw = window.get();
    engine.addSubsystem(std::make_unique<UiSystem>());
    engine.addSubsystem(std::make_unique<AudioSystem>(std::move(device)));
    engine.addSubsystem(std::move(window));
    return raw;
}

}  // namespace cb
