/*
 * Each physics step picks the waypoint, turns the car through Route::drive and applies the
 * returned move either as a velocity or straight to the position. A velocity outlasts the step
 * that set it, which is why a closed gate and disabling both call stop.
 */
#include "combat/TrafficCar.h"

#include "platform/character/CharacterPack.h"
#include "platform/physics/Rigidbody.h"

namespace cb {

void TrafficCar::describe(Type<TrafficCar>& t) {
    t.field("path", &TrafficCar::path)
        .field("speed", &TrafficCar::speed)
        .field("turnSpeed", &TrafficCar::turnSpeed)
        .field("reach", &TrafficCar::reach);
}

// Vertical speed is kept, so a halted car can still fall.
void TrafficCar::stop() {
    if (auto* body = getComponent<Rigidbody>(); body && !body->isKinematic)
        body->velocity = {0, body->velocity.y, 0};
}

void TrafficCar::onDisable() {
    stop();
}

void TrafficCar::onPhysicsStep() {
    if (CharacterPack::of(engine()).gateClosed(engine())) {
        stop();
        return;
    }
    Object* point = route_.heading(path, object().position(), reach, true);
    if (!point) return;
    const float dt = clock().deltaTime();
    // The move is divided by dt below, so a zero step must end here.
    if (dt <= 0) return;
    const Vec3 move = Route::drive(object(), point->position(), speed, turnSpeed, dt);
    if (auto* body = getComponent<Rigidbody>(); body && !body->isKinematic) {
        // Gravity keeps its say over the fall.
        body->velocity = {move.x / dt, body->velocity.y, move.z / dt};
    } else {
        object().setPosition(object().position() + move);
    }
}

}  // namespace cb
