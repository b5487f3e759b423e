/*
 * Carries a wanted button operation through to a finger tap. reachableButtons gathers the
 * candidates, buttonFor picks the first whose bindings make the call, and BotTapper sends the tap
 * to the point tapPoint gives. BotTapper keeps the last sighting and the end of the pause between
 * calls, so tap() has to be called frame after frame until it returns true.
 */
#include "autoplay/BotTaps.h"

#include <cmath>

#include "autoplay/BotInput.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiLayout.h"

namespace cb {
namespace {
// Game seconds a tap is given to take effect before the next one (a panel opening, a scene loading).
constexpr double kAfterTap = 0.25;
}  // namespace

bool buttonCalls(const Button& button, const ButtonCall& call) {
    for (const Binding& b : button.onClick) {
        if (b.component != call.component || b.op != call.op) continue;
        // With no argument asked for, a binding of this component and operation matches whatever
        // argument it carries.
        if (!call.arg) return true;
        if (b.arg.kind == Value::Kind::Int && b.arg.i == *call.arg) return true;
        if (b.arg.kind == Value::Kind::Float && b.arg.f == static_cast<float>(*call.arg)) return true;
        if (b.arg.kind == Value::Kind::Bool && (b.arg.b ? 1 : 0) == *call.arg) return true;
    }
    return false;
}

std::optional<std::pair<float, float>> tapPoint(Engine& engine, Button& button) {
    if (!button.reachable()) return std::nullopt;
    UiRect r;
    if (!uiScreenRect(button.object(), &r)) return std::nullopt;
    const float x = r.centerX(), y = r.centerY();
    const Screen& screen = Screen::of(engine);
    // The right and bottom edges are exclusive: on a screen 1920 wide, x = 1919.5 passes and 1920
    // does not.
    if (x < 0 || y < 0 || x >= static_cast<float>(screen.width()) || y >= static_cast<float>(screen.height()))
        return std::nullopt;
    // If the hit test finds something else at the middle, that would take the tap, so a covered
    // button yields no point.
    if (uiHitTest(engine, x, y) != &button) return std::nullopt;
    return std::make_pair(x, y);
}

std::vector<Button*> reachableButtons(Engine& engine, const Object* under) {
    std::vector<Button*> out;
    const auto keep = [&](Button* b) {
        if (b->reachable()) out.push_back(b);
    };
    if (under) {
        if (!under->activeInHierarchy()) return out;
        for (Button* b : under->getComponentsInChildren<Button>()) keep(b);
        return out;
    }
    for (Button* b : engine.findObjectsOfType<Button>()) keep(b);
    return out;
}

Button* buttonFor(const std::vector<Button*>& buttons, const ButtonCall& call) {
    for (Button* b : buttons) {
        if (buttonCalls(*b, call)) return b;
    }
    return nullptr;
}

bool BotTapper::tap(Engine& engine, BotInput& hands, Button& button) {
    const double now = engine.time().unscaledTime;
    if (now < quietUntil_ || hands.tapping()) return false;
    const auto at = tapPoint(engine, button);
    if (!at) {
        // Losing the point forgets the sighting, so a button that vanishes and comes back must be
        // seen twice again.
        seen_ = nullptr;
        return false;
    }
    // The comparison is with the previous sighting: a middle that moved from x = 100 to 100.4
    // counts as still, one that moved to 100.5 does not.
    const bool still = seen_.get() == &button && std::fabs(at->first - at_.first) < 0.5f &&
                       std::fabs(at->second - at_.second) < 0.5f;
    seen_ = &button;
    at_ = *at;
    if (!still) return false;
    hands.tap(at->first, at->second);
    // A further tap needs two new sightings after the pause: with a tap at 10.0, the first can
    // come at 10.25 and the tap on a later call.
    seen_ = nullptr;
    quietUntil_ = now + kAfterTap;
    ++taps_;
    return true;
}

}  // namespace cb
