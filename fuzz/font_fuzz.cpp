// Fonts: refused with a reason, or laid out and drawn without reading outside the file.
#include "FuzzSupport.h"
#include "platform/ui/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cbfuzz::engine();
    std::string error;
    auto f = cb::Font::fromBytes(std::vector<std::uint8_t>(data, data + size), &error);
    if (!f) {
        // A null font must come with a reason.
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const char32_t text[] = U"Hello, AVAWAY fi \u00e9\u4e2d";
    for (float px : {12.0f, 48.0f}) {
        float width = f->ascent(px) - f->descent(px) + f->lineHeight(px);
        for (std::size_t i = 0; text[i]; ++i) {
            // The last character has no right neighbour, so the terminator ends the pair lookup
            // and adds no kerning.
            width += f->advance(text[i], px) + (text[i + 1] ? f->kerning(text[i], text[i + 1], px) : 0);
            // Characters the font lacks still go through advance and kerning; only drawing is
            // skipped.
            if (!f->hasGlyph(text[i])) continue;
            const cb::Font::Glyph g = f->rasterize(text[i], px);
            // Coverage holds one entry per pixel: a 5 by 8 glyph needs exactly 40.
            if (g.coverage.size() != static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height))
                __builtin_trap();
        }
        (void)width;
    }
    return 0;
}
