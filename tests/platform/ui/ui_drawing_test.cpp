// What the UI turns into for drawing: fill shapes, text layout, the atlas and the draw list.
#include <cmath>

#include "PresentationFixture.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiDrawList.h"

using namespace cb;
using cbtest::uiBox;

namespace {

// Checks the step from UI objects to what is drawn: the polygon left of a filled image, the lines
// a text breaks into, the shared atlas pages and the draw list made from them. Fill shapes are
// compared by the area and centroid that measure works out, so it does not matter at which corner
// a polygon starts or which way round it runs. The draw list test keeps one atlas over several
// builds and changes widgets in between, to see when drawing splits into more commands and when it
// joins up again.
struct Shape {
    double area = 0, cx = 0, cy = 0;
};

Shape measure(const std::vector<std::pair<float, float>>& pts) {
    Shape s;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const auto [x0, y0] = pts[i];
        // The modulo closes the polygon by joining the last corner to the first. With no points
        // the loop body never runs, so there is no division by zero.
        const auto [x1, y1] = pts[(i + 1) % pts.size()];
        // The cross product is twice the signed area of the triangle this edge forms with the
        // origin. Summed over a closed polygon, the parts outside it cancel.
        const double c = static_cast<double>(x0) * y1 - static_cast<double>(x1) * y0;
        s.area += c;
        s.cx += (x0 + x1) * c;
        s.cy += (y0 + y1) * c;
    }
    // The sum is still twice the signed area, so the centroid's divisor of six areas becomes three
    // sums, and the sign cancels for either direction. For the unit square the sum is 2 and cx is
    // 3, which gives 3 / 6 = 0.5. An empty or flat shape skips the division.
    if (std::fabs(s.area) > 1e-12) {
        s.cx /= 3 * s.area;
        s.cy /= 3 * s.area;
    }
    // The sign is dropped only now, because the division above needs it.
    s.area = std::fabs(s.area) / 2;
    return s;
}

TEST(UiFill, ShapesCoverTheFilledPartFromTheirOrigin) {
    struct Case {
        const char* what;
        ImageType type;
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        double area, cx, cy;  // centroid in the unit square; -1: any
    };
    const double third = 1.0 / 3;
    // y points up, and the radial origins 0 to 3 are bottom, right, top and left; clockwise from
    // the bottom goes left first. The eighth is the triangle (0.5, 0.5), (0.5, 0), (0, 0), with
    // area 0.125 and centroid (1/3, 1/6).
    const Case cases[] = {
        {"simple ignores the amount", ImageType::Simple, FillMethod::Radial360, 0, true, 0.1f, 1, 0.5, 0.5},
        {"filled to the full", ImageType::Filled, FillMethod::Radial360, 0, true, 1, 1, 0.5, 0.5},
        {"filled to nothing", ImageType::Filled, FillMethod::Radial360, 0, true, 0, 0, -1, -1},
        {"horizontal from the left", ImageType::Filled, FillMethod::Horizontal, 0, true, 0.3f, 0.3, 0.15,
         0.5},
        {"horizontal from the right", ImageType::Filled, FillMethod::Horizontal, 1, true, 0.3f, 0.3, 0.85,
         0.5},
        {"vertical from the bottom", ImageType::Filled, FillMethod::Vertical, 0, true, 0.4f, 0.4, 0.5, 0.2},
        {"vertical from the top", ImageType::Filled, FillMethod::Vertical, 1, true, 0.4f, 0.4, 0.5, 0.8},
        {"radial quarter, bottom, clockwise", ImageType::Filled, FillMethod::Radial360, 0, true, 0.25f, 0.25,
         0.25, 0.25},
        {"radial quarter, bottom, counter-clockwise", ImageType::Filled, FillMethod::Radial360, 0, false,
         0.25f, 0.25, 0.75, 0.25},
        {"radial quarter, right, clockwise", ImageType::Filled, FillMethod::Radial360, 1, true, 0.25f, 0.25,
         0.75, 0.25},
        {"radial quarter, top, clockwise", ImageType::Filled, FillMethod::Radial360, 2, true, 0.25f, 0.25,
         0.75, 0.75},
        {"radial quarter, left, clockwise", ImageType::Filled, FillMethod::Radial360, 3, true, 0.25f, 0.25,
         0.25, 0.75},
        {"radial half, bottom, clockwise", ImageType::Filled, FillMethod::Radial360, 0, true, 0.5f, 0.5, 0.25,
         0.5},
        {"radial eighth: a triangle to the corner", ImageType::Filled, FillMethod::Radial360, 0, true, 0.125f,
         0.125, third, 0.5 * third},
        {"radial three quarters", ImageType::Filled, FillMethod::Radial360, 0, true, 0.75f, 0.75, -1, -1},
        {"radial amount above one is full", ImageType::Filled, FillMethod::Radial360, 0, true, 1.5f, 1, 0.5,
         0.5},
    };
    for (const Case& c : cases) {
        Image img;
        img.imageType = c.type;
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.fillClockwise = c.clockwise;
        img.fillAmount = c.amount;
        const auto pts = fillShape(img);
        const Shape s = measure(pts);
        EXPECT_NEAR(s.area, c.area, 1e-4) << c.what;
        // A negative cx leaves the case to its area alone; an empty shape, for one, has no
        // centroid.
        if (c.cx >= 0) {
            EXPECT_NEAR(s.cx, c.cx, 1e-3) << c.what;
            EXPECT_NEAR(s.cy, c.cy, 1e-3) << c.what;
        }
    }
}

