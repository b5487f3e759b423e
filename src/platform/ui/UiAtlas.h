#pragma once
// One big picture that holds every glyph and small sprite the UI draws, so a whole UI goes out in a
// draw call or two. Pages of 1024x1024 RGBA are packed in shelves; each page starts with a white
// block for plain-colour quads. The drawing backend uploads what changed (rows dirtyTop..dirtyBottom).
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/ui/Font.h"

namespace cb {

class UiAtlas {
  public:
    static constexpr int kPageSize = 1024;
    static constexpr int kLargest = 256;  // sprites larger than this keep their own texture

    struct Page {
        std::vector<std::uint8_t> rgba;
        std::uint32_t version = 0;
        int dirtyTop = 0, dirtyBottom = 0;  // rows changed since the backend last took them
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
    };
    struct Region {
        int page = -1;  // -1: not in the atlas (too large, or no pixels)
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };
    struct GlyphEntry {
        Region region;
        int width = 0, height = 0, left = 0, top = 0;
    };

    const GlyphEntry& glyph(const Font& font, int pixelSize, std::uint32_t codepoint);
    // The sprite's rectangle in the atlas; page -1 when it must be drawn from its own texture.
    Region sprite(const Sprite& sprite);
    // The white block's centre, and the page it is on (made if the atlas has none yet).
    int white(float* u, float* v);

    const std::vector<Page>& pages() const { return pages_; }
    void clean(std::size_t page) {
        pages_[page].dirtyTop = kPageSize;
        pages_[page].dirtyBottom = 0;
    }

  private:
    // Packs a w x h block (plus a pixel of border) and returns its page and top-left corner.
    bool pack(int w, int h, int* page, int* x, int* y);
    Page& newPage();
    void touched(Page& p, int y0, int y1);

    std::vector<Page> pages_;
    std::unordered_map<std::uint64_t, GlyphEntry> glyphs_;
    struct SpriteEntry {
        std::uint32_t version;
        int page, x, y;
    };
    std::unordered_map<std::uint64_t, SpriteEntry> sprites_;
};

}  // namespace cb
