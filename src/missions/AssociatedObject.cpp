/*
 * Registers the fields under their member names, including Instanced, which is filled only when a
 * copy is spawned.
 */
#include "missions/AssociatedObject.h"

namespace cb {

void AssociatedObject::describe(Type<AssociatedObject>& t) {
    t.field("DisableOnNext", &AssociatedObject::DisableOnNext)
        .field("Prefab", &AssociatedObject::Prefab)
        .field("AObject", &AssociatedObject::AObject)
        .field("Instanced", &AssociatedObject::Instanced);
}

}  // namespace cb
