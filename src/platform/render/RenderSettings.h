#pragma once
// How a scene looks beyond its meshes and lights: the ambient light, the sky that cameras with the
// Skybox clear flag draw behind everything, distance fog, the reach and quality of the sun's shadows
// and the exposure of the tone mapping. A scene says it with a RenderSettings component on any object;
// drawing uses the first one enabled, and without one the engine's own defaults
// (RenderSettings::of(engine)), which a scene without sky, fog or shadows keeps.
#include <cstdint>

#include "platform/engine/Engine.h"

namespace cb {

struct SceneLook {
    // Light from every side: the sky's part from above, the ground's from below, blended by how a
    // surface faces, so a box in shadow still shows its shape.
    Color ambientLight{0.25f, 0.26f, 0.30f, 1};
    Color ambientGroundLight{0.16f, 0.15f, 0.14f, 1};

    // The sky: straight up, at the horizon and below it; the sun's disc in the brightest directional
    // light's colour, `sunSize` degrees across.
    Color skyColor{0.24f, 0.42f, 0.72f, 1};
    Color horizonColor{0.70f, 0.78f, 0.86f, 1};
    Color groundColor{0.34f, 0.33f, 0.31f, 1};
    float sunSize = 2.5f;

    // Fog thickens with distance, 1 - exp(-(density * distance)^2) of the way to its colour; the sky
    // fades into it toward the horizon.
    bool fog = false;
    Color fogColor{0.70f, 0.77f, 0.84f, 1};
    float fogDensity = 0.01f;  // per metre

    // The sun's shadows (for a directional light whose `shadows` is not None) reach this far from the
    // camera, in one or two cascades of `shadowResolution` square texels each.
    float shadowDistance = 40;
    std::int32_t shadowCascades = 2;
    std::int32_t shadowResolution = 1024;

    // Lit colours are scaled by this before the tone curve brings them to the screen.
    float exposure = 1;
};

class RenderSettings : public Component, public SceneLook {
  public:
    static void describe(Type<RenderSettings>& t);
    void onEnable() override;
    void onDisable() override;

    // What drawing uses: the first enabled RenderSettings of the engine, else the engine's defaults.
    static SceneLook& of(const Engine& engine);
};

}  // namespace cb
