/*
 * Turns the UI objects into vertices, indices and draw commands. buildUiDrawList visits the
 * objects in the order forEachUiObject gives and sends images to drawImage and labels to drawText;
 * both take their coordinates from the atlas and end in fan. fan extends the last command while
 * page and texture stay the same, so paint order is kept and only neighbours are merged. The atlas
 * may gain pixels during the build, so its dirty rows must be uploaded before the list is drawn.
 */
#include "platform/ui/UiDrawList.h"

#include <cmath>

#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"

namespace cb {

namespace {
std::uint8_t byte(float v) {
    // Rounds to the nearest step after clamping: 0.5 gives 127.5 and so 128, and a colour above 1
    // stays at 255.
    return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f));
}

Color multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

bool sameSource(const UiDrawCommand& c, int page, const std::shared_ptr<Texture>& texture) {
    return c.page == page && c.texture == texture;
}
}  // namespace

void UiDrawList::clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
    quads = 0;
}

void UiDrawList::fan(const std::vector<UiVertex>& points, int page, const std::shared_ptr<Texture>& texture) {
    fan(points.data(), points.size(), page, texture);
}

void UiDrawList::fan(const UiVertex* points, std::size_t count, int page,
                     const std::shared_ptr<Texture>& texture) {
    // Fewer than three points make no triangle; returning here also avoids an empty command.
    if (count < 3) return;
    if (commands.empty() || !sameSource(commands.back(), page, texture)) {
        UiDrawCommand c;
        c.page = page;
        c.texture = texture;
        c.firstIndex = static_cast<std::uint32_t>(indices.size());
        commands.push_back(std::move(c));
    }
    // Indices count from the start of the whole list, so the base is taken before the points are
    // added.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), points, points + count);
    // Each triangle starts at the first point: four points give 0 1 2 and 0 2 3. The outline must
    // therefore be fully visible from its first point.
    for (std::uint32_t i = 1; i + 1 < count; ++i)
        indices.insert(indices.end(), {base, base + i, base + i + 1});
    // Recomputed from firstIndex, which suits both a new command and an extended one.
    commands.back().indexCount = static_cast<std::uint32_t>(indices.size()) - commands.back().firstIndex;
}

void UiDrawList::quad(const UiRect& r, float u0, float v0, float u1, float v1, Color c, int page,
                      const std::shared_ptr<Texture>& texture) {
    const std::uint8_t cr = byte(c.r), cg = byte(c.g), cb = byte(c.b), ca = byte(c.a);
    // v0 is the picture's top row, drawn at the rectangle's top edge.
    const UiVertex corners[4] = {{r.x0, r.y0, u0, v1, cr, cg, cb, ca},
                                 {r.x1, r.y0, u1, v1, cr, cg, cb, ca},
                                 {r.x1, r.y1, u1, v0, cr, cg, cb, ca},
                                 {r.x0, r.y1, u0, v0, cr, cg, cb, ca}};
    fan(corners, 4, page, texture);
    ++quads;
}

