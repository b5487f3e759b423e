/*
 * Registers a mission's fields under their member names, with the objectives as the list All.
 */
#include "missions/Level.h"

namespace cb {

void Level::describe(Type<Level>& t) {
    t.field("SwitchPlayer", &Level::SwitchPlayer)
        .field("PositionRef", &Level::PositionRef)
        .field("Name", &Level::Name)
        .field("All", &Level::All);
}

}  // namespace cb
