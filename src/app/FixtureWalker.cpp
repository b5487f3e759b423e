/*
 * Moves a character controller once per physics step by the sum of three parts: the ground's own
 * movement, the walk and the fall. Hits reported to OnControllerColliderHit store the ground and
 * its position, which the next step reads to find how far it has moved.
 */
#include "app/FixtureWalker.h"

#include "platform/physics/CharacterController.h"

namespace cb {

void FixtureWalker::describe(Type<FixtureWalker>& t) {
    t.field("destination", &FixtureWalker::destination)
        .field("walking", &FixtureWalker::walking)
        .field("speed", &FixtureWalker::speed)
        .field("gravity", &FixtureWalker::gravity)
        .op("OnControllerColliderHit", &FixtureWalker::OnControllerColliderHit);
}

void FixtureWalker::onPhysicsStep() {
    auto* cc = getComponent<CharacterController>();
    if (!cc) return;
    const float dt = engine().time().fixedDeltaTime;
    Vec3 motion;
    // What it stands on carries it: a car that rose since the last step lifts it as much.
    if (Object* g = ground_.get()) motion += g->position() - groundAt_;
    // Cleared after use, so an object that is no longer stood on stops carrying the walker.
    ground_.reset();
    if (walking) {
        Vec3 to = destination - object().position();
        to.y = 0;
        const float left = to.length(), step = speed * dt;
        // With speed 2 and a step of 0.02 s it covers 0.04 units; a shorter remainder is walked
        // exactly, which avoids overshooting and a division by zero.
        if (left <= step) {
            motion += to;
            walking = false;
            Log::info(object().name() + " arrived");
        } else {
            motion += to / left * step;
        }
    }
    fall_ -= gravity * dt;
    motion.y += fall_ * dt;
    cc->move(motion);
    if (cc->isGrounded()) fall_ = 0;
}

void FixtureWalker::OnControllerColliderHit(const ControllerHit& hit) {
    Object* o = hit.object.get();
    // A normal with y of 0.7 or more is a slope of up to about 45 degrees; steeper hits are walls.
    if (!o || hit.normal.y < 0.7f) return;
    ground_ = o;
    groundAt_ = o->position();
}

}  // namespace cb
