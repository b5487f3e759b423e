#include "platform/ui/HitFlash.h"

#include <algorithm>

namespace cb {

void HitFlash::describe(Type<HitFlash>& t) {
    t.field("bars", &HitFlash::bars)
        .field("strength", &HitFlash::strength)
        .field("fadeTime", &HitFlash::fadeTime);
}

void HitFlash::onEnable() {
    if (!image_) {
        image_ = getComponent<Image>();
        if (Image* img = image_.get()) alpha_ = img->color.a;
    }
    // What the bars show now is the start: a scene that opens with a bar below full is no hit.
    last_.clear();
    for (const Ref<Image>& bar : bars) last_.push_back(bar ? bar->fillAmount : 0.0f);
    level_ = 0;
    if (Image* img = image_.get()) img->setEnabled(false);
}

void HitFlash::onLateFrame() {
    bool hit = false;
    last_.resize(bars.size(), 0.0f);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const Image* bar = bars[i].get();
        if (!bar) continue;
        if (bar->fillAmount < last_[i] - 1e-5f) hit = true;
        last_[i] = bar->fillAmount;
    }
    if (hit)
        level_ = 1;
    else if (level_ > 0)
        level_ = fadeTime > 0 ? std::max(0.0f, level_ - clock().unscaledDeltaTime() / fadeTime) : 0.0f;
    Image* img = image_.get();
    if (!img) return;
    img->setEnabled(level_ > 0);
    // Out fast, then lingering: the square of what is left.
    img->color.a = alpha_ * std::clamp(strength, 0.0f, 1.0f) * level_ * level_;
}

}  // namespace cb
