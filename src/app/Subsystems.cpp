/*
 * Installs the engine's parts through one call each, in a fixed order; only presentation and ads
 * also receive the options.
 */
#include "app/Subsystems.h"

#include "app/AdsSetup.h"
#include "app/Desktop.h"
#include "combat/CharacterHooks.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/tween/TweenSystem.h"

namespace cb {

void installSubsystems(Engine& engine, const Options& options) {
    installPhysics(engine);
    installTweens(engine);
    installCharacterHooks(engine);
    installPresentation(engine, options);
    installAds(engine, options);
}

}  // namespace cb
