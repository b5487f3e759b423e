// Tweens: durations, delays, eases, back-and-forth loops with their step callbacks, pausing, game time
// and targets that go away.
#include "platform/tween/Tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"

using namespace cb;

namespace {

// Checks tweens by starting them on an image and a rectangle of one object, moving time on and
// comparing the property with a worked-out value. Tests of the tweens' own arithmetic call advance
// on the tween system with a time in seconds; those about game time and a destroyed target run
// whole engine frames instead. SetUp installs the tween system before a tween is made, because on
// an engine without one the tween functions give only an empty handle.
class Tweens : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        registerUiTypes();
        system = &installTweens(engine);
        Object* o = engine.createObject("Circle");
        image = o->addComponent<Image>();
        rect = o->addComponent<RectTransform>();
    }
    // Frames of 1/60 s, as the headless game runs them.
    void seconds(double s) { engine.runFrames(static_cast<int>(std::lround(s * 60))); }

    Engine engine;
    TweenSystem* system = nullptr;
    Image* image = nullptr;
    RectTransform* rect = nullptr;
};

// The standard bounce-out curve, written out here so the test does not lean on the library.
float bounceOut(float p) {
    // Four parabolas share the factor 7.5625, which is 2.75 squared, so the first reaches 1
    // exactly at p = 1 / 2.75. For p = 0.5 the second applies: 0.5 - 1.5 / 2.75 is about -0.0455,
    // which gives 0.015625 + 0.75 = 0.765625.
    if (p < 1 / 2.75f) return 7.5625f * p * p;
    if (p < 2 / 2.75f) return 7.5625f * (p - 1.5f / 2.75f) * (p - 1.5f / 2.75f) + 0.75f;
    if (p < 2.5f / 2.75f) return 7.5625f * (p - 2.25f / 2.75f) * (p - 2.25f / 2.75f) + 0.9375f;
    return 7.5625f * (p - 2.625f / 2.75f) * (p - 2.625f / 2.75f) + 0.984375f;
}

