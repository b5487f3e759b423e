/*
 * Ties the hit record's field names to its members, so code working through the type registry can
 * reach them by name.
 */
#include "platform/character/HitInfo.h"

#include "platform/engine/Registry.h"

namespace cb {

void HitInfo::describe(Type<HitInfo>& t) {
    t.field("point", &HitInfo::point)
        .field("normal", &HitInfo::normal)
        .field("damage", &HitInfo::damage)
        .field("attacker", &HitInfo::attacker)
        .field("target", &HitInfo::target);
}

}  // namespace cb
