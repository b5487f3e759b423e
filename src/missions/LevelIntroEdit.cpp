/*
 * Plays a mission intro by swapping cameras. Enabling the component switches the gameplay camera's
 * object off and the intro camera's object on, then a timed call to EndIt hands over to endIntro.
 */
#include "missions/LevelIntroEdit.h"

#include "missions/IntroStart.h"

namespace cb {

void LevelIntroEdit::describe(Type<LevelIntroEdit>& t) {
    t.field("MainCam", &LevelIntroEdit::MainCam)
        .field("Before", &LevelIntroEdit::Before)
        .field("After", &LevelIntroEdit::After)
        .field("Cam", &LevelIntroEdit::Cam)
        .field("CamScript", &LevelIntroEdit::CamScript)
        .field("ToEnable", &LevelIntroEdit::ToEnable)
        .field("CamDummies", &LevelIntroEdit::CamDummies)
        .field("DontRotate", &LevelIntroEdit::DontRotate)
        .field("delay", &LevelIntroEdit::delay)
        .field("index", &LevelIntroEdit::index)
        .field("Cdelay", &LevelIntroEdit::Cdelay)
        .op("EndIt", &LevelIntroEdit::EndIt);
}

void LevelIntroEdit::onEnable() {
    Camera* main = MainCam.get();
    if (main) {
        // The mask is written before the camera's object goes off, so After is already in place
        // when that camera comes back.
        main->cullingMask = After;
    } else {
        Log::error("LevelIntroEdit: " + object().path() + " has no MainCam to switch off");
    }
    index = 0;
    Cdelay = 0;
    if (main) main->object().setActive(false);
    setAllActive(ToEnable, true);
    if (Camera* cam = Cam.get()) cam->object().setActive(true);
    // Called by name, so the string must stay equal to the op registered in describe.
    invoke("EndIt", delay);
}

// The gameplay camera was switched off for the intro: it comes back on.
void LevelIntroEdit::EndIt() {
    endIntro(*this, true);
}

}  // namespace cb
