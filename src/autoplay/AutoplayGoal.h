#pragma once
// One step of the way through a mission, for the autoplay bot: in mission `mission` (a play number),
// while objective `objective` is in force, the steps run by `order`. Data only: the scene says what to
// reach, shoot, carry or ride, and the bot decides how.
#include <cstdint>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"

namespace cb {

enum class AutoplayAction : std::int32_t {
    GoTo = 0,     // reach `target` (or `point` without one) within `radius`
    Shoot = 1,    // shoot `target` until it is gone or inactive
    KillAll = 2,  // kill the objective's soldiers (`target`, when set, is where they are)
    Carry = 3,    // carry someone to `target` (or `point`)
    Ride = 4,     // stand on the lift `target` and press `key` until it arrives at `point`
    Press = 5,    // press `key` once
    Wait = 6,     // let `seconds` of game time pass
};

class AutoplayGoal : public Component {
  public:
    std::int32_t mission = 0;
    std::int32_t objective = 0;
    std::int32_t order = 0;
    AutoplayAction action = AutoplayAction::GoTo;
    Ref<Object> target;
    Vec3 point;
    float radius = 1.5f;
    float seconds = 0;
    Key key = Key::None;

    static void describe(Type<AutoplayGoal>& t);
    // Where the step leads: the target's position while it has one, else `point`.
    Vec3 destination() const;
};

}  // namespace cb
