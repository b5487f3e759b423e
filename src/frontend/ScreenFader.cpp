#include "frontend/ScreenFader.h"

namespace cb {

void ScreenFader::describe(Type<ScreenFader>& t) {
    t.field("fadeSpeed", &ScreenFader::fadeSpeed)
        .field("sr", &ScreenFader::sr)
        .field("FadeImg", &ScreenFader::FadeImg)
        .field("DoFade", &ScreenFader::DoFade)
        .field("UnDoFade", &ScreenFader::UnDoFade)
        .op("FadeToClear", &ScreenFader::FadeToClear)
        .op("FadeToBlack", &ScreenFader::FadeToBlack);
}

void ScreenFader::onStart() {
    if (Image* image = getComponent<Image>()) {
        FadeImg = image;
    } else if (SpriteRenderer* sprite = getComponent<SpriteRenderer>()) {
        sr = sprite;
    }
    DoFade = false;
    UnDoFade = true;
}

void ScreenFader::FadeToClear(float setfadespeed) {
    fadeSpeed = setfadespeed;
    DoFade = false;
    UnDoFade = true;
}

void ScreenFader::FadeToBlack(float setfadespeed) {
    fadeSpeed = setfadespeed;
    DoFade = true;
    UnDoFade = false;
}

void ScreenFader::onFrame() {
    // Clamped, so a long frame or a high speed lands on the target instead of past it.
    const float t = clamp01(fadeSpeed * engine().time().unscaledDeltaTime);
    Color* color = nullptr;
    if (SpriteRenderer* s = sr.get()) {
        color = &s->color;
    } else if (Image* image = FadeImg.get()) {
        color = &image->color;
    }
    if (!color) return;
    // Never snapped to the target: the colour only ever approaches it.
    if (DoFade) *color = lerp(*color, Color::clear(), t);
    if (UnDoFade) *color = lerp(*color, Color::white(), t);
}

}  // namespace cb