TEST_F(Tweens, DelayDurationAndEaseShapeTheWay) {
    struct Case {
        Ease ease;
        float delay, duration, at;
        float expected;  // x of a move from 0 to 10
    };
    // Times count from the tween's creation, delay included: with delay 1 and duration 2, time 2
    // is halfway and gives 5. The bounce at 6.5 after a delay of 5 is at p = 0.75.
    const Case cases[] = {
        {Ease::Linear, 0, 2, 0.5f, 2.5f},
        {Ease::Linear, 0, 2, 2, 10},
        {Ease::Linear, 1, 2, 0.5f, 0},  // still waiting
        {Ease::Linear, 1, 2, 2, 5},
        {Ease::Linear, 1, 2, 5, 10},  // ended at its target
        {Ease::BounceOut, 0, 2, 1, 10 * bounceOut(0.5f)},
        {Ease::BounceOut, 5, 2, 6.5f, 10 * bounceOut(0.75f)},
        {Ease::BounceOut, 5, 2, 7, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("delay " + std::to_string(c.delay) + ", at " + std::to_string(c.at));
        rect->anchoredPosition = {0, 0, 0};
        Tween t = tween::anchoredPosition(*rect, {10, 0, 0}, c.duration).setDelay(c.delay).setEase(c.ease);
        system->advance(c.at);
        EXPECT_NEAR(rect->anchoredPosition.x, c.expected, 1e-3f);
        // The tween is dead in the very advance that reaches delay plus duration: at 7 with 5 + 2
        // it no longer lives.
        EXPECT_EQ(t.alive(), c.at < c.delay + c.duration);
        // Cases stopped midway leave a live tween, which would go on writing to the same rectangle
        // during the next case.
        t.cancel();
    }
}

TEST_F(Tweens, TheStartValueIsReadWhenTheDelayIsOver) {
    image->fillAmount = 1;
    tween::fill(*image, 0, 1).setDelay(1);
    system->advance(0.5f);
    image->fillAmount = 0.5f;  // moved by someone else while the tween waits
    system->advance(1.0f);     // 0.5 s into the tween
    // The start is the 0.5 found when the delay ran out, so half the way to 0 is 0.25; the 1 held
    // at creation would have given 0.5.
    EXPECT_NEAR(image->fillAmount, 0.25f, 1e-3f);
}

TEST_F(Tweens, EachKindMovesItsOwnProperty) {
    Object* o = &image->object();
    tween::color(*image, {1, 0, 0, 0.5f}, 1);
    tween::fill(*image, 0.25f, 1);
    tween::anchoredPosition(*rect, {-40, 30, 0}, 1);
    tween::scale(*o, {1.2f, 1.2f, 0}, 1);
    system->advance(1);
    EXPECT_EQ(image->color, (Color{1, 0, 0, 0.5f}));
    EXPECT_FLOAT_EQ(image->fillAmount, 0.25f);
    EXPECT_EQ(rect->anchoredPosition, (Vec3{-40, 30, 0}));
    EXPECT_EQ(o->localScale(), (Vec3{1.2f, 1.2f, 0}));
    // Finished tweens are no longer counted right after the advance that ended them.
    EXPECT_EQ(system->count(), 0u);
}

TEST_F(Tweens, APingPongLoopTurnsAtEveryStepAndCarriesTheOvershoot) {
    image->fillAmount = 1;
    int steps = 0;
    Tween t = tween::fill(*image, 0, 1.5f).setLoopPingPong().setOnStepEnd([&] { ++steps; });
    struct Check {
        float advance;
        float fill;
        int steps;
        bool forward;
    };
    // Advances add up, and one may cross several turns. After the 1.6 the fill is 0.1 s into the
    // way up; 3.2 more makes 3.3 s, which passes turns at 1.5 and 3 and leaves 0.3 s.
    const Check checks[] = {
        {0.75f, 0.5f, 0, true},        {0.75f, 0, 1, false},  // emptied: the first step ends
        {0.75f, 0.5f, 1, false},       {0.75f, 1, 2, true},   // refilled: the second
        {1.6f, 0.1f / 1.5f, 3, false},                        // past a turn: 0.1 s into the way back up
        {3.2f, 0.3f / 1.5f, 5, false},                        // two turns more, and 0.3 s into the way up
    };
    for (const Check& c : checks) {
        system->advance(c.advance);
        EXPECT_NEAR(image->fillAmount, c.fill, 1e-3f);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(t.forward(), c.forward);
    }
    EXPECT_TRUE(t.alive());  // forever
}

TEST_F(Tweens, AStepCallbackEndsAOneWayTweenOnceAndMayStartAnother) {
    Object* o = &image->object();
    rect->anchoredPosition = {0, -300, 0};
    int landed = 0;
    Tween pulse;
    tween::anchoredPosition(*rect, {0, 0, 0}, 2).setOnStepEnd([&] {
        ++landed;
        pulse = tween::scale(*o, {1.2f, 1.2f, 0}, 0.5f).setLoopPingPong();
    });
    system->advance(2.5f);
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(rect->anchoredPosition, (Vec3{0, 0, 0}));
    // Started inside the advance: it moves from the next one on, not by the 0.5 s left over here.
    EXPECT_EQ(o->localScale(), Vec3::one());
    system->advance(0.25f);
    EXPECT_NEAR(o->localScale().x, 1.1f, 1e-3f);
    // Twenty passes of the pulse go by here, and none may call the callback of the move that
    // started it.
    system->advance(10);
    EXPECT_EQ(landed, 1);
    EXPECT_TRUE(pulse.alive());
}

TEST_F(Tweens, APausedTweenWritesNothingUntilResumed) {
    image->color = Color::white();
    Tween t = tween::color(*image, Color::black(), 1).pause();
    system->advance(5);
    EXPECT_EQ(image->color, Color::white());
    EXPECT_TRUE(t.alive());
    EXPECT_TRUE(t.paused());
    // The 5 s spent paused are not made up for: 0.5 s after resuming, the colour is just halfway.
    t.resume();
    system->advance(0.5f);
    EXPECT_NEAR(image->color.r, 0.5f, 1e-3f);
    system->advance(0.5f);
    EXPECT_FALSE(t.alive());
}

TEST_F(Tweens, TheyRunInGameTimeAndStandStillWhileItIsFrozen) {
    rect->anchoredPosition = {0, 0, 0};
    tween::anchoredPosition(*rect, {60, 0, 0}, 1);
    seconds(0.5);
    EXPECT_NEAR(rect->anchoredPosition.x, 30, 1e-2f);
    engine.time().timeScale = 0;
    seconds(3);
    EXPECT_NEAR(rect->anchoredPosition.x, 30, 1e-2f);
    engine.time().timeScale = 1;
    seconds(0.5);
    EXPECT_NEAR(rect->anchoredPosition.x, 60, 1e-2f);
}

TEST_F(Tweens, ATweenEndsWithItsTarget) {
    // FAIL returns from the function around it, which compiles here because the lambda returns
    // nothing.
    Tween t = tween::fill(*image, 0, 1).setLoopPingPong().setOnStepEnd([] {
        FAIL() << "no step after the target";
    });
    engine.destroy(&image->object());
    seconds(2);
    EXPECT_FALSE(t.alive());
    EXPECT_EQ(system->count(), 0u);
}

TEST_F(Tweens, AnEngineWithoutTweensGivesAnEmptyHandle) {
    Engine bare;
    Object* o = bare.createObject("Lonely");
    const std::size_t mark = Log::written();
    // The setters are chained on an empty handle, so they have to accept one that has no tween
    // behind it.
    Tween t = tween::scale(*o, {2, 2, 2}, 1).setDelay(1).setLoopPingPong();
    EXPECT_FALSE(t.alive());
    // An ASSERT, since calling back() on an empty list is undefined.
    ASSERT_FALSE(Log::since(mark).empty());
    EXPECT_EQ(Log::since(mark).back().level, LogLevel::Warning);
}

}  // namespace
