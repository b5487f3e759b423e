/*
 * Turns a binding table and the raw input into the state of each action for one frame. bind()
 * translates action names into enum values once, so read() never compares action names. read() is
 * meant to run once per frame after bind(): it moves the current button states into was_ before
 * collecting new ones, and pressed() compares the two.
 */
#include "platform/character/PlayerActions.h"

#include <cmath>

namespace cb {
namespace {

constexpr const char* kNames[] = {"Move",  "Look",       "Fire",           "Aim",     "Crouch",  "Jump",
                                  "Walk",  "WeaponNext", "WeaponPrevious", "Weapon1", "Weapon2", "Weapon3",
                                  "Pause", "Reload"};
// Catches a missing or extra name, but not two in the wrong order: a name's position is its enum
// value.
static_assert(std::size(kNames) == static_cast<std::size_t>(PlayerAction::Count));

// The stronger of two pushes on one direction.
float stronger(float a, float b) {
    // A tie keeps `a`, the push already collected, so the earlier table line wins: 1 then -1 stays
    // 1.
    return std::fabs(b) > std::fabs(a) ? b : a;
}

bool isMouseButton(Key k) {
    return k >= Key::Mouse0 && k <= Key::Mouse6;
}

}  // namespace

// The match is exact, including case, and `*action` is left untouched on failure.
bool parsePlayerAction(const std::string& name, PlayerAction* action) {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        if (name == kNames[i]) {
            *action = static_cast<PlayerAction>(i);
            return true;
        }
    }
    return false;
}

void PlayerActions::bind(const std::vector<InputBinding>& table, std::vector<std::string>* unknown) {
    lines_.clear();
    for (const InputBinding& b : table) {
        PlayerAction a{};
        if (!parsePlayerAction(b.action, &a)) {
            // Names are appended without clearing the list, once for each line that fails.
            if (unknown) unknown->push_back(b.action);
            continue;
        }
        lines_.push_back({a, b.key, b.axis, b.scale, b.perSecond});
    }
    held_.fill(false);
    was_.fill(false);
}

void PlayerActions::read(const Input& input, float dt, bool mouseButtons) {
    // Has to come before the clearing below, or a held button would count as pressed on every
    // frame.
    was_ = held_;
    held_.fill(false);
    Vec3 move, look;
    for (const Line& l : lines_) {
        const bool twoWay = l.action == PlayerAction::Move || l.action == PlayerAction::Look;
        if (twoWay) {
            Vec3 push;
            // A key takes precedence: a line with both a key and an axis ignores the axis.
            if (l.key != Key::None) {
                if (input.held(l.key)) push = l.scale;
            } else if (!l.axis.empty()) {
                // A stick at 0.5 with scale 160 and a dt of 0.02 gives 1.6 degrees; mouse and
                // touch values already are one frame's movement.
                const float v = input.deviceAxis(l.axis) * (l.perSecond ? dt : 1.0f);
                push = {v * l.scale.x, v * l.scale.y, 0};
            }
            Vec3& sum = l.action == PlayerAction::Move ? move : look;
            sum = {stronger(sum.x, push.x), stronger(sum.y, push.y), 0};
            continue;
        }
        bool on = false;
        if (l.key != Key::None) {
            // A click that went down and up between two frames still counts as one press.
            on = (mouseButtons || !isMouseButton(l.key)) && (input.held(l.key) || input.down(l.key));
        } else if (!l.axis.empty()) {
            const float v = input.deviceAxis(l.axis);
            // With a threshold of 0.4 a trigger at 0.5 is on. The extra v > 0 keeps a threshold of
            // 0 from being on at rest.
            on = l.scale.x >= 0 ? v >= l.scale.x && v > 0 : v <= l.scale.x;
        }
        held_[index(l.action)] = held_[index(l.action)] || on;
    }
    // Only movement is limited to -1..1; look is in degrees and may be larger.
    move_ = {std::clamp(move.x, -1.0f, 1.0f), std::clamp(move.y, -1.0f, 1.0f), 0};
    look_ = look;
}

}  // namespace cb
