#pragma once
// Shows and hides the privacy text.
#include "platform/engine/Engine.h"

namespace cb {

class privacypolicy : public Component {
  public:
    // The text, its close button and the button that opens it.
    Ref<Object> scrollview;
    Ref<Object> crossbt;
    Ref<Object> privacyButton;

    static void describe(Type<privacypolicy>& t);

    void OnPrivacyButtonClicked();
    void OnExitButtonClicked();
};

}  // namespace cb
