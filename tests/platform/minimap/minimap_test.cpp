/*
 * Checks where a minimap puts the markers of items around its target, when markers are hidden or
 * removed, and how the arrow shows the target's heading. Each test starts with a player, a square
 * panel of 200 units and a map that covers 40 m around the player. Tests place items relative to
 * the player, run a frame so that the map brings its markers up to date, and then read the result.
 * After a change to an item or to the player, another frame has to run before the markers are read
 * again.
 */
#include "platform/minimap/Minimap.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/backend/Presentation.h"
#include "platform/engine/Binding.h"
#include "platform/engine/Engine.h"
#include "platform/minimap/MinimapItem.h"
#include "platform/minimap/MinimapTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"

namespace cbtest {
namespace {

using cb::Vec3;

class MinimapTest : public ::testing::Test {
  public:
    void SetUp() override {
        cb::Log::setEcho(false);
        cb::registerEngineTypes();
        cb::registerRenderTypes();
        cb::registerUiTypes();
        cb::registerAudioTypes();
        cb::registerAnimTypes();
        cb::registerMinimapTypes();
        engine = std::make_unique<cb::Engine>();
        cb::installNullPresentation(*engine);
        player = engine->createObject("Player");
        // Away from the origin, so a marker placed by world position instead of by the offset from
        // the target would come out wrong.
        player->setPosition({10, 0, 20});
        cb::Object* panelObject = engine->createObject("Panel");
        panel = panelObject->addComponent<cb::RectTransform>();
        panel->sizeDelta = {200, 200, 0};
        map = engine->createObject("MiniMap")->addComponent<cb::Minimap>();
        map->object().setPosition({0, 40, 0});
        map->target = player;
        map->panel = panel;
        map->range = 40;
    }
    cb::MinimapItem* item(const std::string& name, Vec3 offset, float size = 12) {
        cb::Object* o = engine->createObject(name);
        // The offset is applied once. The item does not follow the player, so moving the player
        // later changes the distance between them.
        o->setPosition(player->position() + offset);
        auto* i = o->addComponent<cb::MinimapItem>();
        i->size = size;
        return i;
    }
    // The marker's place, or "hidden".
    std::string shown(const cb::MinimapItem& i) const {
        cb::Object* m = map->markerOf(i);
        // A marker that was never made and one that is switched off both read as "hidden"; the
        // tests do not tell them apart.
        if (!m || !m->activeInHierarchy()) return "hidden";
        const Vec3 p = m->getComponent<cb::RectTransform>()->anchoredPosition;
        char text[64];
        // One decimal is enough to tell the places apart and keeps float noise out of the text
        // comparison.
        std::snprintf(text, sizeof text, "%.1f,%.1f", p.x, p.y);
        return text;
    }

