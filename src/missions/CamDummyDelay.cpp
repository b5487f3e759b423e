/*
 * Registers both kinds of camera stop, each with the same two field names but as a separate type.
 */
#include "missions/CamDummyDelay.h"

namespace cb {

void CamDummyDelay::describe(Type<CamDummyDelay>& t) {
    t.field("CamDummy", &CamDummyDelay::CamDummy).field("delay", &CamDummyDelay::delay);
}

void CamDummyDelay1::describe(Type<CamDummyDelay1>& t) {
    t.field("CamDummy", &CamDummyDelay1::CamDummy).field("delay", &CamDummyDelay1::delay);
}

}  // namespace cb
