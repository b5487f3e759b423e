#pragma once
// Where UI objects are on screen. Every object below an enabled canvas has a frame: its rectangle in
// its own units and the scale and offset that put those units on the screen (pixels from the
// bottom-left corner). An object without a RectTransform is drawn filling its parent but has no
// rectangle of its own: taps never land on it (a button without one is only pressed in code).
#include <functional>

#include "platform/engine/Engine.h"

namespace cb {

class Canvas;
class Selectable;

struct UiRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    float centerX() const { return (x0 + x1) / 2; }
    float centerY() const { return (y0 + y1) / 2; }
    bool contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    bool empty() const { return !(x1 > x0 && y1 > y0); }
};

struct UiFrame {
    UiRect local;          // in this object's units, around its pivot
    float sx = 1, sy = 1;  // screen pixels per unit
    float tx = 0, ty = 0;  // screen position of the unit origin
    UiRect screen() const;
};

// What a component is to the UI, worked out once per component type (dynamic casts are slow enough to
// show in a frame with hundreds of widgets).
enum UiKind : unsigned {
    kUiCanvas = 1,
    kUiGraphic = 2,
    kUiImage = 4,
    kUiText = 8,
    kUiSelectable = 16,
    kUiShadow = 32
};
unsigned uiKind(const Component& c);

// The frame of a canvas's own object: the whole screen.
UiFrame canvasFrame(const Canvas& canvas);
// A child's frame from its parent's.
UiFrame childFrame(const UiFrame& parent, const Object& child);
// The object's frame, if it is active and below an enabled canvas (with every canvas on the way
// enabled); false otherwise.
bool uiFrameOf(const Object& object, UiFrame* frame);
// The object's rectangle on screen; false when it has no RectTransform, no frame (see uiFrameOf), or
// an empty rectangle.
bool uiScreenRect(const Object& object, UiRect* rect);

// Visits every active UI object in drawing order (canvases by sorting order, then depth first in
// sibling order), canvas objects included. The visitor must not change the hierarchy.
void forEachUiObject(const Engine& engine, const std::function<void(Object&, const UiFrame&)>& visit);

// The top-most interactable button, slider or scrollbar at a screen point. Interactable selectables
// win; ones that are not interactable (and pictures inside them) let the tap through; any other
// picture that catches taps stops it. Null when nothing takes it.
Selectable* uiHitTest(const Engine& engine, float x, float y);

}  // namespace cb
