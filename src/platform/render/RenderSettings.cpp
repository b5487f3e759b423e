/*
 * Offers the look of a scene as data fields and decides which look applies. Enabling and disabling
 * a component adds it to and removes it from the roster that of() consults.
 */
#include "platform/render/RenderSettings.h"

#include "platform/render/Roster.h"

namespace cb {

void RenderSettings::describe(Type<RenderSettings>& t) {
    t.field("ambientLight", &RenderSettings::ambientLight)
        .field("ambientGroundLight", &RenderSettings::ambientGroundLight)
        .field("skyColor", &RenderSettings::skyColor)
        .field("horizonColor", &RenderSettings::horizonColor)
        .field("groundColor", &RenderSettings::groundColor)
        .field("sunSize", &RenderSettings::sunSize)
        .field("fog", &RenderSettings::fog)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogDensity", &RenderSettings::fogDensity)
        .field("shadowDistance", &RenderSettings::shadowDistance)
        .field("shadowCascades", &RenderSettings::shadowCascades)
        .field("shadowResolution", &RenderSettings::shadowResolution)
        .field("exposure", &RenderSettings::exposure);
}

void RenderSettings::onEnable() {
    Roster<RenderSettings>::add(this);
}
void RenderSettings::onDisable() {
    Roster<RenderSettings>::remove(this);
}

// The result is the live object, not a copy: writing to it changes the component or the engine's
// defaults. Ask again after a component is enabled or disabled, since another look may then apply.
SceneLook& RenderSettings::of(const Engine& engine) {
    const std::vector<RenderSettings*>& list = Roster<RenderSettings>::of(engine);
    if (!list.empty()) return *list.front();
    return engine.context<SceneLook>();
}

}  // namespace cb
