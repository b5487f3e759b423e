#include "combat/EnvMover.h"

namespace cb {

void EnvMover::describe(Type<EnvMover>& t) {
    t.field("Speed", &EnvMover::Speed);
}

void EnvMover::onPhysicsStep() {
    Object& o = object();
    // A step is fixedDeltaTime of game time, whatever the time scale.
    const float step = Speed * clock().fixedDeltaTime();
    o.setPosition(o.position() + o.transformDirection({step, 0, 0}));
    pos = o.position();
    if (pos.x >= 1000) {
        pos.x = -1000;
        o.setPosition(pos);
    }
}

}  // namespace cb
