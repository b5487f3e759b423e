/*
 * Checks a font file's table directory, opens the font through FreeType, and answers for its
 * metrics and glyph pictures. fromFile and loadFontAsset lead to fromBytes, which gives out a Font
 * only once every check has passed. Advances and kerning are looked up once in font units, kept
 * per Font, and multiplied by scale() for the size asked; rasterize instead sets the face itself
 * to a pixel size. These const methods therefore change shared state, and calls on one Font must
 * not overlap across threads. nextCodepoint cuts UTF-8 text into the code points the other calls
 * take.
 */
#include "platform/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/AssetUid.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace cb {

struct FontFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    mutable FT_F26Dot6 size = 0;  // the size the face is set to, 26.6 pixels
    // The face belongs to the library, so it goes first. Either may still be null when fromBytes
    // gave up halfway.
    ~FontFace() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

// Font files store numbers high byte first; putting them together by shifts works on any host and
// at any alignment.
std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
std::uint16_t be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// The font's table directory, checked against the file: every table inside it, the ones needed for
// text present. Empty when sound, else what is wrong.
std::string checkTables(const std::vector<std::uint8_t>& b) {
    const std::size_t size = b.size();
    if (size < 12) return "too short for a font (" + std::to_string(size) + " bytes)";
    std::size_t dir = 0;
    if (std::memcmp(b.data(), "ttcf", 4) == 0) {  // a collection: its first font
        if (size < 16 || be32(&b[8]) == 0) return "an empty font collection";
        dir = be32(&b[12]);
        // Leaves room for the 12-byte header read at dir. The size is at least 16 here, so the
        // subtraction cannot wrap.
        if (dir > size - 12) return "the collection's first font lies past the end of the file";
    }
    const std::uint32_t version = be32(&b[dir]);
    if (version != 0x00010000 && std::memcmp(&b[dir], "true", 4) != 0 && std::memcmp(&b[dir], "OTTO", 4) != 0)
        return "not a TrueType or OpenType font";
    const std::size_t count = be16(&b[dir + 4]);
    if (count == 0) return "the table directory is empty";
    // Each directory entry takes 16 bytes after the 12-byte header: 10 tables need 172 bytes from
    // dir on. Past this check the loop can read any entry without looking at the size again.
    if (dir + 12 + count * 16 > size) return "the table directory runs past the end of the file";
    bool has[7] = {};
    static const char* const needed[7] = {"cmap", "head", "hhea", "hmtx", "maxp", "glyf", "CFF "};
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = &b[dir + 12 + i * 16];
        const std::uint64_t offset = be32(entry + 8), length = be32(entry + 12);
        std::string tag(reinterpret_cast<const char*>(entry), 4);
        // The tag goes into an error message, so bytes that do not print become '?'. The
        // comparison with the needed names below uses the raw entry.
        for (char& ch : tag) {
            if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E) ch = '?';
        }
        // Compared by subtraction after the offset is known to fit, so no sum can overflow.
        if (offset > size || length > size - offset) {
            return "table '" + tag + "' (" + std::to_string(offset) + " + " + std::to_string(length) +
                   " bytes) runs past the end of the file (" + std::to_string(size) + " bytes)";
        }
        for (int k = 0; k < 7; ++k) has[k] = has[k] || std::memcmp(entry, needed[k], 4) == 0;
    }
    // The first five tables are required one by one; of the last two, which hold the outlines,
    // either will do.
    for (int k = 0; k < 5; ++k) {
        if (!has[k]) return std::string("no '") + needed[k] + "' table";
    }
    if (!has[5] && !has[6]) return "no glyph outlines ('glyf' or 'CFF ' table)";
    return {};
}

}  // namespace

