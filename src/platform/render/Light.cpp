#include "platform/render/Light.h"

#include "platform/render/Roster.h"

namespace cb {

Color RenderSettings::ambientLight{0.25f, 0.26f, 0.30f, 1};

void Light::describe(Type<Light>& t) {
    t.field("lightType", &Light::lightType)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range);
}

void Light::onEnable() {
    Roster<Light>::add(this);
}
void Light::onDisable() {
    Roster<Light>::remove(this);
}

}  // namespace cb
