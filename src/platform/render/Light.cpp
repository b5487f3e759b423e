/*
 * Registers a light's settings as named fields and keeps the light in the roster from enabling to
 * disabling, so code that walks the roster does not meet disabled lights.
 */
#include "platform/render/Light.h"

#include "platform/render/Roster.h"

namespace cb {

void Light::describe(Type<Light>& t) {
    t.field("lightType", &Light::lightType)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("shadows", &Light::shadows)
        .field("shadowStrength", &Light::shadowStrength)
        .field("shadowBias", &Light::shadowBias)
        .field("shadowNormalBias", &Light::shadowNormalBias);
}

void Light::onEnable() {
    Roster<Light>::add(this);
}
void Light::onDisable() {
    Roster<Light>::remove(this);
}

}  // namespace cb