TEST(UiText, LinesWrapAtWordsWithinTheWidth) {
    Engine engine;
    cbtest::presentationSetUp(engine);
    std::shared_ptr<Font> font = Font::defaultFont(engine);
    ASSERT_TRUE(font);
    const float size = 20;
    const std::string text = "free the prisoners before the guards change";
    // A width of 0 turns wrapping off, so this gives the text's natural width, from which the
    // limit below is taken.
    const TextLayout one = layoutText(*font, text, size, 0);
    ASSERT_EQ(one.lines.size(), 1u);
    const float full = one.lines[0].width;
    const TextLayout wrapped = layoutText(*font, text, size, full / 2.5f);
    // Two lines hold at most two of the 2.5 widths plus the space dropped between them, so three
    // are the least possible.
    EXPECT_GE(wrapped.lines.size(), 3u);
    std::size_t glyphs = 0;
    for (const TextLine& l : wrapped.lines) {
        EXPECT_LE(l.width, full / 2.5f + 0.01f);
        glyphs += l.count;
    }
    EXPECT_EQ(glyphs, one.glyphs.size()) << "spaces at breaks are dropped, nothing else";
    // Baselines grow downwards in a layout, so the second line has the larger one.
    EXPECT_GT(wrapped.lines[1].baseline, wrapped.lines[0].baseline);
    const TextLayout breaks = layoutText(*font, "one\ntwo\n\nfour", size, 0);
    EXPECT_EQ(breaks.lines.size(), 4u);
    // The two line breaks in a row leave a line of their own without glyphs.
    EXPECT_EQ(breaks.lines[2].count, 0u);
    // A word wider than the line stays whole on its own line.
    const TextLayout longWord = layoutText(*font, "a unbreakableword b", size, 10);
    EXPECT_EQ(longWord.lines.size(), 3u);
    // UTF-8: "é" is one glyph; a broken sequence becomes one replacement character.
    EXPECT_EQ(layoutText(*font, "caf\xC3\xA9", size, 0).glyphs.size(), 4u);
    // The string ends after a lead byte that needs one more byte to follow.
    EXPECT_EQ(layoutText(*font, "ab\xC3", size, 0).glyphs.back().codepoint, 0xFFFDu);
}

