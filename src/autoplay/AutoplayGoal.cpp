/*
 * Binds the goal's fields to the names they have in its type description, and works out where a
 * step leads afresh on each call, so a target that moves is followed.
 */
#include "autoplay/AutoplayGoal.h"

namespace cb {

void AutoplayGoal::describe(Type<AutoplayGoal>& t) {
    t.field("mission", &AutoplayGoal::mission)
        .field("objective", &AutoplayGoal::objective)
        .field("order", &AutoplayGoal::order)
        .field("action", &AutoplayGoal::action)
        .field("target", &AutoplayGoal::target)
        .field("point", &AutoplayGoal::point)
        .field("radius", &AutoplayGoal::radius)
        .field("seconds", &AutoplayGoal::seconds)
        .field("key", &AutoplayGoal::key);
}

Vec3 AutoplayGoal::destination() const {
    const Object* t = target.get();
    return t ? t->position() : point;
}

}  // namespace cb
