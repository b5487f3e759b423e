#pragma once
// A light. Directional lights shine along their object's forward axis; point lights fade out at their
// range. Drawing uses the brightest directional light and up to four point lights, plus the ambient
// light of the scene's RenderSettings. The brightest directional light casts shadows when its `shadows`
// say so: Hard is one filtered look-up of the shadow map, Soft a wider percentage-closer filter.
#include "platform/engine/Engine.h"

namespace cb {

enum class LightType { Directional, Point };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
  public:
    LightType lightType = LightType::Directional;  // "type" names the component in scene files
    Color color = Color::white();
    float intensity = 1;
    float range = 10;
    LightShadows shadows = LightShadows::None;
    // How much of the light a shadow takes away (0 none, 1 all of it).
    float shadowStrength = 0.85f;
    // How far the shadow map's depths are pushed away from the light, in texels of the cascade: along
    // the view of the light (bias) and along the receiving surface's normal (normalBias). Too little
    // shows acne on lit surfaces; too much detaches shadows from the feet of what casts them.
    float shadowBias = 1.0f;
    float shadowNormalBias = 1.5f;

    static void describe(Type<Light>& t);
    void onEnable() override;
    void onDisable() override;
};

}  // namespace cb
