#pragma once
// A UI text label drawn with a TrueType font inside its rectangle, wrapped at word boundaries unless
// `wrap` is off. Labels do not catch taps unless raycastTarget is set, so a label over a button never
// hides it.
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

namespace cb {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
  public:
    Text() {
        raycastTarget = false;
        color = {0.196f, 0.196f, 0.196f, 1};
    }
    std::string text;
    AssetRef<Font> font;  // unset: the game's default font
    int fontSize = 14;    // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1;

    static void describe(Type<Text>& t);
    // The font drawn with: the field's, or the default one.
    const Font* usedFont() const;
    // The lines for a pixel size and wrap width, kept until the text or its measures change.
    const TextLayout& layout(const Font& font, float size, float wrapWidth) const;

  private:
    struct Cached {
        std::string text;
        std::uint64_t font = 0;
        float size = -1, width = -1, spacing = -1;
        TextLayout layout;
    };
    mutable Cached cached_;
};

}  // namespace cb
