/*
 * Builds and updates the widgets that stand in for real ads. build has to run before the setters
 * can show anything: it makes the banner and the full-screen panel, both inactive, and keeps
 * references to them. setBanner and setFullScreen record the state in public fields, then touch
 * only the widgets that differ from it. A press on the close button goes through the Close op to
 * SimulatedAds, not straight to the panel.
 */
#include "platform/ads/AdScreen.h"

#include "platform/ads/SimulatedAds.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {

// Gives both anchors the same point, so the object keeps its width and height whatever the
// parent's size. Callers here pass the same value for anchor and pivot, which lines up that point
// of the object with the same point of its parent.
RectTransform* place(Object* o, Vec3 anchor, Vec3 pivot, Vec3 position, float width, float height) {
    auto* r = o->addComponent<RectTransform>();
    r->anchorMin = r->anchorMax = anchor;
    r->pivot = pivot;
    r->anchoredPosition = position;
    r->setSize(width, height);
    return r;
}

Text* label(Object* o, const std::string& text, int size, Color color) {
    auto* t = o->addComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->alignment = TextAnchor::MiddleCenter;
    return t;
}

}  // namespace

void AdScreen::describe(Type<AdScreen>& t) {
    t.field("bannerVisible", &AdScreen::bannerVisible)
        .field("showing", &AdScreen::showing)
        .field("loadRequests", &AdScreen::loadRequests)
        .field("bannersCreated", &AdScreen::bannersCreated)
        .field("interstitialsCreated", &AdScreen::interstitialsCreated)
        .field("interstitialsShown", &AdScreen::interstitialsShown)
        .field("rewardedVideosShown", &AdScreen::rewardedVideosShown)
        .field("videoAdRequests", &AdScreen::videoAdRequests)
        .field("videoAdsShown", &AdScreen::videoAdsShown)
        .field("showsRefused", &AdScreen::showsRefused)
        .op("Close", &AdScreen::Close);
}

void AdScreen::build() {
    Engine& e = engine();
    Object* banner = e.createObject("Banner", &object());
    place(banner, {0.5f, 0, 0}, {0.5f, 0, 0}, {}, AdScreen::kBannerWidth, AdScreen::kBannerHeight);
    banner->addComponent<Image>()->color = {0.97f, 0.96f, 0.9f, 1};
    Object* badge = e.createObject("Badge", banner);
    place(badge, {0, 0.5f, 0}, {0, 0.5f, 0}, {6, 0, 0}, 34, 22);
    badge->addComponent<Image>()->color = {0.95f, 0.6f, 0.1f, 1};
    label(e.createObject("Label", badge), "Ad", 14, {1, 1, 1, 1});
    label(e.createObject("Label", banner), "Test ad  -  Cellblock", 18, {0.15f, 0.15f, 0.2f, 1});
    banner->setActive(false);

    Object* full = e.createObject("FullScreen", &object());
    full->addComponent<RectTransform>()->stretch();
    // Catches every tap: the game under a full-screen ad cannot be played.
    full->addComponent<Image>()->color = {0.04f, 0.05f, 0.08f, 0.94f};
    Object* title = e.createObject("Title", full);
    place(title, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 40, 0}, 900, 80);
    Object* detail = e.createObject("Detail", full);
    place(detail, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, -30, 0}, 900, 50);
    Object* close = e.createObject("CloseButton", full);
    // Measured from the top right corner: the 72 by 72 button ends 24 units short of the panel's
    // top and right edges.
    place(close, {1, 1, 0}, {1, 1, 0}, {-24, -24, 0}, 72, 72);
    close->addComponent<Image>()->color = {0.92f, 0.92f, 0.92f, 1};
    // The click is bound by name, so these strings must match the registered component name and
    // the op in describe; renaming one side alone breaks the button.
    Binding closes;
    closes.target = &object();
    closes.component = "AdScreen";
    closes.op = "Close";
    close->addComponent<Button>()->onClick.push_back(closes);
    label(e.createObject("Label", close), "X", 36, {0.1f, 0.1f, 0.12f, 1});
    full->setActive(false);

    banner_ = banner;
    fullScreen_ = full;
    title_ = label(title, "", 44, {1, 1, 1, 1});
    detail_ = label(detail, "", 26, {0.75f, 0.78f, 0.85f, 1});
}

void AdScreen::setBanner(bool visible, AdPosition position) {
    // Set before the banner is looked up, so the field reports the request even when build has not
    // run or the banner object is gone.
    bannerVisible = visible;
    Object* banner = banner_.get();
    if (!banner) return;
    if (auto* r = banner->getComponent<RectTransform>()) {
        const float y = position == AdPosition::Top ? 1.0f : 0.0f;
        // Anchor and pivot move together. At 1 the strip hangs down from the top edge, at 0 it
        // stands on the bottom one; moving the anchor alone to 1 would push its full height of 50
        // off the screen.
        if (r->anchorMin.y != y) {
            r->anchorMin.y = r->anchorMax.y = r->pivot.y = y;
        }
    }
    if (banner->activeSelf() != visible) banner->setActive(visible);
}

void AdScreen::setFullScreen(AdShowing kind, const std::string& title, const std::string& detail) {
    showing = kind;
    Object* full = fullScreen_.get();
    if (!full) return;
    // One panel serves every kind of ad: None hides it, and anything else shows it with the given
    // texts.
    const bool up = kind != AdShowing::None;
    if (full->activeSelf() != up) full->setActive(up);
    if (Text* t = title_.get(); t && t->text != title) t->text = title;
    if (Text* t = detail_.get(); t && t->text != detail) t->text = detail;
}

void AdScreen::Close() {
    // Closing is left to the simulation, and the panel is not hidden here. Without a SimulatedAds
    // on the engine the press does nothing.
    if (SimulatedAds* ads = SimulatedAds::of(engine())) ads->closeShown();
}

}  // namespace cb
