/*
 * Registers the label's fields, picks its font and keeps its last layout.
 */
#include "platform/ui/Text.h"

namespace cb {

void Text::describe(Type<Text>& t) {
    t.field("text", &Text::text)
        .field("color", &Text::color)
        .field("raycastTarget", &Text::raycastTarget)
        .field("font", &Text::font)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("wrap", &Text::wrap)
        .field("lineSpacing", &Text::lineSpacing);
}

const TextLayout& Text::layout(const Font& f, float size, float wrapWidth) const {
    // Holds one layout only: a call with other measures replaces it, which also changes what an
    // earlier returned reference shows. The sizes start at -1, so the first call with a real size
    // lays out.
    Cached& c = cached_;
    if (c.font != f.uid || c.size != size || c.width != wrapWidth || c.spacing != lineSpacing ||
        c.text != text) {
        c.layout = layoutText(f, text, size, wrapWidth, lineSpacing);
        c.text = text;
        c.font = f.uid;
        c.size = size;
        c.width = wrapWidth;
        c.spacing = lineSpacing;
    }
    return c.layout;
}

const Font* Text::usedFont() const {
    return font ? font.get() : Font::defaultFont(engine()).get();
}

}  // namespace cb
