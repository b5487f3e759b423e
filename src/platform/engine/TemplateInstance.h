#pragma once
// Builds a template under its own object when created, so a scene can carry a piece that lives in a
// file of its own (the options screen, which the menu and the gameplay scene both show). The copy
// keeps the name its template gives it.
#include "platform/engine/Engine.h"

namespace cb {

class TemplateInstance : public Component {
  public:
    TemplateRef piece;

    static void describe(Type<TemplateInstance>& t);
    void onCreate() override;

  private:
    // A copy of the object (which copies what was built too) builds nothing more.
    bool done_ = false;
};

}  // namespace cb
