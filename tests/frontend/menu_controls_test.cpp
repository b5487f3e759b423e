// The simpler menu controller and its back key, the screen fader and the template placer.
#include "FrontendFixture.h"
#include "frontend/ScreenFader.h"
#include "frontend/start.h"
#include "platform/render/SpriteRenderer.h"

using namespace cb;

namespace cbtest {
namespace {

MainMenu* buildSimpleMenu(Engine& e) {
    Object* o = e.createObject("Menu");
    // Switched off so that the source makes no sound when the scene loads and the clicks are the
    // only sounds the tests count.
    o->addComponent<AudioSource>()->playOnAwake = false;
    auto* m = o->addComponent<MainMenu>();
    m->buttonSound = frontClip("click");
    m->dialogexit = inactiveObject(e, "ExitQuestion");
    m->play = e.createObject("Play");
    m->feedback = e.createObject("Feedback");
    m->exitbt = e.createObject("ExitButton");
    m->playerobj1 = e.createObject("Prisoner");
    // Set to true so that the test of the back key can see it cleared when the menu starts.
    m->Exitadd = true;
    return m;
}

class SimpleMenu : public FrontendTest {
  protected:
    void SetUp() override {
        FrontendTest::SetUp();
        menuScene = [](Engine& e) { buildSimpleMenu(e); };
        load(0);
        // The frame lets MainMenu start, so each test begins with a running menu.
        frame();
    }
    MainMenu& mainMenu() { return *engine().findObjectOfType<MainMenu>(); }
    // Press and release get a frame each. Without the release the key would stay down, and the
    // next call would not count as a new press.
    void pressBack() {
        engine().input().keyEvent(Key::Escape, true);
        frame();
        engine().input().keyEvent(Key::Escape, false);
        frame();
    }
    // The question counts as up only if the three buttons are hidden too. Prisoner is left out,
    // because Exit hides it and the back key does not.
    bool questionUp() {
        return active("ExitQuestion") && !active("Play") && !active("Feedback") && !active("ExitButton");
    }
};

TEST_F(SimpleMenu, TheFirstBackPressOnlyClicksAndEveryLaterOneAsksAboutLeaving) {
    EXPECT_FALSE(mainMenu().Exitadd);  // cleared when it started
    markSounds();
    pressBack();
    EXPECT_EQ(sounds(), std::vector<std::string>{"click"});
    EXPECT_FALSE(active("ExitQuestion"));
    EXPECT_TRUE(MainMenu::ads);

    markSounds();
    pressBack();
    EXPECT_EQ(sounds(), std::vector<std::string>{"click"});
    EXPECT_TRUE(questionUp());
    EXPECT_TRUE(active("Prisoner"));  // the back key leaves the character standing

    // Answering no does not bring back the free first press: the next back press asks again
    // straight away.
    mainMenu().ButtonNo();
    markSounds();
    pressBack();
    EXPECT_EQ(sounds(), std::vector<std::string>{"click"});
    EXPECT_TRUE(questionUp());
}

TEST_F(SimpleMenu, ExitAsksNoPutsTheMenuBackAndYesLeaves) {
    mainMenu().Exit();
    EXPECT_TRUE(questionUp());
    EXPECT_FALSE(active("Prisoner"));
    mainMenu().ButtonNo();
    EXPECT_FALSE(active("ExitQuestion"));
    for (const char* o : {"Play", "Feedback", "ExitButton", "Prisoner"}) EXPECT_TRUE(active(o)) << o;
    mainMenu().ButtonYes();
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(SimpleMenu, PlayAndContinueGoOnToTheNextSceneInBuildOrder) {
    for (void (MainMenu::*op)() : {&MainMenu::Play, &MainMenu::Continue}) {
        load(0);
        // mainmenufirst is static and outlives a load, so it is set again for each call; otherwise
        // Continue would find it already cleared by Play.
        MainMenu::mainmenufirst = true;
        markSounds();
        (mainMenu().*op)();
        EXPECT_FALSE(MainMenu::mainmenufirst);
        EXPECT_EQ(sounds(), std::vector<std::string>{"click"});
        frame();
        EXPECT_EQ(scene(), "Gameplay");
    }
}

using Fader = FrontendTest;

TEST_F(Fader, FadesInUnscaledTimeWhileTheGameIsFrozen) {
    menuScene = [](Engine& e) {
        Object* o = e.createObject("Curtain");
        o->addComponent<Image>();
        o->addComponent<ScreenFader>();
    };
    load(0);
    frame();
    auto* fader = engine().findObjectOfType<ScreenFader>();
    auto* image = find("Curtain")->getComponent<Image>();
    // The builder never sets FadeImg, so the fader has to find the Image on its own object.
    EXPECT_EQ(fader->FadeImg.get(), image);
    EXPECT_TRUE(fader->UnDoFade);
    EXPECT_FALSE(fader->DoFade);

    engine().time().timeScale = 0;
    image->color = Color::white();
    // At speed 2 a frame of 1/60 s covers 2/60 of the remaining way, so white drops to about
    // 0.967. Alpha falls along with the colour: the target is clear, not opaque black.
    fader->FadeToBlack(2);
    frame();
    EXPECT_NEAR(image->color.a, 1 - 2.0f / 60, 1e-5f);
    EXPECT_NEAR(image->color.r, 1 - 2.0f / 60, 1e-5f);
    // Each frame keeps 29/30 of what is left, so after 600 frames the value is tiny but still
    // above 0.
    engine().runFrames(600);
    EXPECT_LT(image->color.a, 0.01f);
    EXPECT_GT(image->color.a, 0.0f);  // approached, never snapped
    EXPECT_TRUE(fader->DoFade);

    // Despite its name this leads back to opaque white. At speed 1 each frame closes 1/60 of the
    // gap, which leaves far less than 0.01 after 600 frames.
    fader->FadeToClear(1);
    engine().runFrames(600);
    EXPECT_GT(image->color.a, 0.99f);
    EXPECT_FALSE(fader->DoFade);
}

TEST_F(Fader, ASpriteIsFadedWhenThereIsNoImageAndALongFrameLandsOnTheTarget) {
    menuScene = [](Engine& e) {
        Object* o = e.createObject("Logo");
        o->addComponent<SpriteRenderer>()->color = Color::clear();
        // No fade is called in this test: the fader starts with UnDoFade set and heads for white
        // by itself. The step is speed times frame time and is held to 1, so 9 x 1/3 = 3 counts as
        // the whole way and the colour can be compared exactly.
        o->addComponent<ScreenFader>()->fadeSpeed = 9;
    };
    load(0);
    frame();
    auto* fader = engine().findObjectOfType<ScreenFader>();
    EXPECT_FALSE(fader->FadeImg);
    ASSERT_TRUE(fader->sr);
    engine().frame(1.0 / 3);  // 9 x 1/3 would overshoot three times over
    EXPECT_EQ(fader->sr->color, Color::white());
}

using Placer = FrontendTest;

TEST_F(Placer, PlacesACopyOfItsTemplateWhereItStands) {
    menuScene = [](Engine& e) {
        Object* spot = e.createObject("Spot");
        spot->setPosition({2, 0, -3});
        spot->setEulerAngles({0, 90, 0});
        TemplateRef ref;
        ref.name = "Searchlight";
        ref.tpl = std::make_shared<CodeTemplate>(
            [](Engine& engine, Object* parent) { return engine.createObject("Searchlight", parent); });
        spot->addComponent<start>()->prefebnew = ref;
    };
    load(0);
    frame();
    Object* copy = engine().find("Searchlight(Clone)");
    ASSERT_NE(copy, nullptr);
    // The copy stands at the root and not under Spot, so its place and turn must have been copied
    // from Spot, not inherited.
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_NEAR(copy->position().x, 2, 1e-5f);
    EXPECT_NEAR(copy->position().z, -3, 1e-5f);
    EXPECT_NEAR(copy->eulerAngles().y, 90, 1e-3f);
}

}  // namespace
}  // namespace cbtest
