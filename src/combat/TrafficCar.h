#pragma once
// A car that drives a loop of waypoints. With a rigid body that is not kinematic it drives by its
// velocity (so it collides and is pushed as a car would); otherwise it moves its object. What it runs
// into is the scene's business: an Attacker on it delivers ApplyDamage to whom it hits. It stands still
// while the character pack's gate is closed.
#include <vector>

#include "combat/Route.h"
#include "platform/engine/Engine.h"

namespace cb {

class TrafficCar : public Component {
  public:
    std::vector<Ref<Object>> path;
    float speed = 8;
    float turnSpeed = 90;
    float reach = 1.5f;

    static void describe(Type<TrafficCar>& t);
    void onPhysicsStep() override;
    void onDisable() override;

    int heading() const { return static_cast<int>(route_.next); }

  private:
    void stop();
    Route route_;
};

}  // namespace cb
