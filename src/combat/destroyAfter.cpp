/*
 * Adds up frame times and, once the total reaches destroyTime, has the engine destroy the whole
 * object.
 */
#include "combat/destroyAfter.h"

namespace cb {

void destroyAfter::describe(Type<destroyAfter>& t) {
    t.field("destroyTime", &destroyAfter::destroyTime);
}

void destroyAfter::onFrame() {
    timer += clock().deltaTime();
    if (timer >= destroyTime) engine().destroy(&object());
}

}  // namespace cb
