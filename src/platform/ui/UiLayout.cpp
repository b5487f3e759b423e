/*
 * Computes where UI objects lie on screen and which of them a tap reaches. A canvas gives the
 * first frame from the screen size and its scale, and childFrame derives the frames below it one
 * step at a time. uiFrameOf does this for a single object by climbing to its outermost canvas and
 * coming back down, while forEachUiObject does it for whole trees during the descent. uiHitTest
 * gathers what that walk finds under the point and searches it backwards. Only the kinds of
 * component types are cached; frames are worked out anew on each call.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <vector>

#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"

namespace cb {

// Bit 7 tells a type with no UI kind, whose other bits are all 0, from one not yet looked at, so
// the casts are not repeated for it. The bit is masked off before returning.
unsigned uiKind(const Component& c) {
    static std::vector<unsigned char> known;  // by type order; bit 7: worked out
    const auto i = static_cast<std::size_t>(c.type().order);
    if (i >= known.size()) known.resize(i + 1, 0);
    if (!(known[i] & 0x80)) {
        unsigned k = 0x80;
        if (dynamic_cast<const Canvas*>(&c)) k |= kUiCanvas;
        if (dynamic_cast<const Graphic*>(&c)) k |= kUiGraphic;
        if (dynamic_cast<const Image*>(&c)) k |= kUiImage;
        if (dynamic_cast<const Text*>(&c)) k |= kUiText;
        if (dynamic_cast<const Selectable*>(&c)) k |= kUiSelectable;
        if (dynamic_cast<const Shadow*>(&c)) k |= kUiShadow;
        known[i] = static_cast<unsigned char>(k);
    }
    return known[i] & 0x7F;
}

UiRect UiFrame::screen() const {
    UiRect r{local.x0 * sx + tx, local.y0 * sy + ty, local.x1 * sx + tx, local.y1 * sy + ty};
    // A negative scale turns the edges round. They are put back in order because contains() and
    // empty() need x0 below x1 and y0 below y1.
    if (r.x0 > r.x1) std::swap(r.x0, r.x1);
    if (r.y0 > r.y1) std::swap(r.y0, r.y1);
    return r;
}

UiFrame canvasFrame(const Canvas& canvas) {
    const float s = canvas.effectiveScale();
    UiFrame f;
    f.sx = f.sy = s;
    const Screen& screen = Screen::of(canvas.engine());
    // Divided by the scale so that screen() gives the pixels back: 1920 pixels at scale 2 are 960
    // units.
    f.local = {0, 0, static_cast<float>(screen.width()) / s, static_cast<float>(screen.height()) / s};
    return f;
}

UiFrame childFrame(const UiFrame& parent, const Object& child) {
    const RectTransform* rt = child.getComponent<RectTransform>();
    if (!rt) return parent;
    const UiRect& p = parent.local;
    const float pw = p.width(), ph = p.height();
    const float w = (rt->anchorMax.x - rt->anchorMin.x) * pw + rt->sizeDelta.x;
    const float h = (rt->anchorMax.y - rt->anchorMin.y) * ph + rt->sizeDelta.y;
    // The pivot's place in the parent's units; the rectangle is then laid around it. With a parent
    // 0 to 200 wide at scale 2, anchors 0 and 1, sizeDelta -20, pivot 0.5 and own scale 1, w is
    // 180 and px is 100, so local x runs from -90 to 90, tx is 200 and the screen edges are 20 and
    // 380.
    const float px = p.x0 + lerp(rt->anchorMin.x, rt->anchorMax.x, rt->pivot.x) * pw + rt->anchoredPosition.x;
    const float py = p.y0 + lerp(rt->anchorMin.y, rt->anchorMax.y, rt->pivot.y) * ph + rt->anchoredPosition.y;
    const Vec3 scale = child.localScale();
    UiFrame f;
    f.local = {-rt->pivot.x * w, -rt->pivot.y * h, (1 - rt->pivot.x) * w, (1 - rt->pivot.y) * h};
    f.sx = parent.sx * scale.x;
    f.sy = parent.sy * scale.y;
    // The offset uses the parent's scale, since px is in the parent's units; the child's own scale
    // acts only around its pivot.
    f.tx = parent.tx + parent.sx * px;
    f.ty = parent.ty + parent.sy * py;
    return f;
}

namespace {
// A canvas that is being destroyed does not count as disabled, so it hides nothing.
bool hasDisabledCanvas(const Object& o) {
    for (const Component* c : o.components()) {
        if ((uiKind(*c) & kUiCanvas) && !c->enabled() && !c->destroying()) return true;
    }
    return false;
}

// The first enabled selectable on the object, or null.
Selectable* selectableOn(const Object& o) {
    for (Component* c : o.components()) {
        if ((uiKind(*c) & kUiSelectable) && c->enabled() && !c->destroying())
            return static_cast<Selectable*>(c);
    }
    return nullptr;
}
}  // namespace

bool uiFrameOf(const Object& object, UiFrame* frame) {
    if (!object.activeInHierarchy()) return false;
    std::vector<const Object*> chain;
    const Object* root = nullptr;
    for (const Object* o = &object; o; o = o->parent()) {
        if (hasDisabledCanvas(*o)) return false;
        chain.push_back(o);
        // Overwritten at each canvas met on the way up, so the outermost one ends as the root.
        if (o->getComponent<Canvas>()) root = o;
    }
    if (!root) return false;
    while (chain.back() != root) chain.pop_back();
    UiFrame f = canvasFrame(*root->getComponent<Canvas>());
    // Starts one past the root, whose frame is the canvas frame; nested canvases are placed like
    // ordinary children.
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) f = childFrame(f, **it);
    *frame = f;
    return true;
}

bool uiScreenRect(const Object& object, UiRect* rect) {
    UiFrame f;
    if (!object.getComponent<RectTransform>() || !uiFrameOf(object, &f)) return false;
    *rect = f.screen();
    // An empty rectangle gives false although it has already been written to the output.
    return !rect->empty();
}

namespace {
void visitTree(Object& o, const UiFrame& f, const std::function<void(Object&, const UiFrame&)>& visit) {
    visit(o, f);
    for (Object* child : o.children()) {
        // activeSelf is enough for a child because the walk only gets here through active parents.
        // A skipped child takes its whole subtree with it.
        if (!child->activeSelf() || hasDisabledCanvas(*child)) continue;
        visitTree(*child, childFrame(f, *child), visit);
    }
}
}  // namespace

void forEachUiObject(const Engine& engine, const std::function<void(Object&, const UiFrame&)>& visit) {
    for (Canvas* c : Canvas::roots(engine)) {
        if (!c->isActiveAndEnabled()) continue;
        visitTree(c->object(), canvasFrame(*c), visit);
    }
}

Selectable* uiHitTest(const Engine& engine, float x, float y) {
    struct Candidate {
        Object* object;
        UiRect rect;
    };
    std::vector<Candidate> hits;
    forEachUiObject(engine, [&](Object& o, const UiFrame& f) {
        if (!o.getComponent<RectTransform>()) return;  // no rectangle of its own
        bool catches = false;
        for (Component* c : o.components()) {
            const unsigned k = uiKind(*c);
            if (!c->enabled() || c->destroying()) continue;
            if ((k & kUiGraphic) && static_cast<Graphic*>(c)->raycastTarget) catches = true;
            if (k & kUiSelectable) catches = true;
        }
        if (!catches) return;
        const UiRect r = f.screen();
        if (r.contains(x, y)) hits.push_back({&o, r});
    });
    // Later in drawing order means on top, so the last hit is asked first.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        Selectable* owner = nullptr;
        // Climbs to the nearest enabled selectable, so a tap on a button's label counts for the
        // button. The climb ends at the first canvas, after that object has been checked too.
        for (Object* o = it->object; o; o = o->parent()) {
            owner = selectableOn(*o);
            if (owner || o->getComponent<Canvas>()) break;
        }
        if (owner && owner->reachable()) return owner;
        if (owner) continue;  // not interactable: swallows nothing
        return nullptr;       // a plain picture that catches taps
    }
    return nullptr;
}

}  // namespace cb