TEST(UiDrawing, TwoHundredWidgetsGoOutInOneDrawCommand) {
    Engine engine;
    cbtest::presentationSetUp(engine);
    installNullPresentation(engine, {1280, 720});
    Object* canvas = engine.createObject("Canvas");
    canvas->addComponent<Canvas>();
    auto sprite = engine.assets().load<Sprite>("sprites/button.png");
    ASSERT_TRUE(sprite);
    // Texts, sprites and plain coloured boxes take turns in drawing order, so a single command is
    // possible only if glyphs, pictures and plain colour all come from the same page.
    for (int i = 0; i < 200; ++i) {
        Object* o = uiBox(canvas, "W" + std::to_string(i), static_cast<float>(i % 20) * 60,
                          static_cast<float>(i / 20) * 60, 56, 40);
        if (i % 3 == 0)
            o->addComponent<Text>()->text = "Item " + std::to_string(i);
        else if (i % 3 == 1)
            o->addComponent<Image>()->sprite.ptr = sprite;
        else
            o->addComponent<Image>()->color = {0.2f, 0.3f, 0.9f, 1};
    }
    UiAtlas atlas;
    UiDrawList list;
    buildUiDrawList(engine, atlas, list);
    EXPECT_EQ(list.commands.size(), 1u);
    EXPECT_GT(list.quads, 200);
    EXPECT_EQ(atlas.pages().size(), 1u);

    // A picture too large for the atlas keeps its own texture: the list is cut around it.
    auto big = std::make_shared<Sprite>();
    big->texture = Texture::fromPixels(300, 300, std::vector<std::uint8_t>(300 * 300 * 4, 255));
    big->width = big->height = 300;
    // 100 % 3 is 1, so this widget shows a picture, and others are drawn before and after it. That
    // makes three commands: those before, the big picture, those after. Its six indices are the
    // two triangles of one quad.
    Object* middle = engine.find("W100");
    middle->getComponent<Image>()->sprite.ptr = big;
    buildUiDrawList(engine, atlas, list);
    ASSERT_EQ(list.commands.size(), 3u);
    EXPECT_EQ(list.commands[1].texture, big->texture);
    EXPECT_EQ(list.commands[1].indexCount, 6u);

    // Inactive objects, disabled pictures and empty texts add nothing.
    middle->setActive(false);
    engine.find("W0")->getComponent<Text>()->text.clear();
    engine.find("W2")->getComponent<Image>()->setEnabled(false);
    const int before = list.quads;
    buildUiDrawList(engine, atlas, list);
    EXPECT_EQ(list.commands.size(), 1u);
    // The big picture and the coloured box lose a quad each and the text at least one, so more
    // than two must go. With the big picture away, the rest fits one command again.
    EXPECT_LT(list.quads, before - 2);
}

TEST(UiAtlas, GlyphsAndSpritesArePackedOnceAndRepackedWhenChanged) {
    Engine engine;
    cbtest::presentationSetUp(engine);
    UiAtlas atlas;
    std::shared_ptr<Font> font = Font::defaultFont(engine);
    const UiAtlas::GlyphEntry& a = atlas.glyph(*font, 24, 'A');
    const std::uint32_t version = atlas.pages()[0].version;
    const UiAtlas::GlyphEntry& again = atlas.glyph(*font, 24, 'A');
    // The same address and an unchanged page version show that the second request found the stored
    // glyph and drew nothing.
    EXPECT_EQ(&a, &again);
    EXPECT_EQ(atlas.pages()[0].version, version);
    EXPECT_GT(a.width, 5);
    EXPECT_LT(a.top, 0) << "a capital rises above the baseline";
    EXPECT_EQ(atlas.glyph(*font, 24, ' ').width, 0) << "a space has no picture";

    auto sprite = Sprite::of(
        Texture::fromPixels(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}));
    const UiAtlas::Region r1 = atlas.sprite(*sprite);
    ASSERT_GE(r1.page, 0);
    // A reference to the page's own pixels, so the lambda below also sees what the later sprite
    // call writes.
    const auto& px = atlas.pages()[static_cast<std::size_t>(r1.page)].rgba;
    auto texel = [&](float u, float v) {
        // Coordinates from 0 to 1 are scaled to whole texels; each texel has four bytes, and rows
        // follow one another without gaps.
        const int x = static_cast<int>(u * UiAtlas::kPageSize), y = static_cast<int>(v * UiAtlas::kPageSize);
        return &px[(static_cast<std::size_t>(y) * UiAtlas::kPageSize + static_cast<std::size_t>(x)) * 4];
    };
    EXPECT_EQ(texel(r1.u0, r1.v0)[0], 255) << "top-left texel is the red one";
    EXPECT_EQ(texel(r1.u0, r1.v0)[1], 0);
    // Sixteen bytes are again 2 x 2 texels, so the new picture fits the place of the old one.
    sprite->texture->setPixels(2, 2, std::vector<std::uint8_t>(16, 9));
    const UiAtlas::Region r2 = atlas.sprite(*sprite);
    EXPECT_EQ(r2.u0, r1.u0) << "same size: rewritten in place";
    EXPECT_EQ(texel(r2.u0, r2.v0)[0], 9);
}

}  // namespace
