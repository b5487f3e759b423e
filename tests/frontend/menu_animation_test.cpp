// The menu's entrance animation and the loading circle.
#include "FrontendFixture.h"
#include "platform/engine/Random.h"

using namespace cb;

namespace cbtest {
namespace {

// The entrance: a title at scale 0, four buttons and the play button off their places, three sounds.
Doom_Tweener* buildEntrance(Engine& e, bool onMainMenu, bool onStart) {
    Object* ui = e.createObject("UICanvas");
    auto* tweener = e.createObject("Entrance")->addComponent<Doom_Tweener>();
    tweener->OnMainMenu = onMainMenu;
    tweener->OnStart = onStart;
    auto button = [&](const std::string& name, Vec3 from) {
        Object* o = e.createObject(name, ui);
        o->addComponent<RectTransform>()->anchoredPosition = from;
        return o;
    };
    tweener->Play = button("Play", {0, -400, 0});
    tweener->RateUs = button("RateUs", {-600, 0, 0});
    tweener->MoreApp = button("MoreApp", {-600, 0, 0});
    tweener->PrivacyPolicy = button("PrivacyPolicy", {-600, 0, 0});
    tweener->SelectPlayer = button("SelectPlayer", {-600, 0, 0});
    tweener->Name = button("Title", {});
    tweener->Name->setLocalScale({0, 0, 0});
    tweener->source = soundSource(e, "Whoosh", "whoosh");
    tweener->source1 = soundSource(e, "Land", "land");
    tweener->source2 = soundSource(e, "Chime", "chime");
    auto* circle = e.createObject("Circle", ui)->addComponent<Image>();
    circle->imageType = ImageType::Filled;
    tweener->ImageCircle = circle;
    return tweener;
}

class MenuAnimation : public FrontendTest {
  protected:
    void loadEntrance(bool onMainMenu, bool onStart) {
        menuScene = [onMainMenu, onStart](Engine& e) { buildEntrance(e, onMainMenu, onStart); };
        markSounds();
        load(0);
        first_ = engine().time().frameCount + 1;
    }
    // Seconds from the scene's first frame to each sound's start.
    std::vector<std::pair<std::string, double>> soundTimes() const {
        std::vector<std::pair<std::string, double>> out;
        for (const SoundStart& s : soundsSince()) out.emplace_back(s.name, (s.frame - first_) / 60.0);
        return out;
    }
    Vec3 at(const std::string& path) { return find(path)->getComponent<RectTransform>()->anchoredPosition; }

