#pragma once
// The running tweens of one engine, advanced by the frame's game time once per frame after the
// late-frame calls (so a frozen game freezes them). Tweens started during an advance (by a step
// callback) first move in the next one.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/tween/Tween.h"

namespace cb {

class Image;
class RectTransform;

class TweenSystem : public Subsystem {
  public:
    // What a tween moves.
    enum class Property : std::uint8_t { Color, Fill, AnchoredPosition, Scale };

    explicit TweenSystem(Engine& engine);
    ~TweenSystem() override;
    static TweenSystem* of(const Engine& engine) { return engine.subsystem<TweenSystem>(); }

    Tween color(Image& image, Color to, float seconds);
    Tween fill(Image& image, float to, float seconds);
    Tween anchoredPosition(RectTransform& rect, Vec3 to, float seconds);
    Tween scale(Object& object, Vec3 to, float seconds);

    // Moves every running tween on by `seconds` of game time.
    void advance(float seconds);
    void lateFrame() override { advance(engine_.time().deltaTime); }
    // Tweens not yet ended, paused ones included.
    std::size_t count() const;

  private:
    friend class Tween;
    struct Entry;

    Tween start(Property property, const Handled& target, const float* to, float seconds);
    Entry* find(std::uint32_t slot, std::uint32_t generation);
    const Entry* find(std::uint32_t slot, std::uint32_t generation) const;
    void release(std::uint32_t slot);
    // Advances one entry, releasing it when it ends or its target is gone.
    void step(std::uint32_t slot, float seconds);

    Engine& engine_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> free_;
    bool advancing_ = false;
};

// Puts a tween system on the engine (once; later calls return the one there).
TweenSystem& installTweens(Engine& engine);

}  // namespace cb
