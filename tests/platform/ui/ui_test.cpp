// UI layout, hit testing and pointer handling, headless on the null presentation's virtual screen.
#include "PresentationFixture.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/SceneFile.h"
#include "platform/render/Screen.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"

using namespace cb;
using cbtest::Recorder;
using cbtest::uiBox;
using cbtest::uiButton;

namespace {

// Runs the UI on a virtual screen of 800 by 600 and checks where rectangles land, which button a
// point hits and what pressing, dragging and releasing do. Tests put widgets under the canvas made
// in SetUp, feed input to the engine and run a frame so that the UI can act on it. Callbacks are
// bound to a Recorder on a separate object, whose hit count tells whether they ran. Input has to
// be set before the frame that is to see it, and a click needs one frame for the press and another
// for the release.
class Ui : public ::testing::Test {
  protected:
    void SetUp() override {
        cbtest::presentationSetUp(engine);
        installNullPresentation(engine, {800, 600});
        canvasObject = engine.createObject("Canvas");
        canvas = canvasObject->addComponent<Canvas>();
        target = engine.createObject("Target");
        recorder = target->addComponent<Recorder>();
    }
    UiRect rect(Object* o) {
        // A rectangle that cannot be had is a failure here, so tests that expect none call
        // uiScreenRect themselves.
        UiRect r;
        EXPECT_TRUE(uiScreenRect(*o, &r)) << o->path();
        return r;
    }
    void click(float x, float y, float releaseX, float releaseY) {
        // The pointer is moved before the key changes in both halves, so the press and the release
        // each happen at their own point. Without the frame between them, the UI would not get to
        // see the key held down.
        engine.input().pointerMoved(x, y);
        engine.input().keyEvent(Key::Mouse0, true);
        engine.frame(1.0 / 60);
        engine.input().pointerMoved(releaseX, releaseY);
        engine.input().keyEvent(Key::Mouse0, false);
        engine.frame(1.0 / 60);
    }

