/*
 * Records each item's size and offset at start, then multiplies those by the HUD scale whenever it
 * differs from the one last applied. Starting from the recorded values keeps changes from
 * compounding: 1.25 followed by 1 gives the original layout again.
 */
#include "options/HudScale.h"

#include "options/PlayerSettings.h"

namespace cb {

void HudScale::describe(Type<HudScale>& t) {
    t.field("items", &HudScale::items);
}

void HudScale::onStart() {
    base_.clear();
    for (const Ref<RectTransform>& item : items) {
        const RectTransform* rt = item.get();
        // An empty item still gets an entry, so that base_ and items share their indices.
        base_.push_back(rt ? Base{rt->object().localScale(), rt->anchoredPosition} : Base{Vec3::one(), {}});
    }
    applied_ = -1;
}

void HudScale::onLateFrame() {
    const float scale = PlayerSettings::of(engine()).values().hudScale;
    if (scale == applied_) return;
    applied_ = scale;
    for (std::size_t i = 0; i < items.size() && i < base_.size(); ++i) {
        RectTransform* rt = items[i].get();
        if (!rt) continue;
        const Base& b = base_[i];
        rt->object().setLocalScale({b.scale.x * scale, b.scale.y * scale, b.scale.z});
        rt->anchoredPosition = {b.position.x * scale, b.position.y * scale, b.position.z};
    }
}

}  // namespace cb
