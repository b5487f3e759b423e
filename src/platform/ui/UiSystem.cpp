/*
 * Routes the mouse and the touches through the same down, drag and up steps. A press stores the
 * hit-test winner under the pointer's id, and later drags and the release go to that stored target
 * wherever the pointer has moved. tap() does press and release in one call without touching the
 * pointer map.
 */
#include "platform/ui/UiSystem.h"

#include "platform/ui/BackKey.h"

namespace cb {

namespace {
constexpr int kMouse = -1;

UiRect rectOf(const Selectable& s) {
    // Stays all zero when the object has no frame or no RectTransform.
    UiRect r;
    uiScreenRect(s.object(), &r);
    return r;
}
}  // namespace

void UiSystem::down(int id, float x, float y) {
    Selectable* s = uiHitTest(engine(), x, y);
    // Stored even when null, so a press that began on nothing does not pick up a widget while
    // dragging.
    pointers_[id].target = s;
    if (!s) return;
    s->held_ = true;
    s->pointerDown(x, y, rectOf(*s));
}

void UiSystem::drag(int id, float x, float y) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    if (Selectable* s = it->second.target.get(); s && s->reachable()) s->pointerDrag(x, y, rectOf(*s));
}

void UiSystem::up(int id, float x, float y) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    Ref<Selectable> target = it->second.target;
    // Removed before the callbacks run, which is why the target was copied out first.
    pointers_.erase(it);
    Selectable* s = target.get();
    if (!s) return;
    s->held_ = false;
    const bool over = s->reachable() && uiHitTest(engine(), x, y) == s;
    // The release is reported even when the pointer has left the widget; over then is false.
    s->pointerUp(over);
}

Selectable* UiSystem::tap(float x, float y) {
    if (tapWatcher_) tapWatcher_(x, y);
    Selectable* s = uiHitTest(engine(), x, y);
    if (!s) return nullptr;
    // pointerDown may destroy the widget, so it is looked up again through the reference before
    // the release.
    Ref<Selectable> keep(s);
    s->pointerDown(x, y, rectOf(*s));
    if (Selectable* still = keep.get()) still->pointerUp(still->reachable());
    return s;
}

void UiSystem::lateFrame() {
    const Input& in = engine().input();
    if (in.down(Key::Escape)) BackKey::pressBack(engine());
    const float px = in.pointerX(), py = in.pointerY();
    if (in.down(Key::Mouse0))
        down(kMouse, px, py);
    else if (in.held(Key::Mouse0))
        drag(kMouse, px, py);
    // Not part of the else chain above: a press and release within one frame must still make a
    // click.
    if (in.up(Key::Mouse0)) up(kMouse, px, py);
    for (const Touch& t : in.touches()) {
        switch (t.phase) {
            case Touch::Phase::Began:
                down(t.id, t.x, t.y);
                break;
            case Touch::Phase::Moved:
            case Touch::Phase::Stationary:
                drag(t.id, t.x, t.y);
                break;
            case Touch::Phase::Ended:
                up(t.id, t.x, t.y);
                break;
        }
    }
}

}  // namespace cb
