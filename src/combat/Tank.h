#pragma once
// A tank that drives its path of waypoints (round, or there and back) at a walking pace, turning its
// hull toward each point; its gun is a Turret on its turret, which turns and fires on its own. It stands
// still while the character pack's gate is closed, and once destroyed (deactivated) it drives no more.
#include <vector>

#include "combat/Route.h"
#include "platform/engine/Engine.h"

namespace cb {

class Tank : public Component {
  public:
    std::vector<Ref<Object>> path;
    // Metres per second, and degrees per second the hull turns.
    float speed = 2.5f;
    float turnSpeed = 40;
    // A waypoint counts as reached within this many metres.
    float reach = 0.75f;
    // Round and round (true) or there and back (false).
    bool loop = false;

    static void describe(Type<Tank>& t);
    void onFrame() override;

    // The waypoint it heads for (an index into path).
    int heading() const { return static_cast<int>(route_.next); }

  private:
    Route route_;
};

}  // namespace cb
