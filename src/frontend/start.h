#pragma once
// Places a copy of an object template at this object's position and rotation when it starts.
#include "platform/engine/Engine.h"

namespace cb {

class start : public Component {
  public:
    TemplateRef prefebnew;

    static void describe(Type<start>& t);
    void onStart() override;
};

}  // namespace cb
