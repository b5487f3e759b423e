/*
 * Builds a dialog from UI objects in code and runs a callback when the player accepts it. create()
 * assembles the tree while it is inactive, the link setters store addresses and arrange the link
 * row, show() keeps the callback and activates the tree, and Accept() closes it and calls back.
 * Buttons and dialog are tied together by strings: component, operation and object names must
 * agree wherever they appear here.
 */
#include "platform/consent/ConsentDialog.h"

#include "platform/engine/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace cb {
namespace {

constexpr Color kShade{0, 0, 0, 0.65f};
constexpr Color kPanel{0.12f, 0.14f, 0.18f, 0.97f};
constexpr Color kLinkFace{0.2f, 0.25f, 0.33f, 1};
constexpr Color kLinkText{0.62f, 0.82f, 1, 1};
constexpr Color kAcceptFace{0.96f, 0.62f, 0.16f, 1};
constexpr Color kAcceptText{0.1f, 0.08f, 0.05f, 1};
constexpr Color kBodyText{0.9f, 0.91f, 0.93f, 1};

// Where a widget sits: a point of its parent, the point of itself placed there, an offset, a size.
struct Place {
    Vec3 anchor;
    Vec3 pivot;
    Vec3 position;
    Vec3 size;
};
// Anchors and pivots are fractions of a rectangle, with y rising from the bottom edge (0) to the
// top (1).
constexpr Vec3 kMiddle{0.5f, 0.5f, 0};
constexpr Vec3 kTop{0.5f, 1, 0};
constexpr Vec3 kBottom{0.5f, 0, 0};

// Gives both anchors the same point, so the widget has the size in p.size rather than following
// its parent as label()'s stretched text does.
RectTransform* placed(Object* o, const Place& p) {
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = p.anchor;
    rt->pivot = p.pivot;
    rt->anchoredPosition = p.position;
    rt->sizeDelta = p.size;
    return rt;
}

// The text's rectangle fills its parent, so `alignment` alone decides where the words sit in it.
Text* label(Engine& e, Object* parent, const std::string& name, const std::string& text, int size,
            Color color, TextAnchor alignment) {
    Object* o = e.createObject(name, parent);
    o->addComponent<RectTransform>()->stretch();
    auto* t = o->addComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->alignment = alignment;
    return t;
}

// The click is stored as names, not as a function pointer: `op` must be an operation registered in
// describe(), and `dialog` must be the object that carries the ConsentDialog component, not the
// panel.
Object* button(Engine& e, Object* parent, Object* dialog, const std::string& name, const std::string& text,
               const char* op, const Place& place, Color face, Color textColor) {
    Object* o = e.createObject(name, parent);
    placed(o, place);
    o->addComponent<Image>()->color = face;
    auto* b = o->addComponent<Button>();
    Binding call;
    call.target = dialog;
    call.component = "ConsentDialog";
    call.op = op;
    b->onClick.push_back(call);
    label(e, o, "Label", text, 26, textColor, TextAnchor::MiddleCenter);
    return o;
}

}  // namespace

void ConsentDialog::describe(Type<ConsentDialog>& t) {
    t.field("termsOfServiceLink", &ConsentDialog::termsOfServiceLink)
        .field("privacyPolicyLink", &ConsentDialog::privacyPolicyLink)
        .op("Accept", &ConsentDialog::Accept)
        .op("OpenTermsOfService", &ConsentDialog::OpenTermsOfService)
        .op("OpenPrivacyPolicy", &ConsentDialog::OpenPrivacyPolicy);
}

void registerConsentTypes() {
    // button() writes this same name into its bindings, so the two must change together.
    registry().add<ConsentDialog>("ConsentDialog");
}

