// The player's settings file: read from bytes, or through the options' own open path from a file in the
// settings folder. A file that reads writes back to one that reads the same; one that does not is
// refused with what is wrong, kept aside, and the defaults are used.
#include "FuzzSupport.h"
#include "options/GameSettings.h"
#include "options/PlayerSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cbfuzz::engine();
    cb::GameSettings read;
    std::string error;
    if (cb::readSettings(cbfuzz::text(data, size), &read, &error)) {
        cb::GameSettings again;
        if (!cb::readSettings(cb::writeSettings(read), &again, &error) || !(again == read))
            __builtin_trap();  // what the game saves, it must read back as it was
        read.display();
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always says why
    }

    const std::filesystem::path dir = cbfuzz::scratch() / "settings";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    cbfuzz::writeFile(dir / "settings.json", data, size);
    cb::PlayerSettings settings;
    std::string notice;
    settings.load(dir, &notice);
    if (notice.empty() ? !(settings.values() == read) : !(settings.values() == cb::GameSettings{}))
        __builtin_trap();  // the file as read, or the defaults with a notice
    if (!settings.save(&error)) __builtin_trap();
    return 0;
}
