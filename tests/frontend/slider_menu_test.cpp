// The thumbnail strip: its layout, the per-frame snapping to the nearest thumbnail, the growing of the
// centred one, and the next and previous buttons.
#include "FrontendFixture.h"
#include "frontend/SliderMenu.h"
#include "platform/ui/Scrollbar.h"

using namespace cb;

namespace cbtest {
namespace {

// Five thumbnails sit at scrollbar values 0, 0.25, 0.5, 0.75 and 1, and the tests move the strip
// by setting bar().value and running frames. The objects are looked up on each call, so no pointer
// is kept between scenes.
class Strip : public FrontendTest {
  protected:
    void SetUp() override {
        FrontendTest::SetUp();
        menuScene = [](Engine& e) {
            Object* o = e.createObject("Strip");
            // Keeps the audio source silent at start, so the sound checks hear only the buttons.
            o->addComponent<AudioSource>()->playOnAwake = false;
            auto* s = o->addComponent<SliderMenu>();
            s->buttonSound = frontClip("click");
            s->HorizontalScrollBar = e.createObject("Scrollbar", o)->addComponent<Scrollbar>();
            Object* content = e.createObject("Content", o);
            s->ScrollContent = content->addComponent<RectTransform>();
            for (int i = 0; i < 5; ++i) {
                Object* t = e.createObject("Thumb" + std::to_string(i), content);
                t->addComponent<RectTransform>();
                s->LevelThumbnails.emplace_back(t);
            }
            s->Element_Width = 200;
            s->Element_Height = 120;
            s->Transition_In = 0.2f;
            s->Transition_Out = 0.2f;
            s->Enable_Show_ScrollBar = true;
        };
        // The frame after the load starts the component, which lays out the strip before a test
        // body runs.
        load(0);
        frame();
    }
    SliderMenu& strip() { return *engine().findObjectOfType<SliderMenu>(); }
    Scrollbar& bar() { return *strip().HorizontalScrollBar.get(); }
    Object* thumb(int i) { return find("Strip/Content/Thumb" + std::to_string(i)); }
};

TEST_F(Strip, StartingItLaysTheThumbnailsOutAndWorksOutItsSteps) {
    EXPECT_FLOAT_EQ(strip().Element_Margin, 36);
    EXPECT_FLOAT_EQ(strip().Element_Scale, 1.3f);
    // Five thumbnails have four gaps, so n is 4 and one step is 1 / 4 = 0.25 of the scrollbar.
    EXPECT_FLOAT_EQ(strip().n, 4);
    EXPECT_FLOAT_EQ(strip().ScrollSteps, 0.25f);
    EXPECT_EQ(thumb(3)->getComponent<RectTransform>()->sizeDelta, (Vec3{200, 120, 0}));
    // Each slot is the width plus a margin on both sides, 200 + 2 * 36 = 272, and the content is
    // seven slots wide, two more than there are thumbnails: 1904.
    EXPECT_EQ(strip().ScrollContent->sizeDelta, (Vec3{7 * (200 + 72), 120, 0}));
}

TEST_F(Strip, AReleasedStripSettlesOnTheNearestThumbnailAndEnlargesIt) {
    bar().value = 0.3f;
    frame();
    // From 0.3 towards 0.25 the first frame covers a tenth of the gap of 0.05, ending at 0.295.
    EXPECT_NEAR(bar().value, 0.3f + (0.25f - 0.3f) * 0.1f, 1e-5f);  // a tenth of the way, per frame
    // Each frame leaves nine tenths of the gap, so after 120 more it is far below the tolerance.
    engine().runFrames(120);
    EXPECT_NEAR(bar().value, 0.25f, 1e-4f);
    EXPECT_NEAR(thumb(1)->localScale().x, 1.3f, 1e-3f);
    EXPECT_NEAR(thumb(1)->localScale().y, 1.3f, 1e-3f);
    EXPECT_EQ(thumb(1)->localScale().z, 0.0f);
    for (int i : {0, 2, 3, 4}) EXPECT_NEAR(thumb(i)->localScale().x, 1, 1e-3f) << i;
    EXPECT_EQ(thumb(1)->siblingIndex(), 4);  // drawn over its neighbours

    // The windows meet half way between thumbnails: 0.37 still belongs to thumbnail 1, 0.38 to 2.
    bar().value = 0.37f;
    // The border is (0.25 + 0.5) / 2 = 0.375. One frame is enough to see the direction: 0.37 must
    // fall and 0.38 must rise.
    frame();
    EXPECT_LT(bar().value, 0.37f);
    bar().value = 0.38f;
    frame();
    EXPECT_GT(bar().value, 0.38f);
}

TEST_F(Strip, AFingerOnTheScreenOrTheDesktopKeepsTheStripWhereItIs) {
    Touch finger;
    finger.x = finger.y = 10;
    finger.phase = Touch::Phase::Stationary;
    // The touch stays down until the list is emptied; while it is down the strip must not snap
    // under the finger.
    engine().input().setTouches({finger});
    bar().value = 0.3f;
    frame();
    EXPECT_FLOAT_EQ(bar().value, 0.3f);
    engine().input().setTouches({});
    strip().DesktopPlatform = true;
    engine().runFrames(10);
    EXPECT_FLOAT_EQ(bar().value, 0.3f);
    // Ten frames leave the growth short of its end, hence the wider tolerance than in the settled
    // case.
    EXPECT_NEAR(thumb(1)->localScale().x, 1.3f, 0.05f);  // the centred one still grows
}

TEST_F(Strip, NextAndPreviousMoveTheTargetOneThumbnailAndTheStripFollows) {
    // Desktop mode switches the snapping off, so any movement of the bar comes from the buttons.
    strip().DesktopPlatform = true;
    markSounds();
    strip().NextButton();
    strip().NextButton();
    EXPECT_EQ(sounds(), (std::vector<std::string>{"click", "click"}));
    // k is the target position: two steps of 0.25 from 0. The bar itself follows over the next
    // frames.
    EXPECT_FLOAT_EQ(strip().k, 0.5f);
    EXPECT_TRUE(strip().ButtonClicked);
    engine().runFrames(150);
    EXPECT_NEAR(bar().value, 0.5f, 1e-3f);
    EXPECT_NEAR(thumb(2)->localScale().x, 1.3f, 1e-3f);
    // Five more steps from 0.5 would reach 1.75 and nine back from 1 would reach -1.25; the target
    // is held within 0 to 1.
    for (int i = 0; i < 5; ++i) strip().NextButton();
    EXPECT_FLOAT_EQ(strip().k, 1);  // no further than the last
    for (int i = 0; i < 9; ++i) strip().PreviousButton();
    EXPECT_FLOAT_EQ(strip().k, 0);

    // A drag takes over from the buttons: the target becomes where the strip is.
    bar().value = 0.6f;
    strip().ContentDrag();
    EXPECT_FALSE(strip().ButtonClicked);
    EXPECT_FLOAT_EQ(strip().k, 0.6f);
}

TEST_F(Strip, TheScrollbarShowsOnlyWhenAskedTo) {
    EXPECT_TRUE(active("Strip/Scrollbar"));
    // The flag is applied per frame, so a change shows after the next one.
    strip().Enable_Show_ScrollBar = false;
    frame();
    EXPECT_FALSE(active("Strip/Scrollbar"));
}

}  // namespace
}  // namespace cbtest
