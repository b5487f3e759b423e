#pragma once
// The rectangle of a UI object inside its parent's rectangle. Anchors are fractions of the parent's
// rectangle (x, y; z unused); the pivot is a fraction of this one; the anchored position moves the
// pivot from the point between the anchors; the size delta is what the rectangle adds to the span
// between the anchors. The object's local scale (x, y) scales the rectangle and its children about
// the pivot, and its sibling order is the drawing order ("draw last" = Object::setAsLastSibling).
#include "platform/engine/Engine.h"

namespace cb {

class RectTransform : public Component {
  public:
    Vec3 anchorMin{0.5f, 0.5f, 0};
    Vec3 anchorMax{0.5f, 0.5f, 0};
    Vec3 pivot{0.5f, 0.5f, 0};
    Vec3 anchoredPosition;
    Vec3 sizeDelta{100, 100, 0};

    static void describe(Type<RectTransform>& t);

    void setSize(float width, float height) { sizeDelta = {width, height, 0}; }
    // Anchors at the parent's corners and no offsets: the rectangle fills its parent.
    void stretch();
};

}  // namespace cb
