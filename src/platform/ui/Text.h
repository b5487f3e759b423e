#pragma once
// A UI text label drawn with a TrueType font inside its rectangle, wrapped at word boundaries unless
// `wrap` is off. Labels do not catch taps unless raycastTarget is set, so a label over a button never
// hides it.
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"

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
};

}  // namespace cb
