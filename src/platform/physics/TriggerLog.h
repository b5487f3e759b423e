#pragma once
// Writes a log line for everything that enters or leaves the trigger volumes of its object:
// "Crate entered Gate", "Crate left Gate". For laying out volumes, and for fixture scenes.
#include "platform/engine/Component.h"

namespace cb {

template <class T>
class Type;

class TriggerLog : public Component {
  public:
    static void describe(Type<TriggerLog>& t);
    void OnTriggerEnter(Object* other);
    void OnTriggerExit(Object* other);
};

}  // namespace cb
