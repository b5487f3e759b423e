#include "platform/ui/Font.h"

#include <stb_truetype.h>

#include "platform/engine/AssetUid.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace cb {

Font::Font() : uid(newAssetUid()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::fromBytes(std::vector<std::uint8_t> bytes, std::string* error) {
    auto f = std::make_shared<Font>();
    f->bytes_ = std::move(bytes);
    f->info_ = std::make_unique<stbtt_fontinfo>();
    const int offset = f->bytes_.size() >= 12 ? stbtt_GetFontOffsetForIndex(f->bytes_.data(), 0) : -1;
    if (offset < 0 || !stbtt_InitFont(f->info_.get(), f->bytes_.data(), offset)) {
        if (error) *error = "not a TrueType font";
        return nullptr;
    }
    stbtt_GetFontVMetrics(f->info_.get(), &f->ascent_, &f->descent_, &f->lineGap_);
    return f;
}

std::shared_ptr<Font> Font::fromFile(const std::string& file, std::string* error) {
    std::string contents;
    if (!readWholeFile(file, &contents)) {
        if (error) *error = "cannot open " + file;
        return nullptr;
    }
    std::string why;
    auto f = fromBytes(std::vector<std::uint8_t>(contents.begin(), contents.end()), &why);
    if (!f && error) *error = file + ": " + why;
    return f;
}

namespace {
struct DefaultFont {
    std::shared_ptr<Font> font;
    bool tried = false;
};
}  // namespace

std::shared_ptr<Font> Font::defaultFont(Engine& engine) {
    DefaultFont& d = engine.context<DefaultFont>();
    if (d.font || d.tried) return d.font;
    d.tried = true;
    std::string why;
    d.font = engine.assets().load<Font>("fonts/DejaVuSans.ttf", &why);
    if (!d.font) d.font = fromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &why);
    if (!d.font) Log::error("no default font: " + why);
    return d.font;
}

float Font::scale(float size) const {
    return stbtt_ScaleForMappingEmToPixels(info_.get(), size);
}
float Font::ascent(float size) const {
    return static_cast<float>(ascent_) * scale(size);
}
float Font::descent(float size) const {
    return static_cast<float>(descent_) * scale(size);
}
float Font::lineHeight(float size) const {
    return static_cast<float>(ascent_ - descent_ + lineGap_) * scale(size);
}

int Font::unscaledAdvance(std::uint32_t cp) const {
    auto it = advances_.find(cp);
    if (it != advances_.end()) return it->second;
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(info_.get(), static_cast<int>(cp), &adv, &lsb);
    advances_.emplace(cp, adv);
    return adv;
}

float Font::advance(std::uint32_t cp, float size) const {
    return static_cast<float>(unscaledAdvance(cp)) * scale(size);
}

float Font::kerning(std::uint32_t a, std::uint32_t b, float size) const {
    const std::uint64_t key = static_cast<std::uint64_t>(a) << 32 | b;
    auto it = kerning_.find(key);
    if (it == kerning_.end()) {
        const int k = stbtt_GetCodepointKernAdvance(info_.get(), static_cast<int>(a), static_cast<int>(b));
        it = kerning_.emplace(key, k).first;
    }
    return static_cast<float>(it->second) * scale(size);
}

bool Font::hasGlyph(std::uint32_t cp) const {
    return stbtt_FindGlyphIndex(info_.get(), static_cast<int>(cp)) != 0;
}

Font::Glyph Font::rasterize(std::uint32_t cp, float size) const {
    Glyph g;
    const float s = scale(size);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(info_.get(), static_cast<int>(cp), s, s, &x0, &y0, &x1, &y1);
    g.width = x1 - x0;
    g.height = y1 - y0;
    g.left = x0;
    g.top = y0;
    if (g.width <= 0 || g.height <= 0) {
        g.width = g.height = 0;
        return g;
    }
    g.coverage.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
    stbtt_MakeCodepointBitmap(info_.get(), g.coverage.data(), g.width, g.height, g.width, s, s,
                              static_cast<int>(cp));
    return g;
}

std::shared_ptr<Asset> loadFontAsset(Assets& assets, const std::string& path, std::string* error) {
    return Font::fromFile(assets.file(path), error);
}

std::uint32_t nextCodepoint(const std::string& s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    int extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<std::size_t>(extra) >= s.size()) {
        i = s.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char cc = byte(i + static_cast<std::size_t>(k));
        if ((cc & 0xC0) != 0x80) {
            i += static_cast<std::size_t>(k);
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

}  // namespace cb