  private:
    long long first_ = 0;
};

TEST_F(MenuAnimation, EverySoundPlaysAsItsButtonStartsToMove) {
    loadEntrance(true, false);
    seconds(8);
    const std::pair<std::string, double> expected[] = {{"whoosh", 1}, {"whoosh", 2},   {"whoosh", 2.5},
                                                       {"whoosh", 3}, {"whoosh", 3.5}, {"land", 5},
                                                       {"chime", 5.5}};
    const auto times = soundTimes();
    ASSERT_EQ(times.size(), std::size(expected));
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(times[i].first, expected[i].first) << i;
        EXPECT_NEAR(times[i].second, expected[i].second, 1.5 / 60) << times[i].first << " " << i;
    }
    EXPECT_EQ(engine().routineCount(), 0u);  // the routine ended at 6.5 s
}

TEST_F(MenuAnimation, TheButtonsFlyToTheirPlacesAfterTheirDelays) {
    struct Case {
        const char* path;
        double leaves, arrives;  // seconds from the start
    };
    const Case cases[] = {{"UICanvas/RateUs", 2, 2.5},
                          {"UICanvas/MoreApp", 2.5, 3},
                          {"UICanvas/PrivacyPolicy", 3, 3.5},
                          {"UICanvas/SelectPlayer", 3.5, 4},
                          {"UICanvas/Play", 5, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        loadEntrance(true, false);
        const Vec3 from = at(c.path);
        seconds(c.leaves - 0.05);
        EXPECT_EQ(at(c.path), from);
        seconds(0.1);
        EXPECT_NE(at(c.path), from);
        seconds(c.arrives - c.leaves - 0.1);
        EXPECT_GT((at(c.path) - Vec3{}).length(), 1.0f);  // not there yet
        seconds(0.1);
        EXPECT_EQ(at(c.path), (Vec3{0, 0, 0}));
    }
}

TEST_F(MenuAnimation, TheTitleGrowsAndThePlayButtonBouncesInThenPulses) {
    loadEntrance(true, false);
    seconds(0.95);
    EXPECT_EQ(find("UICanvas/Title")->localScale(), (Vec3{0, 0, 0}));
    seconds(1.1);
    EXPECT_EQ(find("UICanvas/Title")->localScale(), (Vec3{1, 1, 0}));

    Object* play = find("UICanvas/Play");
    seconds(5);  // 7.05 s: landed, the pulse under way
    EXPECT_EQ(at("UICanvas/Play"), (Vec3{0, 0, 0}));
    seconds(0.45);  // half a second into the pulse
    EXPECT_NEAR(play->localScale().x, 1.2f, 0.01f);
    EXPECT_NEAR(play->localScale().z, 0.0f, 0.01f);
    seconds(0.5);
    EXPECT_NEAR(play->localScale().x, 1.0f, 0.01f);
    seconds(0.5);
    EXPECT_NEAR(play->localScale().y, 1.2f, 0.01f);  // and so on, for as long as the menu stays
}

TEST_F(MenuAnimation, WithoutTheEntranceOnlyTheLoadingCircleRuns) {
    loadEntrance(false, true);
    seconds(8);
    EXPECT_TRUE(soundTimes().empty());
    EXPECT_EQ(at("UICanvas/RateUs"), (Vec3{-600, 0, 0}));
    EXPECT_EQ(find("UICanvas/Title")->localScale(), (Vec3{0, 0, 0}));
    EXPECT_EQ(engine().routineCount(), 0u);
    auto* circle = find("UICanvas/Circle")->getComponent<Image>();
    seconds(1.75);  // 9.75 s: half way down in the seventh step
    EXPECT_NEAR(circle->fillAmount, 0.5f, 0.02f);
}

TEST_F(MenuAnimation, TheLoadingCircleEmptiesAndRefillsTurningAndChangingColourAtEveryStep) {
    // The colours the circle draws: one for the held tween, then one at the end of every step.
    Random random(7);
    auto draw = [&random] {
        const float r = random.range(0.0f, 1.0f), g = random.range(0.0f, 1.0f), b = random.range(0.0f, 1.0f);
        return Color{r, g, b, 1};
    };
    const Color held = draw(), first = draw(), second = draw();
    engine().random().seed(7);

    loadEntrance(false, true);
    auto* circle = find("UICanvas/Circle")->getComponent<Image>();
    const Color start = circle->color;
    const bool clockwise = circle->fillClockwise;
    seconds(0.75);
    EXPECT_NEAR(circle->fillAmount, 0.5f, 0.02f);
    EXPECT_EQ(circle->color, start);  // the first colour tween is held
    seconds(0.8);                     // 1.55 s: emptied, turned, on the way back up
    EXPECT_NEAR(circle->fillAmount, 0.05f / 1.5f, 0.02f);
    EXPECT_NE(circle->fillClockwise, clockwise);
    seconds(1.5);  // 3.05 s: full again, turned back, the first new colour reached
    EXPECT_NEAR(circle->fillAmount, 1 - 0.05f / 1.5f, 0.02f);
    EXPECT_EQ(circle->fillClockwise, clockwise);
    EXPECT_NEAR(circle->color.r, first.r, 0.05f);
    EXPECT_NEAR(circle->color.g, first.g, 0.05f);
    EXPECT_NEAR(circle->color.b, first.b, 0.05f);
    seconds(1.5);  // 4.55 s: the next colour
    EXPECT_NEAR(circle->color.r, second.r, 0.05f);
    EXPECT_NEAR(circle->color.g, second.g, 0.05f);
    EXPECT_NEAR(circle->color.b, second.b, 0.05f);
    EXPECT_NE(circle->color, held);  // the held tween never wrote
}

TEST_F(MenuAnimation, RandomColoursAreOpaqueWithChannelsInRange) {
    loadEntrance(false, false);
    auto* t = engine().findObjectOfType<Doom_Tweener>();
    for (int i = 0; i < 200; ++i) {
        const Color c = t->RandomColor();
        EXPECT_EQ(c.a, 1.0f);
        for (float v : {c.r, c.g, c.b}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
        }
    }
}

}  // namespace
}  // namespace cbtest