// Returns the visible part of an image as an outline in the unit square, with y up. An image that
// is not Filled, or is full, gives the whole square; an amount of 0 gives no points, and drawImage
// then draws nothing.
std::vector<std::pair<float, float>> fillShape(const Image& image) {
    using P = std::pair<float, float>;
    const float amount = clamp01(image.fillAmount);
    if (image.imageType != ImageType::Filled || amount >= 1) return {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (amount <= 0) return {};
    switch (image.fillMethod) {
        case FillMethod::Horizontal:
            // Origin 1 fills from the far side: an amount of 0.3 covers 0.7 to 1.
            if (image.fillOrigin == 1) return {{1 - amount, 0}, {1, 0}, {1, 1}, {1 - amount, 1}};
            return {{0, 0}, {amount, 0}, {amount, 1}, {0, 1}};
        case FillMethod::Vertical:
            if (image.fillOrigin == 1) return {{0, 1 - amount}, {1, 1 - amount}, {1, 1}, {0, 1}};
            return {{0, 0}, {1, 0}, {1, amount}, {0, amount}};
        case FillMethod::Radial360:
            break;
    }
    // Angles are taken in the unit square, so a quarter of the fill is exactly one quadrant whatever
    // the rectangle's shape. Screen y is up: clockwise means decreasing angle.
    static const float kStart[4] = {-90, 0, 90, 180};  // origin bottom, right, top, left
    // The clamp keeps an origin outside 0 to 3 within the table.
    const float start = kStart[std::clamp(image.fillOrigin, 0, 3)];
    const float dir = image.fillClockwise ? -1.0f : 1.0f;
    const float sweep = amount * 360;
    auto boundary = [](float degrees) {
        const float a = degrees * kDeg2Rad;
        const float c = std::cos(a), s = std::sin(a);
        // Dividing by the larger component pushes the point from the circle out to the square's
        // edge: 45 degrees gives the corner 1, 1. The larger one is at least about 0.7, so it is
        // never zero.
        const float m = std::max(std::fabs(c), std::fabs(s));
        return P{0.5f + 0.5f * c / m, 0.5f + 0.5f * s / m};
    };
    // The centre comes first because fan builds each triangle from the first point; that keeps
    // sweeps over half a turn right, though their outline is not convex.
    std::vector<P> pts{{0.5f, 0.5f}, boundary(start)};
    // Corners lie at odd multiples of 45 degrees; walk past each one the sweep covers.
    const float firstCorner =
        dir > 0 ? std::floor((start - 45) / 90) * 90 + 45 + 90 : std::ceil((start - 45) / 90) * 90 + 45 - 90;
    // From the top, clockwise, a quarter: start 90 and sweep 90 give a first corner of 45, which
    // is added, while -45 lies past the end. The points are the centre, top middle, top right and
    // right middle. The strict comparison leaves out a corner exactly at the end, since the end
    // point is added below.
    for (float corner = firstCorner; (corner - start) * dir < sweep; corner += 90 * dir)
        pts.push_back(boundary(corner));
    pts.push_back(boundary(start + dir * sweep));
    return pts;
}

namespace {

void drawImage(UiDrawList& out, UiAtlas& atlas, const Image& img, const UiRect& r, Color c) {
    int page = -1;
    std::shared_ptr<Texture> texture;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    if (const Sprite* s = img.sprite.get()) {
        const UiAtlas::Region region = atlas.sprite(*s);
        if (region.page >= 0) {
            page = region.page;
            u0 = region.u0, v0 = region.v0, u1 = region.u1, v1 = region.v1;
        } else if (s->texture && s->texture->width > 0) {
            page = -1;
            texture = s->texture;
            // A texture of its own is stored bottom row first, as materials use it.
            const float tw = static_cast<float>(s->texture->width),
                        th = static_cast<float>(s->texture->height);
            u0 = s->x / tw, v0 = 1 - s->y / th, u1 = (s->x + s->width) / tw, v1 = 1 - (s->y + s->height) / th;
        }
    }
    // Reached without a sprite or without a usable texture. All four coordinates collapse to one
    // white point, so only the vertex colour shows.
    if (page < 0 && !texture) {  // plain colour
        page = atlas.white(&u0, &v0);
        u1 = u0;
        v1 = v0;
    }
    const std::vector<std::pair<float, float>> shape = fillShape(img);
    if (shape.size() < 3) return;
    const std::uint8_t cr = byte(c.r), cg = byte(c.g), cb = byte(c.b), ca = byte(c.a);
    std::vector<UiVertex> pts;
    pts.reserve(shape.size());
    // Position and texture coordinates are cut by the same fractions, so a partial fill crops the
    // picture instead of squeezing it. v runs from v1 to v0 because fy goes up while v0 is the top
    // row.
    for (auto [fx, fy] : shape) {
        pts.push_back(
            {lerp(r.x0, r.x1, fx), lerp(r.y0, r.y1, fy), lerp(u0, u1, fx), lerp(v1, v0, fy), cr, cg, cb, ca});
    }
    out.fan(pts, page, texture);
    ++out.quads;
}

// `offset` in screen pixels: a shadow's copy of the letters.
void drawText(UiDrawList& out, UiAtlas& atlas, const Text& text, const UiFrame& frame, Color c,
              float offsetX = 0, float offsetY = 0) {
    const Font* font = text.usedFont();
    if (!font || text.text.empty()) return;
    UiRect r = frame.screen();
    r = {r.x0 + offsetX, r.y0 + offsetY, r.x1 + offsetX, r.y1 + offsetY};
    // Glyphs are rasterized at their size on screen: font size 14 at scale 1.5 gives 21. At least
    // 1 pixel is kept for tiny scales, and a mirrored frame counts by its absolute scale.
    const int px =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(text.fontSize) * std::fabs(frame.sy))));
    const TextLayout& layout = text.layout(*font, static_cast<float>(px), text.wrap ? r.width() : 0);
    const int a = static_cast<int>(text.alignment);
    // TextAnchor is listed in rows of three, so the column gives the horizontal share and the row
    // the vertical one: MiddleRight is 5, giving 1 and 0.5. Reordering the enum would break this.
    const float hAlign = static_cast<float>(a % 3) * 0.5f, vAlign = static_cast<float>(a / 3) * 0.5f;
    // Text taller than the rectangle makes the difference negative: upper alignment then spills
    // out below, lower above, and middle on both sides.
    const float top = r.y1 - (r.height() - layout.height) * vAlign;
    for (const TextLine& line : layout.lines) {
        const float x = r.x0 + (r.width() - line.width) * hAlign;
        const float baseline = top - line.baseline;
        for (std::size_t i = line.first; i < line.first + line.count; ++i) {
            const PlacedGlyph& g = layout.glyphs[i];
            const UiAtlas::GlyphEntry& e = atlas.glyph(*font, px, g.codepoint);
            if (e.region.page < 0) continue;
            // Pen and baseline are rounded to whole pixels, so each glyph texel falls on one
            // screen pixel and letters stay sharp.
            const float gx = std::round(x + g.x) + static_cast<float>(e.left);
            const float gy = std::round(baseline) - static_cast<float>(e.top);  // top edge, y up
            out.quad({gx, gy - static_cast<float>(e.height), gx + static_cast<float>(e.width), gy},
                     e.region.u0, e.region.v0, e.region.u1, e.region.v1, c, e.region.page);
        }
    }
}

}  // namespace

