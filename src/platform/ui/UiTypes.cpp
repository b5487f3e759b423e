/*
 * Makes the UI's enumerations and component types known to the registry by name, and installs
 * loadFontAsset as the loader for Font. A static flag lets only the first call do the work, so
 * callers need not agree on who registers first.
 */
#include "platform/ui/UiTypes.h"

#include "platform/ui/BackKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/HitFlash.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace cb {

void registerUiTypes() {
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a nested call would return at once instead of registering
    // twice.
    done = true;
    Registry& r = registry();
    // The numbers are literals, not the enumerators themselves, so renumbering one of these
    // enumerations needs a matching change here.
    r.addEnum<CanvasScaleMode>("CanvasScaleMode", {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}});
    r.addEnum<ImageType>("ImageType", {{"Simple", 0}, {"Filled", 1}});
    r.addEnum<FillMethod>("FillMethod", {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});
    // Row times 3 plus column, with rows from upper to lower and columns from left to right:
    // MiddleRight is 1 * 3 + 2 = 5.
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

    r.add<Canvas>("Canvas");
    r.add<RectTransform>("RectTransform");
    r.add<Image>("Image");
    r.add<Text>("Text");
    r.add<Button>("Button");
    r.add<Slider>("Slider");
    r.add<Scrollbar>("Scrollbar");
    r.add<Shadow>("Shadow");
    r.add<HitFlash>("HitFlash");
    r.add<Toggle>("Toggle");
    r.add<BackKey>("BackKey");

    // Keyed by the C++ type, not by a name string as the registrations above are.
    Assets::addLoader(typeid(Font), loadFontAsset);
}

}  // namespace cb
