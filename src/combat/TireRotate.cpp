/*
 * Scaling the angle by the frame's time keeps the spin independent of frame rate.
 */
#include "combat/TireRotate.h"

namespace cb {

void TireRotate::describe(Type<TireRotate>& t) {
    t.field("speed", &TireRotate::speed);
}

void TireRotate::onFrame() {
    object().rotate({speed * clock().deltaTime(), 0, 0});
}

}  // namespace cb
