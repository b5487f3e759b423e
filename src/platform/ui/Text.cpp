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

const Font* Text::usedFont() const {
    return font ? font.get() : Font::defaultFont().get();
}

}  // namespace cb
