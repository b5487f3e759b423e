#pragma once
// The root of a UI: its rectangle is the screen. Canvases draw over the 3D view in order of
// sortingOrder (ties: the order they were enabled); a disabled canvas draws nothing and catches no
// taps. With ScaleWithScreenSize, one canvas unit is the screen size divided by the reference
// resolution, matched by width (0), height (1) or in between.
#include <vector>

#include "platform/engine/Engine.h"

namespace cb {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
  public:
    int sortingOrder = 0;
    CanvasScaleMode scaleMode = CanvasScaleMode::ConstantPixelSize;
    Vec3 referenceResolution{800, 600, 0};
    float matchWidthOrHeight = 0;
    float scaleFactor = 1;  // ConstantPixelSize

    static void describe(Type<Canvas>& t);
    void onEnable() override;
    void onDisable() override;

    // Screen pixels per canvas unit.
    float effectiveScale() const;
    // Enabled canvases with no enabled canvas above them, in drawing order.
    static std::vector<Canvas*> roots(const Engine& engine);
};

}  // namespace cb
