/*
 * Records a yes or no to personalised advertising in the store and remembers that the question was
 * asked, so that a later creation of the screen moves straight to sceneName. Answering changes the
 * screen but does not leave it: loadLevel is an operation of its own.
 */
#include "frontend/permissionDialogue.h"

#include "platform/engine/Application.h"
#include "platform/engine/Store.h"

namespace cb {

void permissionDialogue::describe(Type<permissionDialogue>& t) {
    t.field("privacyURL", &permissionDialogue::privacyURL)
        .field("sceneName", &permissionDialogue::sceneName)
        .field("consentResultKey", &permissionDialogue::consentResultKey)
        .field("alreadyAsked", &permissionDialogue::alreadyAsked)
        .field("privacyText", &permissionDialogue::privacyText)
        .field("consentMessageAccepted", &permissionDialogue::consentMessageAccepted)
        .field("consentMessageDisagreed", &permissionDialogue::consentMessageDisagreed)
        .field("closeButton", &permissionDialogue::closeButton)
        .field("consentButtonsPanel", &permissionDialogue::consentButtonsPanel)
        .op("consent", &permissionDialogue::consent)
        .op("openUrl", &permissionDialogue::openUrl)
        .op("loadLevel", &permissionDialogue::loadLevel)
        .op("cancel", &permissionDialogue::cancel);
}

void permissionDialogue::onCreate() {
    // Answered once: the screen is never seen again (the load happens before this frame is drawn).
    if (engine().store().getInt(alreadyAsked) == 1) loadLevel();
}

void permissionDialogue::consent(bool val) {
    Store& store = engine().store();
    store.setInt(consentResultKey, val ? 1 : 0);
    if (Text* t = privacyText.get()) t->text = val ? consentMessageAccepted : consentMessageDisagreed;
    if (Object* o = closeButton.get()) o->setActive(true);
    if (Object* o = consentButtonsPanel.get()) o->setActive(false);
    // Set for a refusal too, so either answer ends the asking; it comes before save() so that the
    // answer and this mark are saved together.
    store.setInt(alreadyAsked, 1);
    store.save();
}

void permissionDialogue::openUrl() {
    Application::openUrl(privacyURL);
}

void permissionDialogue::loadLevel() {
    engine().loadScene(sceneName);
}

// Stores nothing, so leaving without an answer brings the question back at the next start.
void permissionDialogue::cancel() {
    engine().quit();
}

}  // namespace cb
