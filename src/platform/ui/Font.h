#pragma once
// A TrueType or OpenType font (FreeType): metrics for laying out text, and glyph pictures for drawing
// it. Works headless; sizes are in pixels of the em square. Font files come from outside: the table
// directory is checked against the file before FreeType, which checks every table it reads, sees it.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Asset.h"

namespace cb {

class Engine;
struct FontFace;

class Font : public Asset {
  public:
    Font();
    ~Font() override;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    struct Glyph {
        int width = 0, height = 0;  // bitmap size
        int left = 0, top = 0;      // bitmap offset from the pen position; y grows downwards
        std::vector<std::uint8_t> coverage;
    };

    // Null, with the reason in `error`, for bytes that are not a sound font.
    static std::shared_ptr<Font> fromBytes(std::vector<std::uint8_t> bytes, std::string* error);
    static std::shared_ptr<Font> fromFile(const std::string& file, std::string* error);
    // fonts/DejaVuSans.ttf from the engine's asset folder, else the system's copy of it (a refused
    // asset copy is reported); null if neither loads. Looked for once per engine.
    static std::shared_ptr<Font> defaultFont(Engine& engine);

    float ascent(float size) const;
    float descent(float size) const;  // negative: below the baseline
    float lineHeight(float size) const;
    float advance(std::uint32_t codepoint, float size) const;
    float kerning(std::uint32_t a, std::uint32_t b, float size) const;
    bool hasGlyph(std::uint32_t codepoint) const;
    // Empty for a glyph the font cannot draw, or one larger than kMaxGlyphSide.
    Glyph rasterize(std::uint32_t codepoint, float size) const;
    static constexpr int kMaxGlyphSide = 2048;

    std::uint64_t uid;

  private:
    float scale(float size) const;
    int unscaledAdvance(std::uint32_t codepoint) const;
    unsigned glyphIndex(std::uint32_t codepoint) const;
    std::vector<std::uint8_t> bytes_;  // FreeType reads the face from these, so they live as long
    // Look-ups in the font's tables are slow; each answer is kept, in font units.
    mutable std::unordered_map<std::uint32_t, int> advances_;
    mutable std::unordered_map<std::uint64_t, int> kerning_;
    std::unique_ptr<FontFace> face_;
    int ascent_ = 0, descent_ = 0, lineGap_ = 0, unitsPerEm_ = 0;
};

std::shared_ptr<Asset> loadFontAsset(Assets& assets, const std::string& path, std::string* error);

// Decodes one code point of UTF-8 from `s` at `i` and moves `i` past it; bad bytes read as U+FFFD.
std::uint32_t nextCodepoint(const std::string& s, std::size_t& i);

}  // namespace cb
