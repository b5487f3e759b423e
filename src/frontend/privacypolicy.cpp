/*
 * Swaps between two states: the text with its close button, or the button that opens it. Neither
 * state is set at creation, so the first one shown is whatever the scene starts with.
 */
#include "frontend/privacypolicy.h"

namespace cb {
namespace {
// An unset reference is skipped, so the other parts still switch.
void setActive(const Ref<Object>& o, bool active) {
    if (Object* obj = o.get()) obj->setActive(active);
}
}  // namespace

void privacypolicy::describe(Type<privacypolicy>& t) {
    t.field("scrollview", &privacypolicy::scrollview)
        .field("crossbt", &privacypolicy::crossbt)
        .field("privacyButton", &privacypolicy::privacyButton)
        .op("OnPrivacyButtonClicked", &privacypolicy::OnPrivacyButtonClicked)
        .op("OnExitButtonClicked", &privacypolicy::OnExitButtonClicked);
}

void privacypolicy::OnPrivacyButtonClicked() {
    setActive(scrollview, true);
    setActive(crossbt, true);
    setActive(privacyButton, false);
}

void privacypolicy::OnExitButtonClicked() {
    setActive(scrollview, false);
    setActive(crossbt, false);
    setActive(privacyButton, true);
}

}  // namespace cb
