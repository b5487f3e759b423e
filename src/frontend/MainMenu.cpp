/*
 * Runs a menu whose play and continue operations both load the scene after the active one, and
 * whose exit question opens from a button or the back key. While the question is up, the play,
 * feedback and exit buttons are hidden; answering no brings them back and yes quits. The flags
 * that are static outlive the component, so they carry over from one visit to the menu to the
 * next.
 */
#include "frontend/MainMenu.h"

#include "platform/audio/AudioSource.h"
#include "platform/ui/BackKey.h"

namespace cb {
namespace {
void setActive(const Ref<Object>& o, bool active) {
    if (Object* obj = o.get()) obj->setActive(active);
}
}  // namespace

void MainMenu::describe(Type<MainMenu>& t) {
    t.field("exitClass", &MainMenu::exitClass)
        .field("exitClassObject", &MainMenu::exitClassObject)
        .field("dialogexit", &MainMenu::dialogexit)
        .field("play", &MainMenu::play)
        .field("ContinueBtn", &MainMenu::ContinueBtn)
        .field("feedback", &MainMenu::feedback)
        .field("exitbt", &MainMenu::exitbt)
        .field("playerobj1", &MainMenu::playerobj1)
        .field("buttonSound", &MainMenu::buttonSound)
        .field("Exitadd", &MainMenu::Exitadd)
        .field("gamename", &MainMenu::gamename)
        .op("Play", &MainMenu::Play)
        .op("Continue", &MainMenu::Continue)
        .op("FeedBack", &MainMenu::FeedBack)
        .op("Exit", &MainMenu::Exit)
        .op("ButtonYes", &MainMenu::ButtonYes)
        .op("ButtonNo", &MainMenu::ButtonNo);
}

void MainMenu::onStart() {
    Exitadd = false;
}

void MainMenu::click() {
    // A missing audio source costs only the sound and a warning; the caller's action still goes
    // ahead.
    if (AudioSource* s = getComponent<AudioSource>()) {
        s->playOneShot(buttonSound);
    } else {
        Log::warning("MainMenu: no audio source for the button sound on " + object().path());
    }
}

void MainMenu::nextScene() {
    // The target is relative: a menu at index 0 leads to scene 1, so moving scenes in the build
    // order changes where both buttons go.
    engine().loadScene(engine().activeSceneIndex() + 1);
}

void MainMenu::Play() {
    click();
    mainmenufirst = false;
    nextScene();
}

void MainMenu::Continue() {
    click();
    mainmenufirst = false;
    nextScene();
}

void MainMenu::Exit() {
    click();
    setActive(dialogexit, true);
    setActive(play, false);
    setActive(feedback, false);
    setActive(exitbt, false);
    setActive(playerobj1, false);
}

void MainMenu::ButtonNo() {
    click();
    setActive(dialogexit, false);
    // All four objects are switched on whatever their state was before the question opened.
    setActive(play, true);
    setActive(feedback, true);
    setActive(exitbt, true);
    setActive(playerobj1, true);
}

void MainMenu::ButtonYes() {
    click();
    engine().quit();
}

void MainMenu::onFrame() {
    if (!engine().input().down(Key::Escape)) return;
    // A panel over the menu that answers the back key itself (the options screen) goes first.
    if (BackKey::top(engine())) return;
    click();
    // The first press after the process starts only clicks.
    if (ads) {
        setActive(dialogexit, true);
        setActive(play, false);
        setActive(feedback, false);
        setActive(exitbt, false);
    }
    // Set after the test above: set before it, the first press would already open the question.
    ads = true;
}

}  // namespace cb
