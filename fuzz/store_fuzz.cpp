// The store's open path on whatever file lies in the data folder: a sound store opens with its
// values, anything else is kept aside and play goes on from an empty store that takes writes.
#include "FuzzSupport.h"
#include "platform/engine/Store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cbfuzz::engine();
    const std::filesystem::path dir = cbfuzz::scratch() / "store";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    cbfuzz::writeFile(dir / cb::Store::fileName, data, size);
    std::string error;
    auto store = cb::Store::open(dir, &error);
    if (!store) return 0;  // a file that cannot be opened now (not damaged) is reported, not moved
    store->getInt("CurrentMission");
    store->setInt("Fuzzed", static_cast<std::int32_t>(size));
    if (!store->close()) __builtin_trap();
    return 0;
}
