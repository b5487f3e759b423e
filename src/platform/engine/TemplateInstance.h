#pragma once
// Builds a template under its own object when created, so a scene can carry a piece that lives in a
// file of its own (the options screen, which the menu and the gameplay scene both show). The copy is
// named for its template ("OptionsPanel"); an object that has a child of that name already (a scene
// written back from a live one) builds nothing. A scene's buttons reach into the piece through Send, since
// its file's ids name nothing inside the piece:
//   {"target": "#optionsScreen", "component": "TemplateInstance", "op": "Send", "arg": "Open"}
#include "platform/engine/Engine.h"

namespace cb {

class TemplateInstance : public Component {
  public:
    TemplateRef templateRef;

    static void describe(Type<TemplateInstance>& t);
    void onCreate() override;
    // Runs the operation on every component of the piece that has it (a message to the piece and all
    // below it); a warning when none has.
    void Send(std::string op);
    // The piece built, or null.
    Object* piece() const;

  private:
    // A copy of the object (which copies what was built too) builds nothing more.
    bool done_ = false;
};

}  // namespace cb
