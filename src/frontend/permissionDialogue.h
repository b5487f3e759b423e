#pragma once
// The consent screen for personalised advertising: agree or decline, shown until answered once;
// afterwards it goes straight on to the next scene.
#include <string>

#include "core/StoreKeys.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"

namespace cb {

class permissionDialogue : public Component {
  public:
    // The maker's privacy page.
    std::string privacyURL;
    // The scene after this screen.
    std::string sceneName = "init";
    // Store keys of the answer and of the question having been answered.
    std::string consentResultKey{StoreKeys::result_gdpr};
    std::string alreadyAsked{StoreKeys::firstTime};
    // The screen's text, replaced by the answer's message.
    Ref<Text> privacyText;
    std::string consentMessageAccepted = "Great. We hope you enjoyyour personalized ad experience.";
    std::string consentMessageDisagreed =
        "Ad Networks won't collect your data through this app for personalized advertising. If you consent "
        "yo Ad "
        "Networks personalizing your advertising experience in a different app, we will still collect your "
        "data "
        "through that app.";
    // Shown after an answer; the agree and decline buttons, hidden after it.
    Ref<Object> closeButton;
    Ref<Object> consentButtonsPanel;

    static void describe(Type<permissionDialogue>& t);
    void onCreate() override;

    void consent(bool val);
    void openUrl();
    void loadLevel();
    void cancel();
};

}  // namespace cb