    Engine engine;
    Object* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    Object* target = nullptr;
    Recorder* recorder = nullptr;
};

TEST_F(Ui, RectanglesFollowAnchorsPivotsOffsetsAndScale) {
    struct Case {
        const char* what;
        Vec3 anchorMin, anchorMax, pivot, position, size;
        Vec3 scale;
        UiRect expected;
    };
    // Anchors are fractions of the parent, size is added to the distance between them, and the
    // pivot is the point of the box that position places. In the top-right case the pivot lands at
    // (790, 590) and the box reaches 50 back from it, to (740, 540). With the margin, the width is
    // 800 - 20 = 780 around x = 400, so 10 to 790. The scaled box is 130 by 200 around (400, 300).
    const Case cases[] = {
        {"fixed, bottom-left",
         {0, 0, 0},
         {0, 0, 0},
         {0, 0, 0},
         {10, 20, 0},
         {100, 50, 0},
         {1, 1, 1},
         {10, 20, 110, 70}},
        {"centred on the parent's middle",
         {0.5f, 0.5f, 0},
         {0.5f, 0.5f, 0},
         {0.5f, 0.5f, 0},
         {0, 0, 0},
         {200, 100, 0},
         {1, 1, 1},
         {300, 250, 500, 350}},
        {"top-right corner, pivot there",
         {1, 1, 0},
         {1, 1, 0},
         {1, 1, 0},
         {-10, -10, 0},
         {50, 50, 0},
         {1, 1, 1},
         {740, 540, 790, 590}},
        {"stretched with a 10 margin",
         {0, 0, 0},
         {1, 1, 0},
         {0.5f, 0.5f, 0},
         {0, 0, 0},
         {-20, -20, 0},
         {1, 1, 1},
         {10, 10, 790, 590}},
        {"stretched across the bottom",
         {0, 0, 0},
         {1, 0, 0},
         {0.5f, 0, 0},
         {0, 5, 0},
         {0, 40, 0},
         {1, 1, 1},
         {0, 5, 800, 45}},
        {"scaled about its pivot",
         {0.5f, 0.5f, 0},
         {0.5f, 0.5f, 0},
         {0.5f, 0.5f, 0},
         {0, 0, 0},
         {100, 100, 0},
         {1.3f, 2, 1},
         {335, 200, 465, 400}},
    };
    for (const Case& c : cases) {
        // The boxes of earlier cases stay on the canvas; siblings do not affect each other's
        // rectangles.
        Object* o = uiBox(canvasObject, c.what, 0, 0, 0, 0);
        auto* rt = o->getComponent<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.position;
        rt->sizeDelta = c.size;
        o->setLocalScale(c.scale);
        const UiRect r = rect(o);
        EXPECT_NEAR(r.x0, c.expected.x0, 1e-3) << c.what;
        EXPECT_NEAR(r.y0, c.expected.y0, 1e-3) << c.what;
        EXPECT_NEAR(r.x1, c.expected.x1, 1e-3) << c.what;
        EXPECT_NEAR(r.y1, c.expected.y1, 1e-3) << c.what;
    }
}

TEST_F(Ui, ChildrenLiveInsideTheirParentsRectangleAndScale) {
    Object* panel = uiBox(canvasObject, "Panel", 100, 100, 200, 200);
    Object* child = uiBox(panel, "Child", 10, 10, 20, 20);
    EXPECT_NEAR(rect(child).x0, 110, 1e-3);
    panel->getComponent<RectTransform>()->pivot = {0.5f, 0.5f, 0};  // panel now centred on (100, 100)
    panel->setLocalScale({2, 2, 1});
    // The child's corner: 10 units in from the panel's corner, each unit two pixels now.
    const UiRect r = rect(child);
    // The panel is 200 units wide, 400 pixels at scale 2, centred on 100, so its corner is at
    // -100. The child's 10 units add 20 pixels, which puts it at -80.
    EXPECT_NEAR(r.x0, 100 - 200 + 20, 1e-3);
    EXPECT_NEAR(r.width(), 40, 1e-3);
    // An object without a RectTransform fills its parent when drawn, but taps never land on it.
    Object* plain = engine.createObject("Plain", child);
    plain->addComponent<Image>();
    // uiFrameOf answers for an object without a RectTransform, while uiScreenRect below refuses
    // the same object.
    UiFrame f;
    ASSERT_TRUE(uiFrameOf(*plain, &f));
    EXPECT_NEAR(f.screen().x0, r.x0, 1e-3);
    EXPECT_NEAR(f.screen().y1, r.y1, 1e-3);
    UiRect none;
    EXPECT_FALSE(uiScreenRect(*plain, &none));
    EXPECT_EQ(uiHitTest(engine, r.centerX(), r.centerY()), nullptr);
}

TEST_F(Ui, ACanvasScalesWithTheScreenByWidthHeightOrBetween) {
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {400, 200, 0};  // screen 800x600: twice as wide, three times as high
    struct Case {
        float match, scale;
    } cases[] = {{0, 2}, {1, 3}, {0.5f, std::sqrt(6.0f)}};
    Object* box = uiBox(canvasObject, "Box", 0, 0, 100, 100);
    for (const Case& c : cases) {
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->effectiveScale(), c.scale, 1e-4) << c.match;
        EXPECT_NEAR(rect(box).width(), 100 * c.scale, 1e-3) << c.match;
    }
    // A box anchored at the top-right stays in the corner whatever the scale.
    auto* rt = box->getComponent<RectTransform>();
    // With both anchors and the pivot at the top-right and the position still (0, 0), the box's
    // corner lies on the screen's corner, and scaling can only move the opposite one.
    rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1, 0};
    EXPECT_NEAR(rect(box).x1, 800, 1e-3);
    EXPECT_NEAR(rect(box).y1, 600, 1e-3);
}

