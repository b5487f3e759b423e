#pragma once
// A light. Directional lights shine along their object's forward axis; point lights fade out at their
// range. Drawing uses the brightest directional light and up to four point lights, plus the ambient
// light of the engine's RenderSettings.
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

// Drawing settings of one engine (RenderSettings::of(engine)).
struct RenderSettings {
    Color ambientLight{0.25f, 0.26f, 0.30f, 1};

    static RenderSettings& of(const Engine& engine) { return engine.context<RenderSettings>(); }
};

}  // namespace cb
