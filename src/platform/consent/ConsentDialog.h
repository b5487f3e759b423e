#pragma once
// The consent pack's terms-of-service and privacy-policy dialog: a panel over everything else on a
// canvas of its own, with a button for each link that is set and an Accept button that closes it.
//
//   ConsentDialog* d = ConsentDialog::create(engine);
//   d->setTermsOfServiceLink("").setPrivacyPolicyLink("https://example.org/privacy");
//   d->show([] { ... runs once, when the player closes the dialog ... });
//
// The dialog is built from the UI widgets in the current scene, so a scene change takes it away
// (without running the callback). Links open through Application::openUrl (http and https only).
#include <functional>
#include <string>

#include "platform/engine/Engine.h"

namespace cb {

class ConsentDialog : public Component {
  public:
    std::string termsOfServiceLink;
    std::string privacyPolicyLink;

    static void describe(Type<ConsentDialog>& t);

    // A new dialog, built hidden.
    static ConsentDialog* create(Engine& engine);
    ConsentDialog& setTermsOfServiceLink(std::string url);
    ConsentDialog& setPrivacyPolicyLink(std::string url);
    // Shows the dialog; `onClosed` runs when the player accepts it.
    void show(std::function<void()> onClosed);
    bool showing() const { return showing_; }

    // Its buttons.
    void Accept();
    void OpenTermsOfService();
    void OpenPrivacyPolicy();

  private:
    void showLinkButtons();
    std::function<void()> onClosed_;
    bool showing_ = false;
};

// Registers the pack's component.
void registerConsentTypes();

}  // namespace cb
