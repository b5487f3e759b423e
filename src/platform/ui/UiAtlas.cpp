/*
 * Caches glyphs and sprite textures as pixel blocks on shared pages and hands out their texture
 * coordinates. glyph and sprite look in their maps first; on a miss they reserve room with pack,
 * write the pixels and call touched, which widens the page's dirty rows and raises its version.
 * Entries are never evicted, so pages only grow in number. clean resets the dirty rows once a page
 * has been taken over.
 */
#include "platform/ui/UiAtlas.h"

#include <algorithm>

namespace cb {

namespace {
constexpr int kWhite = 4;
constexpr float kTexel = 1.0f / UiAtlas::kPageSize;
}  // namespace

int UiAtlas::white(float* u, float* v) {
    // The block's corner is at 0, 0, so its centre is 2 pixels in, where filtering meets only
    // white. Page 0 serves every caller.
    if (pages_.empty()) newPage();
    *u = kWhite / 2 * kTexel;
    *v = kWhite / 2 * kTexel;
    return 0;
}

UiAtlas::Page& UiAtlas::newPage() {
    Page p;
    p.rgba.assign(static_cast<std::size_t>(kPageSize) * kPageSize * 4, 0);
    for (int y = 0; y < kWhite; ++y) {
        for (int x = 0; x < kWhite; ++x) {
            std::fill_n(&p.rgba[(static_cast<std::size_t>(y) * kPageSize + static_cast<std::size_t>(x)) * 4],
                        4, 255);
        }
    }
    // Packing starts one column right of the white block, on the same shelf.
    p.shelfX = kWhite + 1;
    p.shelfY = 0;
    p.shelfHeight = kWhite;
    // A new page is dirty from top to bottom, so its first upload covers all of it.
    p.dirtyTop = 0;
    p.dirtyBottom = kPageSize;
    p.version = 1;
    pages_.push_back(std::move(p));
    return pages_.back();
}

// y1 is one past the last changed row. After clean the range is 1024 to 0, so the first min and
// max here set it afresh.
void UiAtlas::touched(Page& p, int y0, int y1) {
    p.dirtyTop = std::min(p.dirtyTop, y0);
    p.dirtyBottom = std::max(p.dirtyBottom, y1);
    ++p.version;
}

bool UiAtlas::pack(int w, int h, int* page, int* x, int* y) {
    // One pixel of border on each side: a 10 x 10 block takes 12 x 12, and the returned corner
    // lies one pixel inside it.
    const int bw = w + 2, bh = h + 2;
    if (bw > kPageSize || bh > kPageSize) return false;
    if (pages_.empty()) newPage();
    // Only the last page is tried; room left on earlier pages or shelves is not used again.
    Page* p = &pages_.back();
    if (p->shelfX + bw > kPageSize) {  // next shelf
        p->shelfY += p->shelfHeight + 1;
        p->shelfX = 0;
        p->shelfHeight = 0;
    }
    if (p->shelfY + bh > kPageSize) p = &newPage();
    // Reached after a page change: the white block leaves 1019 columns on the first shelf, so a
    // wider box goes below it.
    if (p->shelfX + bw > kPageSize) {
        p->shelfY += p->shelfHeight + 1;
        p->shelfX = 0;
        p->shelfHeight = 0;
    }
    *page = static_cast<int>(pages_.size() - 1);
    *x = p->shelfX + 1;
    *y = p->shelfY + 1;
    p->shelfX += bw;
    p->shelfHeight = std::max(p->shelfHeight, bh);
    return true;
}

const UiAtlas::GlyphEntry& UiAtlas::glyph(const Font& font, int pixelSize, std::uint32_t cp) {
    // The font's uid sits from bit 40, the pixel size in bits 24 to 39 and the codepoint below,
    // where Unicode's 21 bits fit.
    const std::uint64_t key = (font.uid << 40) ^ (static_cast<std::uint64_t>(pixelSize & 0xFFFF) << 24) ^ cp;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    const Font::Glyph g = font.rasterize(cp, static_cast<float>(pixelSize));
    GlyphEntry e;
    e.width = g.width;
    e.height = g.height;
    e.left = g.left;
    e.top = g.top;
    int page = 0, x = 0, y = 0;
    // A glyph without pixels, such as a space, keeps page -1 but is still cached, so it is not
    // rasterized again.
    if (g.width > 0 && pack(g.width, g.height, &page, &x, &y)) {
        // Taken after pack, because a new page can move the whole vector.
        Page& p = pages_[static_cast<std::size_t>(page)];
        for (int row = 0; row < g.height; ++row) {
            for (int col = 0; col < g.width; ++col) {
                std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y + row) * kPageSize +
                                            static_cast<std::size_t>(x + col)) *
                                           4];
                // White with the coverage as alpha, so the vertex colour alone decides the
                // letter's colour.
                px[0] = px[1] = px[2] = 255;
                px[3] = g.coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(g.width) +
                                   static_cast<std::size_t>(col)];
            }
        }
        touched(p, y, y + g.height);
        e.region = {page, static_cast<float>(x) * kTexel, static_cast<float>(y) * kTexel,
                    static_cast<float>(x + g.width) * kTexel, static_cast<float>(y + g.height) * kTexel};
    }
    // The returned reference outlives later insertions, since unordered_map does not move its
    // elements.
    return glyphs_.emplace(key, e).first->second;
}

