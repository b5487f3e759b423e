// Images: the header read on loading, the pixels decoded when first drawn.
#include "FuzzSupport.h"
#include "platform/render/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built once per process; each input then overwrites the same file.
    static const std::string file = (cbfuzz::scratch() / "image").string();
    cbfuzz::engine();
    cbfuzz::writeFile(file, data, size);
    std::string error;
    auto t = cb::Texture::open(file, &error);
    if (!t) return 0;
    if (t->width > cb::Texture::kMaxSide || t->height > cb::Texture::kMaxSide) __builtin_trap();
    const auto& px = t->pixels();
    // Empty pixels are accepted even though the file opened. Otherwise there must be four bytes
    // per pixel, so a 2 by 3 image gives 24.
    if (!px.empty() &&
        px.size() != static_cast<std::size_t>(t->width) * static_cast<std::size_t>(t->height) * 4)
        __builtin_trap();
    return 0;
}