Font::Font() : uid(newAssetUid()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::fromBytes(std::vector<std::uint8_t> bytes, std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<Font> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (std::string why = checkTables(bytes); !why.empty()) return fail(why);
    auto f = std::make_shared<Font>();
    // The bytes move into the Font before FreeType opens them, because FT_New_Memory_Face reads
    // them in place and makes no copy. bytes_ is declared before face_, so it is destroyed after
    // the face is closed.
    f->bytes_ = std::move(bytes);
    f->face_ = std::make_unique<FontFace>();
    FontFace& ff = *f->face_;
    // From here on a failure drops the half-built Font, and FontFace's destructor closes whatever
    // was opened.
    if (FT_Init_FreeType(&ff.library) != 0) return fail("the font library cannot start");
    const FT_Error err =
        FT_New_Memory_Face(ff.library, f->bytes_.data(), static_cast<FT_Long>(f->bytes_.size()), 0, &ff.face);
    if (err != 0) return fail("damaged font (FreeType error " + std::to_string(err) + ")");
    const FT_Face face = ff.face;
    // scale() divides by units_per_EM, so a zero must be turned away here.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return fail("not a scalable font");
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return fail("no Unicode character map");
    if (face->num_glyphs <= 0) return fail("no glyphs");
    f->unitsPerEm_ = face->units_per_EM;
    f->ascent_ = face->ascender;
    f->descent_ = face->descender;
    // The descender is negative, so the difference is the full glyph height. With height 2500,
    // ascender 1900 and descender -500 the gap is 100; a height below 2400 gives 0, not a negative
    // gap.
    f->lineGap_ = std::max(0, face->height - (face->ascender - face->descender));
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
    // A failed search counts as done too, so later calls return null at once without reading files
    // or logging again.
    if (d.font || d.tried) return d.font;
    d.tried = true;
    std::string why;
    d.font = engine.assets().load<Font>("fonts/DejaVuSans.ttf", &why);
    if (!d.font) {
        const std::string system = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        Log::warning("default font fonts/DejaVuSans.ttf refused (" + why + "); using " + system);
        d.font = fromFile(system, &why);
    }
    if (!d.font) Log::error("no default font: " + why);
    return d.font;
}

// Pixels per font unit: at 2048 units per em and size 16 it is 1/128, so an advance of 1024 units
// is 8 pixels.
float Font::scale(float size) const {
    return size / static_cast<float>(unitsPerEm_);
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

unsigned Font::glyphIndex(std::uint32_t cp) const {
    return FT_Get_Char_Index(face_->face, cp);
}

// A code point the font lacks maps to glyph 0, so it gets the advance of the font's missing-glyph
// picture. A failed look-up is kept as 0 and not tried again.
int Font::unscaledAdvance(std::uint32_t cp) const {
    auto it = advances_.find(cp);
    if (it != advances_.end()) return it->second;
    FT_Fixed adv = 0;
    if (FT_Get_Advance(face_->face, glyphIndex(cp), FT_LOAD_NO_SCALE, &adv) != 0) adv = 0;
    const int value = static_cast<int>(std::clamp<FT_Fixed>(adv, -65535, 65535));
    advances_.emplace(cp, value);
    return value;
}

float Font::advance(std::uint32_t cp, float size) const {
    return static_cast<float>(unscaledAdvance(cp)) * scale(size);
}

float Font::kerning(std::uint32_t a, std::uint32_t b, float size) const {
    // Both code points packed into one key, the left one in the high half, since kerning of a pair
    // depends on its order.
    const std::uint64_t key = static_cast<std::uint64_t>(a) << 32 | b;
    auto it = kerning_.find(key);
    if (it == kerning_.end()) {
        FT_Vector k{0, 0};
        if (!FT_HAS_KERNING(face_->face) ||
            FT_Get_Kerning(face_->face, glyphIndex(a), glyphIndex(b), FT_KERNING_UNSCALED, &k) != 0)
            k.x = 0;
        // Pairs without kerning are stored as 0 as well, so each pair asks FreeType only once.
        it = kerning_.emplace(key, static_cast<int>(std::clamp<FT_Pos>(k.x, -65535, 65535))).first;
    }
    return static_cast<float>(it->second) * scale(size);
}

bool Font::hasGlyph(std::uint32_t cp) const {
    return glyphIndex(cp) != 0;
}

Font::Glyph Font::rasterize(std::uint32_t cp, float size) const {
    Glyph g;
    // Written as a negated test so that a NaN size is refused along with zero, negative and
    // oversized ones.
    if (!(size > 0 && size <= kMaxGlyphSide)) return g;
    FontFace& ff = *face_;
    // FreeType counts in 64ths of a pixel: size 12.5 becomes 800. At 72 dpi a point is one pixel,
    // so the size passes through unchanged.
    const FT_F26Dot6 wanted = static_cast<FT_F26Dot6>(std::lround(size * 64));
    if (ff.size != wanted) {
        if (FT_Set_Char_Size(ff.face, 0, wanted, 72, 72) != 0) return g;
        ff.size = wanted;
    }
    // Unhinted, as laid out: the pictures match the advances the layout used.
    if (FT_Load_Glyph(ff.face, glyphIndex(cp), FT_LOAD_NO_HINTING) != 0) return g;
    const FT_GlyphSlot slot = ff.face->glyph;
    // A damaged outline may claim a huge box: refuse it before it is drawn.
    if (slot->metrics.width / 64 > kMaxGlyphSide || slot->metrics.height / 64 > kMaxGlyphSide) return g;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& bm = slot->bitmap;
    // A glyph with no ink, such as a space, leaves here with an empty picture; its advance still
    // comes from advance().
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0 ||
        bm.width > static_cast<unsigned>(kMaxGlyphSide) || bm.rows > static_cast<unsigned>(kMaxGlyphSide))
        return g;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.left = slot->bitmap_left;
    // FreeType measures top upwards from the baseline, while Glyph's y grows downwards.
    g.top = -slot->bitmap_top;
    g.coverage.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
    // Copied row by row because pitch, the distance between rows, may exceed the width. A negative
    // pitch means the rows are stored bottom first, so they are read from the last one back. The
    // result is packed, top row first.
    for (int row = 0; row < g.height; ++row) {
        const unsigned char* src =
            bm.pitch >= 0 ? bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch
                          : bm.buffer + static_cast<std::ptrdiff_t>(g.height - 1 - row) * -bm.pitch;
        std::memcpy(&g.coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(g.width)], src,
                    static_cast<std::size_t>(g.width));
    }
    return g;
}

std::shared_ptr<Asset> loadFontAsset(Assets& assets, const std::string& path, std::string* error) {
    return Font::fromFile(assets.file(path), error);
}

// Needs i below s.size(), and moves i on by at least one byte, so a loop over the text ends. The
// lead byte gives the length and top bits, and each following byte adds six: E2 82 AC goes 0x2,
// 0x82, 0x20AC.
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
    // A sequence cut off by the end of the string uses up the rest as a single U+FFFD.
    if (i + static_cast<std::size_t>(extra) >= s.size()) {
        i = s.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char cc = byte(i + static_cast<std::size_t>(k));
        if ((cc & 0xC0) != 0x80) {
            // Stops on the byte that broke the sequence, so it is read next as a start of its own.
            i += static_cast<std::size_t>(k);
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

}  // namespace cb
