#pragma once
// A call bound in a scene file: an operation by name on a component of a target object, with an
// optional argument. Buttons hold lists of them. In a scene file:
//   {"target": "#ui", "component": "GameManager_KT70", "op": "OnTapPause"}
//   {"target": "#ui", "component": "GameDialogs_KT70", "op": "Dia_Rate", "arg": 4}
#include <string>

#include "platform/engine/Ref.h"
#include "platform/engine/Value.h"

namespace cb {

template <class T>
class Type;

struct Binding {
    Ref<Object> target;
    std::string component;
    std::string op;
    Value arg;

    static void describe(Type<Binding>& t);
    // Checked when the scene loads: the target has such a component and the type such an operation.
    bool validate(std::string* error) const;
    // Runs the operation; false (with an error line) when the target or its component is gone.
    bool call() const;
};

// Registers the engine's own records and components.
void registerEngineTypes();

}  // namespace cb
