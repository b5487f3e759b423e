/*
 * Route::heading picks the waypoint, Route::drive turns the hull, and the flat move it returns is
 * added to the position, so height stays as it was. A closed gate or no waypoint skips the turning
 * too.
 */
#include "combat/Tank.h"

#include "platform/character/CharacterPack.h"

namespace cb {

void Tank::describe(Type<Tank>& t) {
    t.field("path", &Tank::path)
        .field("speed", &Tank::speed)
        .field("turnSpeed", &Tank::turnSpeed)
        .field("reach", &Tank::reach)
        .field("loop", &Tank::loop);
}

void Tank::onFrame() {
    if (CharacterPack::of(engine()).gateClosed(engine())) return;
    Object* point = route_.heading(path, object().position(), reach, loop);
    if (!point) return;
    const Vec3 move = Route::drive(object(), point->position(), speed, turnSpeed, clock().deltaTime());
    object().setPosition(object().position() + move);
}

}  // namespace cb