TEST_F(Ui, TheTopMostInteractableButtonTakesTheTap) {
    // The first button covers 0 to 100 and the second 50 to 150 on both axes. So (75, 75) lies in
    // both, (25, 25) only in the first, and (125, 10) in neither, being too low for the second.
    Button* below = uiButton(canvasObject, "Below", 0, 0, 100, 100, target);
    Button* above = uiButton(canvasObject, "Above", 50, 50, 100, 100, target);
    EXPECT_EQ(uiHitTest(engine, 75, 75), above) << "later siblings draw on top";
    EXPECT_EQ(uiHitTest(engine, 25, 25), below);
    EXPECT_EQ(uiHitTest(engine, 125, 10), nullptr);
    below->object().setAsLastSibling();
    EXPECT_EQ(uiHitTest(engine, 75, 75), below) << "drawing last puts it on top";

    // A button that is not interactable swallows nothing: the tap reaches the one below.
    below->interactable = false;
    EXPECT_EQ(uiHitTest(engine, 75, 75), above);
    EXPECT_EQ(uiHitTest(engine, 25, 25), nullptr);
    below->interactable = true;

    // A picture inside a button is part of it; a label never hides a button; a plain picture does.
    Object* icon = uiBox(&above->object(), "Icon", 60, 60, 10, 10);
    icon->addComponent<Image>();
    EXPECT_EQ(uiHitTest(engine, 115, 115), above);
    Object* label = uiBox(canvasObject, "Label", 0, 0, 200, 200);
    label->addComponent<Text>()->text = "over everything";
    EXPECT_EQ(uiHitTest(engine, 75, 75), below);
    // The cover reaches only to 60, so it lies over (25, 25), where the first button is the only
    // one to take a tap.
    Object* cover = uiBox(canvasObject, "Cover", 0, 0, 60, 60);
    cover->addComponent<Image>();
    EXPECT_EQ(uiHitTest(engine, 25, 25), nullptr) << "a picture that catches taps stops them";
    cover->getComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(uiHitTest(engine, 25, 25), below);
}

TEST_F(Ui, CanvasesStackBySortingOrderAndHideWhenDisabled) {
    Button* low = uiButton(canvasObject, "Low", 0, 0, 100, 100, target);
    Object* second = engine.createObject("Overlay");
    Canvas* overlay = second->addComponent<Canvas>();
    Button* high = uiButton(second, "High", 0, 0, 100, 100, target);
    EXPECT_EQ(uiHitTest(engine, 50, 50), high) << "equal orders: the later canvas is on top";
    // The sorting order outweighs the order of creation, which decided while both canvases had the
    // same one.
    canvas->sortingOrder = 5;
    EXPECT_EQ(uiHitTest(engine, 50, 50), low);
    canvas->setEnabled(false);
    EXPECT_EQ(uiHitTest(engine, 50, 50), high);
    UiRect gone;
    EXPECT_FALSE(uiScreenRect(low->object(), &gone)) << "nothing of a disabled canvas is on screen";
    overlay->setEnabled(false);
    EXPECT_EQ(uiHitTest(engine, 50, 50), nullptr);
    // The first canvas comes back while the overlay stays off, so the button being inactive is the
    // only reason left for a miss.
    canvas->setEnabled(true);
    low->object().setActive(false);
    EXPECT_EQ(uiHitTest(engine, 50, 50), nullptr) << "inactive buttons take nothing";
}

TEST_F(Ui, AClickIsAPressAndAReleaseOverTheSameButton) {
    // A covers x from 0 to 100 and B from 200 to 300, so 150 is the gap and 250 is on B. Both
    // report to the same recorder, so a wrong click on either would raise the count.
    uiButton(canvasObject, "A", 0, 0, 100, 100, target);
    uiButton(canvasObject, "B", 200, 0, 100, 100, target);
    click(50, 50, 60, 60);
    EXPECT_EQ(recorder->hits, 1);
    click(50, 50, 250, 50);
    EXPECT_EQ(recorder->hits, 1) << "released over another button";
    click(150, 50, 50, 50);
    EXPECT_EQ(recorder->hits, 1) << "pressed over nothing";

    // Touches: each finger on its own.
    engine.input().setTouches({{0, 50, 50, Touch::Phase::Began}, {1, 250, 50, Touch::Phase::Began}});
    engine.frame(1.0 / 60);
    // The ids match those of the frame before, which ties each release to its own press. Finger 1
    // goes from 250 on B to 150 in the gap.
    engine.input().setTouches({{0, 50, 50, Touch::Phase::Ended}, {1, 150, 50, Touch::Phase::Ended}});
    engine.frame(1.0 / 60);
    EXPECT_EQ(recorder->hits, 2) << "finger 0 clicked A; finger 1 slid off B";
}

