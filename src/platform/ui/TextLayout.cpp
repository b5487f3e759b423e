/*
 * Breaks UTF-8 text into paragraphs, paragraphs into words, and places the words on lines from
 * left to right. Glyphs of all lines share one array, and each line marks its part by first and
 * count. Spaces only move the pen and leave no glyph, so runs of them shrink to one and those at a
 * paragraph's ends vanish.
 */
#include "platform/ui/TextLayout.h"

namespace cb {

namespace {
struct Word {
    std::vector<std::uint32_t> codepoints;
};

// Splits a paragraph into words separated by runs of spaces.
std::vector<Word> words(const std::vector<std::uint32_t>& para) {
    std::vector<Word> out;
    Word w;
    for (std::uint32_t cp : para) {
        if (cp == ' ' || cp == '\t') {
            if (!w.codepoints.empty()) out.push_back(std::move(w));
            // A moved-from word has no promised content, so it is reset before reuse.
            w = {};
        } else {
            w.codepoints.push_back(cp);
        }
    }
    if (!w.codepoints.empty()) out.push_back(std::move(w));
    return out;
}
}  // namespace

TextLayout layoutText(const Font& font, const std::string& utf8, float size, float wrapWidth,
                      float lineSpacing) {
    TextLayout out;
    // Starts with one paragraph, so an empty text still gets one line and a height.
    std::vector<std::vector<std::uint32_t>> paragraphs(1);
    for (std::size_t i = 0; i < utf8.size();) {
        // nextCodepoint moves i on; the loop has no step of its own.
        const std::uint32_t cp = nextCodepoint(utf8, i);
        if (cp == '\r') continue;
        if (cp == '\n')
            paragraphs.emplace_back();
        else
            paragraphs.back().push_back(cp);
    }
    const float space = font.advance(' ', size);
    const float lineAdvance = font.lineHeight(size) * lineSpacing;
    const float ascent = font.ascent(size);

    auto newLine = [&]() {
        TextLine line;
        line.first = out.glyphs.size();
        line.baseline = ascent + static_cast<float>(out.lines.size()) * lineAdvance;
        out.lines.push_back(line);
    };
    for (const auto& para : paragraphs) {
        // Each paragraph opens a line even without words, which keeps blank lines.
        newLine();
        float x = 0;
        std::uint32_t previous = 0;
        for (const Word& w : words(para)) {
            float wordWidth = 0;
            for (std::size_t k = 0; k < w.codepoints.size(); ++k) {
                if (k) wordWidth += font.kerning(w.codepoints[k - 1], w.codepoints[k], size);
                wordWidth += font.advance(w.codepoints[k], size);
            }
            const bool lineHasWords = out.lines.back().count > 0;
            // The first word of a line is placed whatever its width, so a word wider than
            // wrapWidth sticks out rather than being split. With wrapWidth 100, x 60, a space of 5
            // and a word of 40, 105 is too wide and the word moves down.
            if (lineHasWords && wrapWidth > 0 && x + space + wordWidth > wrapWidth) {
                newLine();
                x = 0;
                previous = 0;
            } else if (lineHasWords) {
                x += space;
                previous = ' ';
            }
            for (std::uint32_t cp : w.codepoints) {
                if (previous) x += font.kerning(previous, cp, size);
                out.glyphs.push_back({cp, x});
                x += font.advance(cp, size);
                previous = cp;
                out.lines.back().count += 1;
            }
            out.lines.back().width = x;
        }
    }
    out.height = static_cast<float>(out.lines.size() - 1) * lineAdvance + ascent - font.descent(size);
    return out;
}

}  // namespace cb
