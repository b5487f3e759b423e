/*
 * Asks about the privacy policy at start unless the store already holds 1 under policyKey, which
 * the dialog's callback writes.
 */
#include "frontend/gdpr.h"

#include "platform/consent/ConsentDialog.h"
#include "platform/engine/Store.h"

namespace cb {

void gdpr::describe(Type<gdpr>& t) {
    t.field("policyKey", &gdpr::policyKey)
        .field("privacyURL", &gdpr::privacyURL)
        .op("onMenuClosed", &gdpr::onMenuClosed);
}

void gdpr::onStart() {
    if (engine().store().getInt(policyKey) == 1) return;
    ConsentDialog* dialog = ConsentDialog::create(engine());
    dialog->setTermsOfServiceLink("").setPrivacyPolicyLink(privacyURL);
    // The callback goes through a reference it can check, in case this component is gone by then.
    const Ref<gdpr> self = this;
    dialog->show([self] {
        if (gdpr* g = self.get()) g->onMenuClosed();
    });
}

void gdpr::onMenuClosed() {
    Log::warning("Policy accepted");
    engine().store().setInt(policyKey, 1);
}

}  // namespace cb
