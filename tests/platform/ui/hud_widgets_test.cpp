// The HUD's own widgets: a text's drop shadow in the draw list, and the flash of a hit when a health
// bar goes down.
#include "PresentationFixture.h"
#include "platform/ui/HitFlash.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDrawList.h"

using namespace cb;
using cbtest::uiBox;

namespace {

TEST(UiShadow, TheLettersAreDrawnFirstOffsetInTheShadowsColour) {
    Engine engine;
    cbtest::presentationSetUp(engine);
    installNullPresentation(engine, {1280, 720});
    Object* canvas = engine.createObject("Canvas");
    canvas->addComponent<Canvas>()->scaleFactor = 2;
    Object* label = uiBox(canvas, "Label", 10, 10, 300, 40);
    auto* text = label->addComponent<Text>();
    text->text = "AMMO";
    text->color = {1, 1, 1, 0.5f};
    UiAtlas atlas;
    UiDrawList plain, shadowed;
    buildUiDrawList(engine, atlas, plain);
    auto* shadow = label->addComponent<Shadow>();
    shadow->effectColor = {0, 0, 0, 0.8f};
    shadow->effectDistance = {2, -1, 0};
    buildUiDrawList(engine, atlas, shadowed);
    ASSERT_EQ(plain.quads, 4);
    ASSERT_EQ(shadowed.quads, 8);
    ASSERT_EQ(shadowed.vertices.size(), plain.vertices.size() * 2);
    const std::size_t n = plain.vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        const UiVertex &under = shadowed.vertices[i], &over = shadowed.vertices[n + i],
                       &alone = plain.vertices[i];
        // Two canvas units right and one down, at two pixels a unit; the letters themselves unmoved.
        EXPECT_FLOAT_EQ(under.x, alone.x + 4);
        EXPECT_FLOAT_EQ(under.y, alone.y - 2);
        EXPECT_FLOAT_EQ(over.x, alone.x);
        EXPECT_EQ(under.r, 0);
        EXPECT_EQ(under.a, 102) << "the shadow's alpha times the text's";
        EXPECT_EQ(over.r, 255);
    }
    shadow->setEnabled(false);
    buildUiDrawList(engine, atlas, shadowed);
    EXPECT_EQ(shadowed.quads, 4);
}

TEST(UiHitFlash, ABarGoingDownFlashesTheImageWhichThenFadesAway) {
    Engine engine;
    cbtest::presentationSetUp(engine);
    installNullPresentation(engine, {1280, 720});
    Object* canvas = engine.createObject("Canvas");
    canvas->addComponent<Canvas>();
    auto* health = uiBox(canvas, "Health", 0, 0, 100, 10)->addComponent<Image>();
    auto* pool = uiBox(canvas, "Pool", 0, 20, 100, 10)->addComponent<Image>();
    health->fillAmount = 0.8f;  // not full at the start: no hit
    Object* o = uiBox(canvas, "Flash", 0, 0, 1280, 720);
    auto* img = o->addComponent<Image>();
    img->color = {1, 0, 0, 0.9f};
    auto* flash = o->addComponent<HitFlash>();
    flash->bars = {health, pool};
    flash->strength = 0.5f;
    flash->fadeTime = 0.5f;
    engine.runFrames(3);
    EXPECT_FALSE(img->enabled()) << "nothing to draw between hits";
    EXPECT_EQ(flash->level(), 0);

    // Either bar going down is a hit: the image at its strength, then less and less.
    struct Hit {
        Image* bar;
        float to;
    } hits[] = {{health, 0.6f}, {pool, 0.3f}};
    for (const Hit& h : hits) {
        h.bar->fillAmount = h.to;
        engine.runFrames(1);
        EXPECT_TRUE(img->enabled());
        EXPECT_FLOAT_EQ(flash->level(), 1);
        EXPECT_NEAR(img->color.a, 0.45f, 1e-5) << "0.9 of the image at half strength";
        float before = img->color.a;
        for (int i = 0; i < 10; ++i) {
            engine.runFrames(1);
            EXPECT_LT(img->color.a, before);
            before = img->color.a;
        }
        engine.runFrames(30);
        EXPECT_FALSE(img->enabled()) << "gone within its fade time";
        // Switched off and on again between hits, it still flashes at the image's own alpha.
        o->setActive(false);
        o->setActive(true);
    }
    // A bar filling up again (regaining, a respawn) is no hit; nor is it while time stands still, when the
    // flash still fades.
    health->fillAmount = 1;
    engine.runFrames(1);
    EXPECT_FALSE(img->enabled());
    engine.clock().setTimeScale(0);
    pool->fillAmount = 0.1f;
    engine.runFrames(1);
    EXPECT_TRUE(img->enabled());
    engine.runFrames(40);
    EXPECT_FALSE(img->enabled()) << "real time fades it";
}

}  // namespace
