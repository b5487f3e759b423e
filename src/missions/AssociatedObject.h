#pragma once
#include "platform/engine/Registry.h"

namespace cb {

// An object shown or spawned with an objective and removed when it is left.
struct AssociatedObject {
    // Remove the object when the objective is left: a spawned copy is destroyed, a placed one deactivated.
    bool DisableOnNext = false;
    // When set, a copy is spawned at AObject's place; otherwise AObject is the object itself.
    TemplateRef Prefab;
    Ref<Object> AObject;
    // The copy spawned from Prefab; the only field written at run time.
    Ref<Object> Instanced;

    static void describe(Type<AssociatedObject>& t);
};

}  // namespace cb