void buildUiDrawList(const Engine& engine, UiAtlas& atlas, UiDrawList& out) {
    out.clear();
    forEachUiObject(engine, [&](Object& o, const UiFrame& f) {
        Color tint = Color::white();
        const Shadow* shadow = nullptr;
        // A first pass collects the tint and shadow, because their components may stand after the
        // image or text they affect. If there are several, the last enabled one wins.
        for (Component* comp : o.components()) {
            const unsigned k = uiKind(*comp);
            if ((k & kUiSelectable) && comp->enabled()) tint = static_cast<Selectable*>(comp)->tint();
            if ((k & kUiShadow) && comp->enabled() && !comp->destroying())
                shadow = static_cast<Shadow*>(comp);
        }
        for (Component* comp : o.components()) {
            if (!comp->enabled() || comp->destroying()) continue;
            const unsigned k = uiKind(*comp);
            if (k & kUiImage) {
                auto* img = static_cast<Image*>(comp);
                const UiRect r = f.screen();
                // The tint applies to images only; labels keep their own colour.
                if (!r.empty()) drawImage(out, atlas, *img, r, multiply(img->color, tint));
            } else if (k & kUiText) {
                auto* txt = static_cast<Text*>(comp);
                if (shadow) {
                    const Color sc = shadow->effectColor;
                    // The shadow goes out before the letters so they cover it. Its alpha follows
                    // the text's, so a fading label takes its shadow along, and the distance is
                    // scaled from canvas units to pixels.
                    drawText(out, atlas, *txt, f, {sc.r, sc.g, sc.b, sc.a * txt->color.a},
                             shadow->effectDistance.x * std::fabs(f.sx),
                             shadow->effectDistance.y * std::fabs(f.sy));
                }
                drawText(out, atlas, *txt, f, txt->color);
            }
        }
    });
}

}  // namespace cb