TEST_F(Ui, AButtonHeldDownIsTintedAndADisabledOneGreyed) {
    Button* b = uiButton(canvasObject, "A", 0, 0, 100, 100, target);
    EXPECT_EQ(b->tint(), b->normalColor);
    engine.input().pointerMoved(50, 50);
    engine.input().keyEvent(Key::Mouse0, true);
    engine.frame(1.0 / 60);
    EXPECT_TRUE(b->held());
    EXPECT_EQ(b->tint(), b->pressedColor);
    // Switched off while still held. The tint follows at once, without a frame, and the disabled
    // colour wins over the pressed one.
    b->interactable = false;
    EXPECT_EQ(b->tint(), b->disabledColor);
    engine.input().keyEvent(Key::Mouse0, false);
    // The release still has to end the hold, although it no longer counts as a click.
    engine.frame(1.0 / 60);
    EXPECT_FALSE(b->held());
    EXPECT_EQ(recorder->hits, 0) << "it stopped being interactable before the release";
}

TEST_F(Ui, TapHitsWhatARealTapWould) {
    Button* below = uiButton(canvasObject, "Below", 0, 0, 100, 100, target);
    Button* above = uiButton(canvasObject, "Above", 0, 0, 100, 100, target);
    UiSystem* ui = UiSystem::of(engine);
    ASSERT_NE(ui, nullptr);
    // Both buttons cover the same square, so the tap can reach the lower one only by passing the
    // upper one, which is not interactable.
    above->interactable = false;
    // tap runs the click itself, with no frame needed, and returns the button that took it, or
    // null when none did.
    EXPECT_EQ(ui->tap(50, 50), below);
    EXPECT_EQ(recorder->hits, 1);
    below->interactable = false;
    EXPECT_EQ(ui->tap(50, 50), nullptr);
    EXPECT_EQ(recorder->hits, 1);
}

TEST_F(Ui, AToggleTurnsOnAClickShowsItsGraphicAndSaysWhenItChanged) {
    Object* box = uiBox(canvasObject, "Toggle", 0, 0, 80, 40);
    box->addComponent<Image>();
    auto* toggle = box->addComponent<Toggle>();
    Object* check = uiBox(box, "Check", 4, 4, 72, 32);
    toggle->graphic = check;
    // The binding gives its component and operation as text, so both have to match the names under
    // which the recorder is known.
    toggle->onValueChanged.push_back({target, "PresentationRecorder", "Hit", {}});
    // The toggle brings its graphic in line with isOn during a frame, so the check is hidden only
    // after this.
    engine.frame(1.0 / 60);
    EXPECT_FALSE(check->activeSelf()) << "off, the graphic is hidden";
    // The point lies in both the box and the check. The check is hidden for this first click, so
    // the box takes it; at the second click the check is showing and lies on top.
    click(40, 20, 40, 20);
    EXPECT_TRUE(toggle->isOn);
    EXPECT_TRUE(check->activeSelf());
    EXPECT_EQ(recorder->hits, 1);
    // A press on the graphic is the toggle's too; a release elsewhere is no click.
    click(40, 20, 40, 20);
    EXPECT_FALSE(toggle->isOn);
    click(40, 20, 300, 300);
    EXPECT_FALSE(toggle->isOn);
    toggle->setIsOn(false);
    EXPECT_EQ(recorder->hits, 2) << "setting what it already is says nothing";
    toggle->interactable = false;
    click(40, 20, 40, 20);
    EXPECT_FALSE(toggle->isOn);
}

