#include "platform/backend/Presentation.h"

#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/backend/DesktopWindow.h"
#include "platform/backend/NullAudioDevice.h"
#include "platform/backend/SdlAudioDevice.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace cb {

void registerPresentationTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = registry();
    r.addEnum<CanvasScaleMode>("CanvasScaleMode", {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}});
    r.addEnum<ImageType>("ImageType", {{"Simple", 0}, {"Filled", 1}});
    r.addEnum<FillMethod>("FillMethod", {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});
    r.addEnum<TextAnchor>("TextAnchor", {{"UpperLeft", 0},
                                         {"UpperCenter", 1},
                                         {"UpperRight", 2},
                                         {"MiddleLeft", 3},
                                         {"MiddleCenter", 4},
                                         {"MiddleRight", 5},
                                         {"LowerLeft", 6},
                                         {"LowerCenter", 7},
                                         {"LowerRight", 8}});
    r.addEnum<SliderDirection>(
        "SliderDirection", {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
    r.addEnum<CameraClearFlags>("CameraClearFlags",
                                {{"Skybox", 0}, {"SolidColor", 1}, {"Depth", 2}, {"Nothing", 3}});
    r.addEnum<LightType>("LightType", {{"Directional", 0}, {"Point", 1}});
    r.addEnum<WrapMode>("WrapMode",
                        {{"Default", 0}, {"Once", 1}, {"Loop", 2}, {"PingPong", 3}, {"ClampForever", 4}});

    r.add<Canvas>("Canvas");
    r.add<RectTransform>("RectTransform");
    r.add<Image>("Image");
    r.add<Text>("Text");
    r.add<Button>("Button");
    r.add<Slider>("Slider");
    r.add<Scrollbar>("Scrollbar");
    r.add<AudioSource>("AudioSource");
    r.add<AudioListener>("AudioListener");
    r.add<Animator>("Animator");
    r.add<Animation>("Animation");
    r.add<MeshRenderer>("MeshRenderer");
    r.add<SpriteRenderer>("SpriteRenderer");
    r.add<Camera>("Camera");
    r.add<Light>("Light");

    Assets::addLoader(typeid(AudioClip), loadAudioClipAsset);
    Assets::addLoader(typeid(Material), loadMaterialAsset);
    Assets::addLoader(typeid(Texture), loadTextureAsset);
    Assets::addLoader(typeid(Sprite), loadSpriteAsset);
    Assets::addLoader(typeid(Font), loadFontAsset);
    Assets::addLoader(typeid(Mesh), loadMeshAsset);
    Assets::addLoader(typeid(AnimationClip), loadAnimationClipAsset);
    Assets::addLoader(typeid(AnimatorController), loadAnimatorControllerAsset);
}

void installNullPresentation(Engine& engine, const NullPresentationOptions& options) {
    Screen::of(engine).setSize(options.width, options.height);
    engine.addSubsystem(std::make_unique<UiSystem>());
    engine.addSubsystem(std::make_unique<AudioSystem>(std::make_unique<NullAudioDevice>()));
}

DesktopWindow* installDesktopPresentation(Engine& engine, const DesktopOptions& options, std::string* error) {
    std::unique_ptr<DesktopWindow> window = DesktopWindow::open(options, error);
    if (!window) return nullptr;
    std::unique_ptr<AudioDevice> device;
    if (options.audio) {
        std::string why;
        device = SdlAudioDevice::open(&why);
        if (!device) Log::warning(why + "; playing without sound");
    }
    if (!device) device = std::make_unique<NullAudioDevice>();
    DesktopWindow* raw = window.get();
    engine.addSubsystem(std::make_unique<UiSystem>());
    engine.addSubsystem(std::make_unique<AudioSystem>(std::move(device)));
    engine.addSubsystem(std::move(window));
    return raw;
}

}  // namespace cb
