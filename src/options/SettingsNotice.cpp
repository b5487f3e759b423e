/*
 * Shows a line of text on a canvas of its own and takes it down after a set time. show builds the
 * whole tree under one root object that also carries the component; onFrame then counts the time
 * up and destroys that root, and the plate and text with it.
 */
#include "options/SettingsNotice.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace cb {

void SettingsNotice::describe(Type<SettingsNotice>& t) {
    t.field("seconds", &SettingsNotice::seconds);
}

void SettingsNotice::onFrame() {
    // Unscaled time keeps the notice from hanging on screen while the game's time is slowed or
    // stopped.
    shown_ += clock().unscaledDeltaTime();
    if (shown_ >= seconds) engine().destroy(&object());
}

Object* SettingsNotice::show(Engine& engine, const std::string& text) {
    Object* root = engine.createObject("SettingsNotice");
    engine.keepAcrossLoads(root);
    auto* canvas = root->addComponent<Canvas>();
    canvas->sortingOrder = 1000;
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1280, 720, 0};
    canvas->matchWidthOrHeight = 1;
    root->addComponent<SettingsNotice>();

    Object* plate = engine.createObject("Plate", root);
    auto* rt = plate->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0.5f, 1, 0};
    rt->pivot = {0.5f, 1, 0};
    // Anchor and pivot both sit at the top centre, so -16 leaves a gap of 16 units above the
    // plate.
    rt->anchoredPosition = {0, -16, 0};
    rt->sizeDelta = {900, 96, 0};
    auto* back = plate->addComponent<Image>();
    back->color = {0.35f, 0.12f, 0.1f, 0.92f};
    back->raycastTarget = false;

    Object* line = engine.createObject("Text", plate);
    auto* lrt = line->addComponent<RectTransform>();
    lrt->stretch();
    // On a stretched rect these are margins: 900 by 96 becomes 868 by 80 for the text.
    lrt->sizeDelta = {-32, -16, 0};
    auto* label = line->addComponent<Text>();
    label->text = text;
    label->fontSize = 20;
    label->alignment = TextAnchor::MiddleCenter;
    label->color = Color::white();
    return root;
}

}  // namespace cb
