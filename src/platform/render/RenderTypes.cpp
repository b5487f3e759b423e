/*
 * Makes the render module known to the engine's registry and asset system. Enums and types are
 * registered under the names given here, and each asset type is tied to the function that loads
 * it.
 */
#include "platform/render/RenderTypes.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"

namespace cb {

void registerRenderTypes() {
    // Lets several callers ask for the registration; only the first call does the work.
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = registry();
    r.addEnum<CameraClearFlags>("CameraClearFlags",
                                {{"Skybox", 0}, {"SolidColor", 1}, {"Depth", 2}, {"Nothing", 3}});
    r.addEnum<LightType>("LightType", {{"Directional", 0}, {"Point", 1}});
    r.addEnum<LightShadows>("LightShadows", {{"None", 0}, {"Hard", 1}, {"Soft", 2}});
    r.addEnum<WindowMode>("WindowMode", {{"Windowed", 0}, {"Borderless", 1}, {"Fullscreen", 2}});
    r.add<MeshRenderer>("MeshRenderer");
    r.add<SpriteRenderer>("SpriteRenderer");
    r.add<Camera>("Camera");
    r.add<Light>("Light");
    r.add<RenderSettings>("RenderSettings");
    // Unlike the components above, this is an asset type.
    r.add<Material>("Material");  // the field table of material files

    // Loaders are keyed by the C++ type, so the kind of asset selects the function, not the file's
    // extension.
    Assets::addLoader(typeid(Material), loadMaterialAsset);
    Assets::addLoader(typeid(Texture), loadTextureAsset);
    Assets::addLoader(typeid(Sprite), loadSpriteAsset);
    Assets::addLoader(typeid(Mesh), loadMeshAsset);
}

}  // namespace cb