ConsentDialog* ConsentDialog::create(Engine& e) {
    Object* root = e.createObject("ConsentDialog");
    // Inactive before anything is added, so a half-built dialog is not shown and the links can be
    // set before show().
    root->setActive(false);
    auto* canvas = root->addComponent<Canvas>();
    // Above the game's own canvases, whatever they use.
    canvas->sortingOrder = 1000;
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1280, 720, 0};
    canvas->matchWidthOrHeight = 1;
    auto* dialog = root->addComponent<ConsentDialog>();

    // The shade catches every tap that misses the panel's buttons: the game below waits.
    Object* shade = e.createObject("Shade", root);
    shade->addComponent<RectTransform>()->stretch();
    shade->addComponent<Image>()->color = kShade;

    Object* panel = e.createObject("Panel", root);
    placed(panel, {kMiddle, kMiddle, {}, {800, 470, 0}});
    panel->addComponent<Image>()->color = kPanel;

    Object* title = e.createObject("Title", panel);
    // Offsets from the top are negative. The title covers 28 to 88 units below the panel's top
    // edge and the body 104 to 254, so a taller title needs the body moved down too.
    placed(title, {kTop, kTop, {0, -28, 0}, {720, 60, 0}});
    auto* titleText = title->addComponent<Text>();
    titleText->text = "Terms of Service and Privacy Policy";
    titleText->fontSize = 34;
    titleText->color = Color::white();
    titleText->alignment = TextAnchor::MiddleCenter;

    Object* body = e.createObject("Body", panel);
    placed(body, {kTop, kTop, {0, -104, 0}, {700, 150, 0}});
    auto* bodyText = body->addComponent<Text>();
    bodyText->text =
        "Before you play, please read our terms of service and privacy policy. By tapping Accept you agree "
        "to "
        "them.";
    bodyText->fontSize = 26;
    bodyText->color = kBodyText;
    bodyText->alignment = TextAnchor::UpperCenter;

    // Both link buttons start at this one place, and showLinkButtons() moves them apart. They
    // cover 140 to 202 units above the panel's bottom edge, between the Accept button, which ends
    // at 112, and the body, which ends at 216.
    const Place link{kBottom, kBottom, {0, 140, 0}, {300, 62, 0}};
    // The object names given here are the ones showLinkButtons() searches for under "Panel/".
    button(e, panel, root, "TermsButton", "Terms of Service", "OpenTermsOfService", link, kLinkFace,
           kLinkText);
    button(e, panel, root, "PrivacyButton", "Privacy Policy", "OpenPrivacyPolicy", link, kLinkFace,
           kLinkText);
    button(e, panel, root, "AcceptButton", "Accept", "Accept", {kBottom, kBottom, {0, 36, 0}, {320, 76, 0}},
           kAcceptFace, kAcceptText);
    return dialog;
}

ConsentDialog& ConsentDialog::setTermsOfServiceLink(std::string url) {
    termsOfServiceLink = std::move(url);
    // The row is arranged anew after each change, so the two setters may be called in either
    // order, also while the dialog is showing.
    showLinkButtons();
    return *this;
}

ConsentDialog& ConsentDialog::setPrivacyPolicyLink(std::string url) {
    privacyPolicyLink = std::move(url);
    showLinkButtons();
    return *this;
}

// A link that is not set has no button; the ones that are share the row.
void ConsentDialog::showLinkButtons() {
    Object* terms = object().findChild("Panel/TermsButton");
    Object* privacy = object().findChild("Panel/PrivacyButton");
    // Without both buttons, as when the component was not made by create(), the layout is left
    // alone.
    if (!terms || !privacy) return;
    const bool both = !termsOfServiceLink.empty() && !privacyPolicyLink.empty();
    terms->setActive(!termsOfServiceLink.empty());
    privacy->setActive(!privacyPolicyLink.empty());
    // With both links, centres at -170 and 170 and widths of 300 leave a gap of 40 in the middle
    // and reach 320 to each side, within the panel's 400. A single button sits in the centre.
    terms->getComponent<RectTransform>()->anchoredPosition.x = both ? -170.0f : 0.0f;
    privacy->getComponent<RectTransform>()->anchoredPosition.x = both ? 170.0f : 0.0f;
}

void ConsentDialog::show(std::function<void()> onClosed) {
    // A second show() before the player accepts replaces the first callback, which then does not
    // run.
    onClosed_ = std::move(onClosed);
    showLinkButtons();
    showing_ = true;
    object().setActive(true);
}

void ConsentDialog::Accept() {
    // Ignores a repeated tap and a call before show(), so one show() leads to at most one
    // callback.
    if (!showing_) return;
    showing_ = false;
    object().setActive(false);
    engine().destroy(&object());
    // Taken out first: the callback runs once even if it shows another dialog.
    std::function<void()> closed = std::move(onClosed_);
    onClosed_ = nullptr;
    if (closed) closed();
}

void ConsentDialog::OpenTermsOfService() {
    // The button is hidden when there is no link, but the operation can still be called directly.
    // The result of openUrl() is not used: the dialog stays up whether or not a page opened.
    if (!termsOfServiceLink.empty()) Application::openUrl(termsOfServiceLink);
}

void ConsentDialog::OpenPrivacyPolicy() {
    if (!privacyPolicyLink.empty()) Application::openUrl(privacyPolicyLink);
}

}  // namespace cb
