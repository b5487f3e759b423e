/*
 * Passes the bot's wishes on to the engine's Input as stick, mouse, key and touch events. The
 * stick position and the held keys are remembered here, so a repeated request sends nothing. A tap
 * takes three frames, counted by tapPhase_ and moved along by beforeFrame, which therefore has to
 * run once a frame.
 */
#include "autoplay/BotInput.h"

#include <algorithm>
#include <cmath>

namespace cb {
namespace {
// A finger of its own, well clear of the ids a touch screen hands out.
constexpr int kFinger = 907;
}  // namespace

void BotInput::stick(float x, float y) {
    x = std::isfinite(x) ? std::clamp(x, -1.0f, 1.0f) : 0.0f;
    y = std::isfinite(y) ? std::clamp(y, -1.0f, 1.0f) : 0.0f;
    if (x == stickX_ && y == stickY_) return;
    stickX_ = x;
    stickY_ = y;
    input_.setAxis("Horizontal", x);
    input_.setAxis("Vertical", y);
}

// Projects the stride on the flattened view. With the view along +x, right is (0, 0, -1), so a
// stride toward +x of magnitude 0.5 gives stick(0, 0.5). A view straight up or down has no flat
// part and falls back to the world's forward.
void BotInput::steer(const Stride& stride, Vec3 viewForward, Key jump) {
    Vec3 forward{viewForward.x, 0, viewForward.z};
    forward = forward.lengthSquared() > 1e-8f ? forward.normalized() : Vec3::forward();
    const Vec3 right{forward.z, 0, -forward.x};
    const float m = stride.magnitude;
    stick(dot(stride.direction, right) * m, dot(stride.direction, forward) * m);
    if (stride.jump && jump != Key::None) press(jump);
}

void BotInput::turn(float dx, float dy) {
    if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0)) return;
    input_.pointerDelta(dx, dy);
}

void BotInput::point(float x, float y) {
    if (std::isfinite(x) && std::isfinite(y)) input_.pointerMoved(x, y);
}

void BotInput::hold(Key key, bool down) {
    const auto it = std::find(held_.begin(), held_.end(), key);
    if (down == (it != held_.end())) return;
    if (down)
        held_.push_back(key);
    else
        held_.erase(it);
    input_.keyEvent(key, down);
}

void BotInput::press(Key key) {
    // A key held down cannot be pressed again until it comes up.
    hold(key, false);
    input_.press(key);
}

bool BotInput::tap(float x, float y) {
    if (tapPhase_ != 0) return false;
    tapX_ = x;
    tapY_ = y;
    tapPhase_ = 1;
    return true;
}

// The empty touch list of phase 3 comes a frame after the Ended touch, and until then tap()
// refuses a new one.
void BotInput::beforeFrame() {
    switch (tapPhase_) {
        case 1:
            input_.setTouches({{kFinger, tapX_, tapY_, Touch::Phase::Began}});
            tapPhase_ = 2;
            break;
        case 2:
            input_.setTouches({{kFinger, tapX_, tapY_, Touch::Phase::Ended}});
            tapPhase_ = 3;
            break;
        case 3:
            input_.setTouches({});
            tapPhase_ = 0;
            break;
        default:
            break;
    }
}

void BotInput::liftFinger() {
    if (tapPhase_ == 0) return;
    input_.setTouches({});
    tapPhase_ = 0;
}

// Releasing a key erases it from held_, which is what ends the loop.
void BotInput::letGo() {
    stick(0, 0);
    while (!held_.empty()) hold(held_.back(), false);
}

}  // namespace cb