TEST_F(Ui, TheBackKeyPressesTheButtonOfTheOpenPanelHighestInOrder) {
    Button* pause = uiButton(canvasObject, "Pause", 0, 0, 50, 50, target);
    pause->object().addComponent<BackKey>()->button = pause;
    Object* panel = uiBox(canvasObject, "Panel", 0, 0, 800, 600);
    // A BackKey on an inactive object does not count, so the one added to this panel below stays
    // out of play until the panel opens.
    panel->setActive(false);
    auto* resume = uiButton(panel, "Resume", 100, 100, 100, 50, target);
    // Resume reports through HitWith with the value 2, so the recorder's last value tells the two
    // buttons apart: 0 after pause, 2 after resume.
    resume->onClick[0].op = "HitWith";
    resume->onClick[0].arg = Value::of(2);
    auto* back = panel->addComponent<BackKey>();
    back->button = resume;
    back->order = 1;
    // Running a second frame also shows that one press acts only once, since the hit count has to
    // rise by exactly one.
    auto escape = [&] {
        engine.input().press(Key::Escape);
        engine.frame(1.0 / 60);
        engine.frame(1.0 / 60);
    };
    escape();
    EXPECT_EQ(recorder->hits, 1) << "only the pause button's is live";
    EXPECT_EQ(recorder->last, 0);
    panel->setActive(true);
    escape();
    EXPECT_EQ(recorder->hits, 2);
    EXPECT_EQ(recorder->last, 2) << "the open panel's, higher in order";
    EXPECT_EQ(BackKey::top(engine), back);
    // The panel's BackKey keeps its place at the top even though its button is off. If the key
    // passed on to the pause button instead, the count would go up.
    resume->interactable = false;
    escape();
    EXPECT_EQ(recorder->hits, 2) << "a button that cannot be pressed takes it and does nothing";
    panel->setActive(false);
    // With the panel closed and the pause button inactive no BackKey is live, so top gives null
    // and the key does nothing.
    pause->object().setActive(false);
    EXPECT_EQ(BackKey::top(engine), nullptr);
    escape();
    EXPECT_EQ(recorder->hits, 2);
}

TEST_F(Ui, ASliderFollowsTheDragAndMovesItsFillAndHandle) {
    Object* o = uiBox(canvasObject, "Slider", 100, 0, 200, 20);
    auto* slider = o->addComponent<Slider>();
    Object* fill = uiBox(o, "Fill", 0, 0, 0, 0);
    Object* handle = uiBox(o, "Handle", 0, 0, 10, 0);
    slider->fillRect = fill->getComponent<RectTransform>();
    slider->handleRect = handle->getComponent<RectTransform>();
    // Fill and handle stretch over the slider's full height through their anchors; where they lie
    // along the track is left to the slider.
    fill->getComponent<RectTransform>()->anchorMax.y = 1;
    handle->getComponent<RectTransform>()->anchorMax.y = 1;
    handle->getComponent<RectTransform>()->pivot = {0.5f, 0.5f, 0};
    slider->minValue = 0;
    slider->maxValue = 10;
    Binding changed;
    changed.target = target;
    changed.component = "PresentationRecorder";
    changed.op = "Hit";
    slider->onValueChanged.push_back(changed);

    // The track runs from x = 100 to 300, so 150 is a quarter of the way and gives 2.5 out of 10.
    // A press on the track moves the value at once, before any drag.
    engine.input().pointerMoved(150, 10);
    engine.input().keyEvent(Key::Mouse0, true);
    engine.frame(1.0 / 60);
    EXPECT_NEAR(slider->value, 2.5f, 1e-4);
    engine.input().pointerMoved(400, 10);  // past the end: clamped
    engine.frame(1.0 / 60);
    EXPECT_NEAR(slider->value, 10, 1e-4);
    // One callback for the press that set 2.5 and one for the drag to 10.
    EXPECT_EQ(recorder->hits, 2);
    engine.input().keyEvent(Key::Mouse0, false);
    engine.frame(1.0 / 60);

    // Code sets the value directly; the rectangles catch up by the end of the frame.
    slider->value = 4;
    engine.frame(1.0 / 60);
    // 4 of 10 is 0.4 of the 200 pixel track, so the fill is 80 wide and the handle's middle sits
    // at its end.
    EXPECT_NEAR(rect(fill).width(), 80, 1e-3);
    EXPECT_NEAR(rect(handle).centerX(), 100 + 80, 1e-3);
    // With whole numbers on, setValue rounds to the nearest one, so 6.6 becomes 7.
    slider->wholeNumbers = true;
    slider->setValue(6.6f);
    EXPECT_EQ(slider->value, 7);
    slider->direction = SliderDirection::RightToLeft;
    // apply places the rectangles right away, so no frame is needed. A value of 7 fills 140
    // pixels, measured back from the right end at 300, so the fill starts at 160.
    slider->apply();
    EXPECT_NEAR(rect(fill).x0, 100 + 200 - 140, 1e-3);
}

