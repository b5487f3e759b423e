#pragma once
// Lays a text out in lines for a font and pixel size: word wrap at a width (0: only at line breaks),
// pen positions per glyph, line widths and baselines measured from the top of the block.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Font.h"

namespace cb {

struct PlacedGlyph {
    std::uint32_t codepoint;
    float x;  // pen position from the line's left edge
};

struct TextLine {
    std::size_t first = 0, count = 0;  // glyphs of the line
    float width = 0;
    float baseline = 0;  // from the top of the block, downwards
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    float height = 0;
};

TextLayout layoutText(const Font& font, const std::string& utf8, float size, float wrapWidth,
                      float lineSpacing = 1);

}  // namespace cb
