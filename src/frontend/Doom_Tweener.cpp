/*
 * Animates the menu with tweens that are queued together at the start and a coroutine that plays
 * the sounds beside them. Neither waits for the other: sound and movement meet only because the
 * tween delays and the summed waits give the same times, so a change to one needs a matching
 * change to the other. The loading circle is independent of both and is started by its flag or by
 * a call from outside. Step callbacks hold a Ref and look it up each time, so an object that is
 * gone by then is skipped.
 */
#include "frontend/Doom_Tweener.h"

#include "platform/engine/Random.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"

namespace cb {
namespace {

void play(const Ref<AudioSource>& s) {
    if (AudioSource* a = s.get()) a->play();
}

// A menu button flies from where the scene put it to its place at its anchors.
void flyIn(const Ref<Object>& button, float seconds, float delay, Ease ease = Ease::Linear) {
    // An unset button, or one without a RectTransform, is skipped without shifting the others,
    // since each has its own delay.
    Object* o = button.get();
    RectTransform* rect = o ? o->getComponent<RectTransform>() : nullptr;
    if (!rect) return;
    tween::anchoredPosition(*rect, {0, 0, 0}, seconds).setDelay(delay).setEase(ease);
}

Color randomColor(Random& random) {
    const float r = random.range(0.0f, 1.0f);
    const float g = random.range(0.0f, 1.0f);
    const float b = random.range(0.0f, 1.0f);
    return {r, g, b, 1};
}

}  // namespace

void Doom_Tweener::describe(Type<Doom_Tweener>& t) {
    t.field("ImageCircle", &Doom_Tweener::ImageCircle)
        .field("OnStart", &Doom_Tweener::OnStart)
        .field("OnMainMenu", &Doom_Tweener::OnMainMenu)
        .field("Play", &Doom_Tweener::Play)
        .field("RateUs", &Doom_Tweener::RateUs)
        .field("MoreApp", &Doom_Tweener::MoreApp)
        .field("PrivacyPolicy", &Doom_Tweener::PrivacyPolicy)
        .field("SelectPlayer", &Doom_Tweener::SelectPlayer)
        .field("Name", &Doom_Tweener::Name)
        .field("source", &Doom_Tweener::source)
        .field("source1", &Doom_Tweener::source1)
        .field("source2", &Doom_Tweener::source2)
        .op("LodingCircle", &Doom_Tweener::LodingCircle);
}

void Doom_Tweener::onStart() {
    startRoutine(entrance());
}

void Doom_Tweener::startEntranceTweens() {
    if (Object* p = Play.get(); p && p->getComponent<RectTransform>()) {
        const Ref<Object> button = p;
        // Without a loop this tween has a single step, ending 7 seconds after the start (5 of
        // delay, 2 of flight), so the pulse is started once.
        tween::anchoredPosition(*p->getComponent<RectTransform>(), {0, 0, 0}, 2)
            .setDelay(5)
            .setEase(Ease::BounceOut)
            .setOnStepEnd([button] {
                // Once landed, the play button pulses for as long as the menu stays.
                if (Object* o = button.get()) tween::scale(*o, {1.2f, 1.2f, 0}, 0.5f).setLoopPingPong();
            });
    }
    if (Object* n = Name.get()) tween::scale(*n, {1, 1, 0}, 1).setDelay(1);
    flyIn(RateUs, 0.5f, 2);
    flyIn(MoreApp, 0.5f, 2.5f);
    flyIn(PrivacyPolicy, 0.5f, 3);
    flyIn(SelectPlayer, 0.5f, 3.5f);
}

Routine Doom_Tweener::entrance() {
    // Both calls come before the first wait, so their tweens count from the same moment as the
    // waits below.
    if (OnStart && ImageCircle) LodingCircle();
    if (OnMainMenu) startEntranceTweens();
    co_await wait(1);
    if (!OnMainMenu) co_return;
    // The title and the four buttons start moving as their sounds play, then the play button lands.
    play(source);
    co_await wait(1);
    play(source);
    co_await wait(0.5f);
    play(source);
    co_await wait(0.5f);
    play(source);
    co_await wait(0.5f);
    play(source);
    // The waits so far add up to 3.5 seconds; 1.5 more give 5, the delay of the play button's
    // tween.
    co_await wait(1.5f);
    play(source1);
    co_await wait(0.5f);
    play(source2);
    co_await wait(1);
}

void Doom_Tweener::LodingCircle() {
    Image* circle = ImageCircle.get();
    if (!circle) return;
    // Held paused: the circle keeps its colour until the first step ends.
    tween::color(*circle, RandomColor(), 1.5f).setEase(Ease::Linear).pause();
    const Ref<Image> image = circle;
    // The fill takes 1.5 seconds to reach 0 and 1.5 to return. Flipping the fill direction at each
    // turn keeps the arc's moving edge going the same way round.
    tween::fill(*circle, 0, 1.5f).setEase(Ease::Linear).setLoopPingPong().setOnStepEnd([image] {
        Image* c = image.get();
        if (!c) return;
        c->fillClockwise = !c->fillClockwise;
        tween::color(*c, randomColor(c->random()), 1.5f).setEase(Ease::Linear);
    });
}

Color Doom_Tweener::RandomColor() {
    return randomColor(random());
}

}  // namespace cb
