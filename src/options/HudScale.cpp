#include "options/HudScale.h"

#include "options/PlayerSettings.h"

namespace cb {

void HudScale::describe(Type<HudScale>& t) {
    t.field("items", &HudScale::items);
}

void HudScale::onStart() {
    base_.clear();
    for (const Ref<RectTransform>& item : items)
        base_.push_back(item ? item->object().localScale() : Vec3::one());
    applied_ = -1;
}

void HudScale::onLateFrame() {
    const float scale = PlayerSettings::of(engine()).values().hudScale;
    if (scale == applied_) return;
    applied_ = scale;
    for (std::size_t i = 0; i < items.size() && i < base_.size(); ++i) {
        if (RectTransform* rt = items[i].get())
            rt->object().setLocalScale({base_[i].x * scale, base_[i].y * scale, base_[i].z});
    }
}

}  // namespace cb
