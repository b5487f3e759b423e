#pragma once
// Tweens: a value of a UI picture, a rectangle or a transform moved to a target over a duration, in
// game time. Start one with the functions below and shape it with the setters, which chain:
//
//   tween::anchoredPosition(rect, {0, 0, 0}, 2).setDelay(5).setEase(Ease::BounceOut)
//       .setOnStepEnd([] { ... });
//   tween::fill(circle, 0, 1.5f).setLoopPingPong();
//
// The start value is read when the delay is over. A tween ends at its target (after its last step
// callback), or as soon as its target is destroyed; a handle to an ended tween reads as gone and its
// setters do nothing. A back-and-forth loop never ends on its own: each step runs one way, the next
// one back, and time left over at the end of a step carries into the next.
#include <cstdint>
#include <functional>

#include "platform/engine/Math.h"

namespace cb {

class Image;
class Object;
class RectTransform;
class TweenSystem;

enum class Ease { Linear, BounceOut };

class Tween {
  public:
    Tween() = default;

    Tween& setDelay(float seconds);
    Tween& setEase(Ease ease);
    // Loops forever, turning direction at the end of every step.
    Tween& setLoopPingPong();
    // Called at the end of every step: once for a tween without loops, at each turn for a loop.
    Tween& setOnStepEnd(std::function<void()> callback);
    // A paused tween holds still and writes nothing (not even its start value) until resumed.
    Tween& pause();
    Tween& resume();
    void cancel();

    bool alive() const;
    bool paused() const;
    // Which way the current step runs (a back-and-forth loop turns it at each step); false when gone.
    bool forward() const;

  private:
    friend class TweenSystem;
    Tween(TweenSystem* system, std::uint32_t slot, std::uint32_t generation)
        : system_(system), slot_(slot), generation_(generation) {}
    TweenSystem* system_ = nullptr;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

// Tweens on the engine of the target; an empty handle (and a warning) when that engine has no tween
// system installed.
namespace tween {
Tween color(Image& image, Color to, float seconds);
// The image's fill amount (0 to 1), as of a radial loading circle.
Tween fill(Image& image, float to, float seconds);
Tween anchoredPosition(RectTransform& rect, Vec3 to, float seconds);
// The object's local scale.
Tween scale(Object& object, Vec3 to, float seconds);
}  // namespace tween

}  // namespace cb
