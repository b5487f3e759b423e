#pragma once
// Fades a UI image or a sprite toward clear black or opaque white, in unscaled time so that it goes on
// while the game is frozen.
#include "platform/engine/Engine.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"

namespace cb {

class ScreenFader : public Component {
  public:
    // Fraction of the way to the target per second; replaced by the fade operations.
    float fadeSpeed = 1.5f;
    Ref<SpriteRenderer> sr;
    Ref<Image> FadeImg;
    bool DoFade = false;
    bool UnDoFade = false;

    static void describe(Type<ScreenFader>& t);
    void onStart() override;
    void onFrame() override;

    void FadeToClear(float setfadespeed);
    void FadeToBlack(float setfadespeed);
};

}  // namespace cb
