#pragma once
// A lift ride as a player takes it: fetch the car to this floor (walk into the floor's call zone if it
// is elsewhere), step onto it, press the lift's key until the car moves, stand still while it travels,
// and press again until it stops where the ride should end. The key is the one given, or the lift's
// own: the primary pointer button of a two-level lift, TOP or BOTTOM of a tower lift.
#include <string>

#include "autoplay/BotWalker.h"
#include "platform/engine/Input.h"

namespace cb {

class BotInput;

// The car ("lift_active") of the lift that `object` is, belongs to or carries; null when there is none.
Object* liftCarFor(const Object& object);

class BotLift {
  public:
    enum class State { Riding, Arrived, Failed };

    explicit BotLift(Engine& engine) : engine_(engine) {}

    // A new ride of `car` until it stops at the height of `to` (a floor or a landing beside the shaft);
    // `key` None takes the lift's own.
    void begin(Object& car, Vec3 to, Key key);
    bool active() const { return car_.get() != nullptr; }
    void end() { car_ = nullptr; }
    // One frame of the ride.
    State step(const Object& player, BotInput& hands, Stride* out);
    const std::string& problem() const { return problem_; }

  private:
    enum class Phase { Fetch, Board, Press, Travel };
    Key keyFor(bool up) const;
    Object* callZone(const Object& player) const;
    bool arrived() const;
    State fail(std::string why);

    Engine& engine_;
    Ref<Object> car_;
    Vec3 to_;
    Key key_ = Key::None;
    Phase phase_ = Phase::Fetch;
    double phaseSince_ = 0;
    double lastMove_ = 0;
    float lastCarY_ = 0;
    int presses_ = 0;
    std::string problem_;
};

}  // namespace cb