UiAtlas::Region UiAtlas::sprite(const Sprite& s) {
    Region r;
    const Texture* t = s.texture.get();
    if (!t || t->width <= 0 || t->height <= 0) return r;
    if (t->width > kLargest || t->height > kLargest) return r;
    // Keyed by texture, not sprite: sprites cut from the same texture share one block.
    auto it = sprites_.find(t->uid);
    if (it == sprites_.end() || it->second.version != t->version) {
        const std::vector<std::uint8_t>& px = t->pixels();
        // Nothing is stored in this case, so the next call asks for the pixels again.
        if (px.empty()) return r;
        SpriteEntry e{t->version, 0, 0, 0};
        if (it != sprites_.end() && it->second.version != t->version) {
            e.page = it->second.page;  // same size: rewrite in place
            e.x = it->second.x;
            e.y = it->second.y;
        } else if (!pack(t->width, t->height, &e.page, &e.x, &e.y)) {
            return r;
        }
        Page& p = pages_[static_cast<std::size_t>(e.page)];
        // Copy with a one-pixel border of repeated edge pixels so filtering never reaches a neighbour.
        for (int row = -1; row <= t->height; ++row) {
            const int sy = std::clamp(row, 0, t->height - 1);
            for (int col = -1; col <= t->width; ++col) {
                const int sx = std::clamp(col, 0, t->width - 1);
                const std::uint8_t* src =
                    &px[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(t->width) +
                         static_cast<std::size_t>(sx)) *
                        4];
                std::uint8_t* dst = &p.rgba[(static_cast<std::size_t>(e.y + row) * kPageSize +
                                             static_cast<std::size_t>(e.x + col)) *
                                            4];
                std::copy_n(src, 4, dst);
            }
        }
        // The range includes the border rows above and below the picture.
        touched(p, e.y - 1, e.y + t->height + 1);
        it = sprites_.insert_or_assign(t->uid, e).first;
    }
    const SpriteEntry& e = it->second;
    r.page = e.page;
    // The sprite's own offset is added to the block's: a block at 6 with s.x 10 and width 20 spans
    // pixels 16 to 36.
    r.u0 = (static_cast<float>(e.x) + s.x) * kTexel;
    r.v0 = (static_cast<float>(e.y) + s.y) * kTexel;
    r.u1 = (static_cast<float>(e.x) + s.x + s.width) * kTexel;
    r.v1 = (static_cast<float>(e.y) + s.y + s.height) * kTexel;
    return r;
}

}  // namespace cb
