/*
 * Sizes a row of thumbnails at start, then each frame eases the scrollbar toward a thumbnail's
 * resting position and enlarges the one under it. Thumbnail i rests at i * ScrollSteps, and
 * thumbnailAt turns a scroll position back into that index. The buttons move the target k and set
 * ButtonClicked, which lets onFrame pull the bar to k; ContentDrag clears the flag and sets k from
 * the bar. onStart must run first, since ScrollSteps is 0 until then.
 */
#include "frontend/SliderMenu.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"

namespace cb {

void SliderMenu::describe(Type<SliderMenu>& t) {
    t.field("YourCanvas", &SliderMenu::YourCanvas)
        .field("SlidesInView", &SliderMenu::SlidesInView)
        .field("buttonSound", &SliderMenu::buttonSound)
        .field("Enable_Show_ScrollBar", &SliderMenu::Enable_Show_ScrollBar)
        .field("HorizontalScrollBar", &SliderMenu::HorizontalScrollBar)
        .field("ShowButtons", &SliderMenu::ShowButtons)
        .field("ButtonSprite", &SliderMenu::ButtonSprite)
        .field("k", &SliderMenu::k)
        .field("ButtonClicked", &SliderMenu::ButtonClicked)
        .field("Background", &SliderMenu::Background)
        .field("ScrollContent", &SliderMenu::ScrollContent)
        .field("LevelThumbnails", &SliderMenu::LevelThumbnails)
        .field("SlidesNamePrefix", &SliderMenu::SlidesNamePrefix)
        .field("Element_Width", &SliderMenu::Element_Width)
        .field("Element_Height", &SliderMenu::Element_Height)
        .field("Element_Margin", &SliderMenu::Element_Margin)
        .field("Element_Scale", &SliderMenu::Element_Scale)
        .field("Transition_In", &SliderMenu::Transition_In)
        .field("Transition_Out", &SliderMenu::Transition_Out)
        .field("PreviousSlideColor", &SliderMenu::PreviousSlideColor)
        .field("ActiveSlideColor", &SliderMenu::ActiveSlideColor)
        .field("NextSlideColor", &SliderMenu::NextSlideColor)
        .field("DesktopPlatform", &SliderMenu::DesktopPlatform)
        .field("n", &SliderMenu::n)
        .field("ScrollSteps", &SliderMenu::ScrollSteps)
        .op("NextButton", &SliderMenu::NextButton)
        .op("PreviousButton", &SliderMenu::PreviousButton)
        .op("ContentDrag", &SliderMenu::ContentDrag);
}

void SliderMenu::onStart() {
    Element_Margin = 36;
    Element_Scale = 1.3f;
    for (const Ref<Object>& t : LevelThumbnails) {
        if (auto* rt = t ? t->getComponent<RectTransform>() : nullptr)
            rt->setSize(Element_Width, Element_Height);
    }
    const auto count = static_cast<float>(LevelThumbnails.size());
    // Room for two more elements is added: five thumbnails of width 100 with margin 36 give 7 *
    // 172 = 1204.
    if (RectTransform* content = ScrollContent.get())
        content->setSize((count + 2) * (Element_Width + 2 * Element_Margin), Element_Height);
    if (LevelThumbnails.size() < 2)
        Log::error("SliderMenu: a strip needs at least two thumbnails, " + object().path() + " has " +
                   std::to_string(LevelThumbnails.size()));
    // Two thumbnails are the fewest that give a positive divisor; five give n = 4 and steps of
    // 0.25.
    n = count - 1;
    ScrollSteps = 1 / n;
}

// A window reaches half a step to either side of the resting position, open below and closed
// above. With five thumbnails and steps of 0.25, index 1 covers positions above 0.125 up to 0.375,
// and index 0 starts below zero so that 0 itself is found.
int SliderMenu::thumbnailAt(float p) const {
    const float s = ScrollSteps;
    for (std::size_t i = 0; i < LevelThumbnails.size(); ++i) {
        const auto fi = static_cast<float>(i);
        const float from = (fi - 1) * s + s / 2;
        const float to = std::clamp(fi * s + s / 2, 0.0f, 1.0f);
        if (from < p && p <= to) return static_cast<int>(i);
    }
    return -1;
}

void SliderMenu::onFrame() {
    Scrollbar* bar = HorizontalScrollBar.get();
    if (bar) bar->object().setActive(Enable_Show_ScrollBar);
    // Mathf-style easing: a fixed fraction of the remaining way each frame.
    auto ease = [](float from, float to, float t) { return lerp(from, to, clamp01(t)); };

    // Waits until no finger is down, so that the snap does not fight a drag.
    if (bar && !DesktopPlatform && engine().input().touchCount() == 0) {
        if (const int i = thumbnailAt(bar->value); i >= 0)
            bar->value = ease(bar->value, static_cast<float>(i) * ScrollSteps, 0.1f);
    }
    if (const int i = thumbnailAt(k); i >= 0) k = ease(k, static_cast<float>(i) * ScrollSteps, 0.1f);

    const int centred = bar ? thumbnailAt(bar->value) : -1;
    for (std::size_t i = 0; i < LevelThumbnails.size(); ++i) {
        Object* thumb = LevelThumbnails[i].get();
        if (!thumb) continue;
        const Vec3 s = thumb->localScale();
        const bool grows = static_cast<int>(i) == centred;
        const float target = grows ? Element_Scale : 1;
        const float factor = grows ? Transition_In : Transition_Out;
        thumb->setLocalScale({ease(s.x, target, factor), ease(s.y, target, factor), 0});
        if (grows) thumb->setAsLastSibling();
    }

    // When the snap above is active too, both pulls act in one frame. One step away from k they
    // balance at about 0.53 of a step, just past the half-way point where the snap changes sides;
    // a stronger snap factor could hold the bar short of it.
    if (bar && ButtonClicked) bar->value = ease(bar->value, k, 0.1f);
}

void SliderMenu::click() {
    if (AudioSource* s = getComponent<AudioSource>()) {
        s->playOneShot(buttonSound);
    } else {
        Log::warning("SliderMenu: no audio source for the button sound on " + object().path());
    }
}

void SliderMenu::NextButton() {
    click();
    // Adds to the target, not to the bar's position, so quick presses add up: from 0 with steps of
    // 0.25, two presses aim at 0.5.
    k = std::clamp(k + ScrollSteps, 0.0f, 1.0f);
    ButtonClicked = true;
}

void SliderMenu::PreviousButton() {
    click();
    k = std::clamp(k - ScrollSteps, 0.0f, 1.0f);
    ButtonClicked = true;
}

void SliderMenu::ContentDrag() {
    // Stops onFrame from pulling the bar back to the old target; the next press then counts from
    // where the drag left the strip.
    ButtonClicked = false;
    if (Scrollbar* bar = HorizontalScrollBar.get()) k = std::clamp(bar->value, 0.0f, 1.0f);
}

}  // namespace cb
