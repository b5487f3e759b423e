// Replay files: refused with the reason, or read whole. A replay that reads writes back to the same
// file, and each frame's input applies to the devices as playing it back would apply it.
#include "FuzzSupport.h"
#include "app/Replay.h"
#include "app/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cbfuzz::engine();
    cb::ReplayFile r;
    std::string error;
    if (!cb::readReplay(cbfuzz::text(data, size), &r, &error)) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    const std::string written = cb::writeReplay(r);
    cb::ReplayFile again;
    if (!cb::readReplay(written, &again, &error) || cb::writeReplay(again) != written)
        __builtin_trap();  // what the game records, it must play back as it was
    r.seedValue();

    // Every key a file can name is one the devices hold.
    auto known = [](cb::Key k) { return static_cast<std::size_t>(k) < cb::kKeyCount; };
    cb::Input::Frame devices;
    for (cb::Key k : r.held) {
        if (!known(k)) __builtin_trap();
        devices.held[static_cast<std::size_t>(k)] = true;
    }
    for (const cb::ReplayFrame& entry : r.input) {
        for (const cb::ReplayKey& k : entry.keys)
            if (!known(k.key)) __builtin_trap();
        devices = cb::applyReplayFrame(devices, &entry);
        devices = cb::applyReplayFrame(devices, nullptr);  // a frame without changes after it
    }
    return 0;
}
