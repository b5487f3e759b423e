#pragma once
// Turns pointer input into button presses and slider drags, once per frame after the late-frame
// calls. A press goes to the top-most interactable button, slider or scrollbar under the pointer
// (uiHitTest); a click is a release over the same one. Touches are handled one by one, by finger. The
// back key (Escape) goes to the menus' back sequence (BackKey).
#include <functional>
#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiLayout.h"

namespace cb {

class UiSystem : public Subsystem {
  public:
    static UiSystem* of(const Engine& engine) { return engine.subsystem<UiSystem>(); }

    void lateFrame() override;
    void sceneUnloaded() override { pointers_.clear(); }

    // A tap at a screen point, now: the hit-test winner gets its press and click. Returns it, or
    // null when the tap reached nothing.
    Selectable* tap(float x, float y);
    // Told of every tap(), first (a replay keeps them beside the input).
    void setTapWatcher(std::function<void(float x, float y)> watcher) { tapWatcher_ = std::move(watcher); }

  private:
    struct Pointer {
        Ref<Selectable> target;
    };
    void down(int id, float x, float y);
    void drag(int id, float x, float y);
    void up(int id, float x, float y);
    std::unordered_map<int, Pointer> pointers_;  // -1: the mouse; others: finger ids
    std::function<void(float, float)> tapWatcher_;
};

}  // namespace cb