    std::unique_ptr<cb::Engine> engine;
    cb::Object* player = nullptr;
    cb::RectTransform* panel = nullptr;
    cb::Minimap* map = nullptr;
};

TEST_F(MinimapTest, MarkersSitWhereTheirItemsAreSeenFromAbove) {
    // A 200-unit panel and markers 12 wide leave a rim at 92 units for 40 m: 2.3 units a metre.
    struct Case {
        const char* name;
        Vec3 offset;
        bool clamp;
        std::string expected;
    };
    // East (x) goes to the panel's x, north (z) to its y, and height is ignored: {-10, 5, -30}
    // times 2.3 gives -23, -69. Exactly 40 m is still shown, while 45 m would be 103.5 units and
    // is hidden unless clamped. The rim is a circle: a clamped item keeps its direction, so one to
    // the north-east lands at 92 × 0.707, about 65.1 on both axes.
    const Case cases[] = {
        {"north", {0, 0, 20}, false, "0.0,46.0"},
        {"east", {20, 0, 0}, false, "46.0,0.0"},
        {"south-west, higher up", {-10, 5, -30}, false, "-23.0,-69.0"},
        {"on the rim", {0, 0, -40}, false, "0.0,-92.0"},
        {"beyond the rim", {45, 0, 0}, false, "hidden"},
        {"beyond the rim, kept on it", {0, 0, 80}, true, "0.0,92.0"},
        {"far north-east, kept on it", {300, 0, 300}, true, "65.1,65.1"},
    };
    std::vector<cb::MinimapItem*> items;
    for (const Case& c : cases) {
        items.push_back(item(c.name, c.offset));
        items.back()->clampToEdge = c.clamp;
    }
    engine->runFrames(1);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(shown(*items[i]), cases[i].expected) << cases[i].name;
    // The markers are images in the panel with the items' colours.
    cb::Object* m = map->markerOf(*items[0]);
    EXPECT_EQ(m->parent(), &panel->object());
    EXPECT_EQ(m->getComponent<cb::Image>()->color, items[0]->color);

    // The map moves with its target: the markers move the other way.
    player->translate({0, 0, 10});
    engine->runFrames(1);
    EXPECT_EQ(shown(*items[0]), "0.0,23.0");
    EXPECT_EQ(map->object().position(), (Vec3{10, 40, 30}));  // over the target, at its own height
}

TEST_F(MinimapTest, HiddenDisabledAndDestroyedItemsLeaveTheMap) {
    cb::MinimapItem* soldier = item("Soldier", {5, 0, 5});
    cb::MinimapItem* other = item("Other", {-5, 0, 5});
    engine->runFrames(1);
    ASSERT_NE(shown(*soldier), "hidden");

    soldier->HideItem();  // the soldier died
    engine->runFrames(1);
    EXPECT_EQ(shown(*soldier), "hidden");
    // The place is optional: with a null pointer the call only answers whether the item has a
    // marker position.
    EXPECT_FALSE(map->markerPosition(*soldier, nullptr));
    soldier->ShowItem();
    engine->runFrames(1);
    EXPECT_NE(shown(*soldier), "hidden");

    other->setEnabled(false);
    engine->runFrames(1);
    EXPECT_EQ(shown(*other), "hidden");
    other->setEnabled(true);
    engine->runFrames(1);
    EXPECT_NE(shown(*other), "hidden");

    cb::Object* marker = map->markerOf(*soldier);
    // The reference turns false when the marker is destroyed; the raw pointer could not be tested
    // after that.
    cb::Ref<cb::Object> markerRef(marker);
    engine->destroy(&soldier->object());
    // The item's pointer is dead after this, so the check goes through the marker's reference
    // alone.
    engine->runFrames(2);
    EXPECT_FALSE(markerRef);  // its marker went with it

    // The target's own item is the arrow in the middle, not a marker.
    auto* own = player->addComponent<cb::MinimapItem>();
    engine->runFrames(1);
    EXPECT_EQ(shown(*own), "hidden");
}

TEST_F(MinimapTest, TheArrowShowsTheTargetsHeading) {
    // A sheet of 16 pictures, 32 pixels square, four to a row.
    auto texture = cb::Texture::fromPixels(4 * 32, 4 * 32, std::vector<std::uint8_t>(16 * 32 * 32 * 4, 255));
    map->heading.ptr = cb::Sprite::of(texture);
    struct Case {
        float yaw;
        float heading;
        int frame;
    };
    // Each picture covers 22.5 degrees and the nearest one is taken: 200 / 22.5 is 8.9, so picture
    // 9. 355 / 22.5 is 15.8, which rounds to 16 and wraps round to 0. A yaw of -30 is reported as
    // 330, so headings stay within one positive turn.
    for (const Case& c :
         {Case{0, 0, 0}, Case{90, 90, 4}, Case{200, 200, 9}, Case{-30, 330, 15}, Case{355, 355, 0}}) {
        player->setRotation(cb::Quat::euler(0, c.yaw, 0));
        engine->runFrames(1);
        EXPECT_NEAR(map->headingDegrees(), c.heading, 1e-3f) << c.yaw;
        EXPECT_EQ(map->headingFrame(), c.frame) << c.yaw;
        const cb::Sprite* shownSprite = map->arrow()->getComponent<cb::Image>()->sprite.get();
        ASSERT_NE(shownSprite, nullptr);
        // Pictures are numbered along the rows: number 9 is in column 1 of row 2, at x 32 and y
        // 64.
        EXPECT_FLOAT_EQ(shownSprite->x, 32.0f * static_cast<float>(c.frame % 4));
        EXPECT_FLOAT_EQ(shownSprite->y, 32.0f * static_cast<float>(c.frame / 4));
        EXPECT_FLOAT_EQ(shownSprite->width, 32);
        EXPECT_FLOAT_EQ(shownSprite->height, 32);
    }
    EXPECT_EQ(map->arrow()->parent(), &panel->object());
    EXPECT_TRUE(map->arrow()->activeSelf());
}

TEST_F(MinimapTest, WithoutAPanelTheMarkersAreWorkedOutButNothingIsMade) {
    map->panel = nullptr;
    cb::MinimapItem* i = item("Soldier", {0, 0, 20});
    // Counted after the item is made, so any increase would come from the map creating markers or
    // an arrow.
    const std::size_t before = engine->objects().size();
    engine->runFrames(3);
    Vec3 at;
    ASSERT_TRUE(map->markerPosition(*i, &at));
    // 20 m at 2.3 units a metre, the same place as with the 200-unit panel.
    EXPECT_NEAR(at.y, 46.0f, 1e-3f);
    EXPECT_EQ(engine->objects().size(), before);
}

}  // namespace
}  // namespace cbtest
