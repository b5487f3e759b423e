/*
 * Keeps the enabled canvases in an engine's roster and works out from it which are roots, in what
 * order they draw and how many pixels one unit of each covers. The roster holds plain pointers, so
 * onEnable and onDisable must stay paired.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Roster.h"
#include "platform/render/Screen.h"

namespace cb {

void Canvas::describe(Type<Canvas>& t) {
    t.field("sortingOrder", &Canvas::sortingOrder)
        .field("scaleMode", &Canvas::scaleMode)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("scaleFactor", &Canvas::scaleFactor);
}

void Canvas::onEnable() {
    Roster<Canvas>::add(this);
}
void Canvas::onDisable() {
    Roster<Canvas>::remove(this);
}

float Canvas::effectiveScale() const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    // A reference side of zero or less falls back to 800 by 600, which keeps the division and the
    // logarithm defined.
    const float rw = referenceResolution.x > 0 ? referenceResolution.x : 800;
    const float rh = referenceResolution.y > 0 ? referenceResolution.y : 600;
    // Blend in log space so that matching halfway treats growing and shrinking alike.
    const float lw = std::log2(static_cast<float>(Screen::of(engine()).width()) / rw);
    const float lh = std::log2(static_cast<float>(Screen::of(engine()).height()) / rh);
    // A 1600x600 screen against 800x600 gives logs 1 and 0; matched at 0.5 the scale is 2^0.5,
    // about 1.41.
    return std::exp2(lerp(lw, lh, clamp01(matchWidthOrHeight)));
}

std::vector<Canvas*> Canvas::roots(const Engine& engine) {
    std::vector<Canvas*> out;
    for (Canvas* c : Roster<Canvas>::of(engine)) {
        bool nested = false;
        for (Object* p = c->object().parent(); p && !nested; p = p->parent()) {
            // Only an enabled canvas above makes this one nested; under a disabled one it counts
            // as a root.
            for (Canvas* above : p->getComponents<Canvas>()) nested = nested || above->enabled();
        }
        if (!nested) out.push_back(c);
    }
    // Stable, so equal sortingOrder keeps the roster's order.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

}  // namespace cb
