#include "app/Types.h"

#include "ads/AdsTypes.h"
#include "app/ReplayFile.h"
#include "autoplay/AutoplayTypes.h"
#include "combat/CombatTypes.h"
#include "core/CoreTypes.h"
#include "frontend/FrontendTypes.h"
#include "gameplay/GameplayTypes.h"
#include "graphs/GraphTypes.h"
#include "missions/MissionTypes.h"
#include "options/OptionsTypes.h"
#include "platform/ads/AdSdkTypes.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/character/CharacterTypes.h"
#include "platform/consent/ConsentDialog.h"
#include "platform/engine/Binding.h"
#include "platform/minimap/MinimapTypes.h"
#include "platform/nav/NavTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"
#include "platform/visualscript/VisualScriptTypes.h"

namespace cb {

void registerAllTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // Floor by floor, bottom up. The engine makes its frame calls type by type in the order the types
    // were registered, so this order is part of how the game plays: keep missions ahead of combat
    // (ObjectiveHandler's frame call before MovementCamera's), and the follow camera the last of
    // missions' types, just ahead of combat's.
    registerEngineTypes();
    registerPhysicsTypes();
    registerRenderTypes();
    registerUiTypes();
    registerAudioTypes();
    registerAnimTypes();
    registerCharacterTypes();
    registerMinimapTypes();
    registerNavTypes();
    registerAdSdkTypes();
    registerConsentTypes();
    registerVisualScriptTypes();
    registerCoreTypes();
    registerAdsTypes();
    registerMissionTypes();
    registerCombatTypes();
    registerFrontendTypes();
    registerGraphTypes();
    registerOptionsTypes();
    registerGameplayTypes();
    registerAutoplayTypes();
    registerReplayTypes();
}

}  // namespace cb
