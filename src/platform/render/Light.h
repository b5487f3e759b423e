#pragma once
// A light. Directional lights shine along their object's forward axis; point lights fade out at their
// range. Drawing uses the brightest directional light and up to four point lights, plus the ambient
// light of RenderSettings.
#include "platform/engine/Engine.h"

namespace cb {

enum class LightType { Directional, Point };

class Light : public Component {
  public:
    LightType lightType = LightType::Directional;  // "type" names the component in scene files
    Color color = Color::white();
    float intensity = 1;
    float range = 10;

    static void describe(Type<Light>& t);
    void onEnable() override;
    void onDisable() override;
};

// Drawing settings kept for the whole process.
struct RenderSettings {
    static Color ambientLight;
};

}  // namespace cb