TEST_F(Ui, AScrollbarHandleCoversItsSizeAlongTheTrack) {
    Object* o = uiBox(canvasObject, "Bar", 0, 0, 400, 20);
    auto* bar = o->addComponent<Scrollbar>();
    Object* handle = uiBox(o, "Handle", 0, 0, 0, 0);
    handle->getComponent<RectTransform>()->anchorMax.y = 1;
    bar->handleRect = handle->getComponent<RectTransform>();
    bar->size = 0.25f;
    bar->value = 1;
    engine.frame(1.0 / 60);
    // The handle takes 0.25 of 400, 100 pixels, which leaves 300 for it to travel. At value 1 it
    // has gone all the way, so its left edge is at 300.
    EXPECT_NEAR(rect(handle).x0, 300, 1e-3);
    EXPECT_NEAR(rect(handle).width(), 100, 1e-3);
    // Grabbing the handle's middle and dragging 150 pixels left moves the value by half the travel.
    engine.input().pointerMoved(350, 10);
    engine.input().keyEvent(Key::Mouse0, true);
    engine.frame(1.0 / 60);
    EXPECT_NEAR(bar->value, 1, 1e-4) << "taking hold does not jump";
    engine.input().pointerMoved(200, 10);
    engine.frame(1.0 / 60);
    EXPECT_NEAR(bar->value, 0.5f, 1e-4);
    bar->numberOfSteps = 5;
    bar->setValue(0.3f);
    // Five steps spread evenly from 0 to 1 lie 0.25 apart, and 0.3 goes to the nearest of them.
    EXPECT_NEAR(bar->value, 0.25f, 1e-4);
}

TEST_F(Ui, TheFixtureSceneButtonPlaysItsClickWhenTapped) {
    // The size is set before the scene loads, and the button's expected right edge, 20 pixels in
    // from 480, depends on it.
    Screen::of(engine).setSize(480, 320);
    ASSERT_TRUE(
        engine.loadSceneNow(sceneFromFile(std::string(cbtest::presentationData()) + "/fixture_scene.json")))
        << engine.sceneLoadError();
    engine.frame(1.0 / 60);
    AudioSystem* audio = AudioSystem::of(engine);
    // The mark is taken after the first frame, so sounds started by loading the scene are not
    // counted as the click's.
    const std::size_t mark = audio->mark();
    const UiRect r = rect(engine.find("/UICanvas/PlayButton"));
    EXPECT_NEAR(r.x1, 480 - 20, 1e-3);
    // The label over the button does not get in the way.
    ASSERT_NE(UiSystem::of(engine)->tap(r.centerX(), r.centerY()), nullptr);
    const std::vector<SoundStart> started = audio->since(mark);
    // An ASSERT, because the checks below read the first entry and need it to exist.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(started[0].is("click"));
    EXPECT_EQ(started[0].source, "/ButtonClickSound");
}

}  // namespace
