/*
 * Adds the frontend's component classes to the registry, each under a string equal to its class
 * name.
 */
#include "frontend/FrontendTypes.h"

#include "frontend/Doom_Tweener.h"
#include "frontend/LevelSelection.h"
#include "frontend/MainMenu.h"
#include "frontend/MainScene_PP.h"
#include "frontend/PlayerSelection.h"
#include "frontend/ScreenFader.h"
#include "frontend/SliderMenu.h"
#include "frontend/StarRateUs.h"
#include "frontend/gdpr.h"
#include "frontend/permissionDialogue.h"
#include "frontend/privacypolicy.h"
#include "frontend/start.h"

namespace cb {

void registerFrontendTypes() {
    Registry& r = registry();
    // The string is written by hand, so renaming a class leaves its registered name unchanged. A
    // new component needs its own line here and its header above.
    r.add<Doom_Tweener>("Doom_Tweener");
    r.add<MainScene_PP>("MainScene_PP");
    r.add<MainMenu>("MainMenu");
    r.add<start>("start");
    r.add<ScreenFader>("ScreenFader");
    r.add<LevelSelection>("LevelSelection");
    r.add<PlayerSelection>("PlayerSelection");
    r.add<SliderMenu>("SliderMenu");
    r.add<StarRateUs>("StarRateUs");
    r.add<privacypolicy>("privacypolicy");
    r.add<gdpr>("gdpr");
    r.add<permissionDialogue>("permissionDialogue");
}

}  // namespace cb
