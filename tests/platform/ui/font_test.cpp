// Fonts come from outside the game: a damaged file is refused with the reason, and whatever a damaged
// file that still loads holds, laying out and drawing its text never reads outside it.
#include "platform/ui/Font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>

using namespace cb;

namespace {

// Gives the font loader the shipped font, whole or damaged, and checks that it either refuses the
// bytes with a reason or yields a font that can be used throughout. Damage is done to a copy in
// memory: entryOf finds a table's directory entry, and be32 and put32 read and change the
// big-endian numbers in it. A font that loads goes through useEveryPart, which measures and draws
// a sample text so that its tables really get read. The sizes and offsets in the expected messages
// fit this one font file.
std::vector<std::uint8_t> shippedFont() {
    std::ifstream in(CELLBLOCK_SOURCE_DIR "/assets/fonts/DejaVuSans.ttf", std::ios::binary);
    // A file that cannot be opened gives no bytes, and the first test then stops at its ASSERT.
    return {std::istreambuf_iterator<char>(in), {}};
}

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The bytes are widened before shifting, because a byte of 0x80 or more shifted by 24 would
    // not fit a signed int. The caller makes sure that four bytes follow at this place.
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
}

// Where the directory entry of a table sits.
std::size_t entryOf(const std::vector<std::uint8_t>& font, const char* tag) {
    // The table count is a big-endian 16-bit number at byte 4, and entries of 16 bytes start at
    // byte 12. Inside an entry the tag comes first, the table's offset is at 8 and its length at
    // 12, hence the + 8 and + 12 in the callers.
    const std::size_t count = static_cast<std::size_t>(font[4] << 8 | font[5]);
    for (std::size_t i = 0; i < count; ++i) {
        if (std::memcmp(&font[12 + i * 16], tag, 4) == 0) return 12 + i * 16;
    }
    // A missing tag is recorded as a failure, yet the first entry is returned so that the caller
    // still has a place in the directory to work on.
    ADD_FAILURE() << "no table " << tag;
    return 12;
}

// Everything text drawing asks of a font.
void useEveryPart(const Font& f) {
    const char32_t text[] = U"Hello, AVAWAY fi \u00e9\u4e2d\U0001F600";
    // Every measurement goes into one sum, because a NaN from any of them survives the additions
    // and shows in the single check at the end.
    float width = 0;
    for (float size : {9.0f, 32.0f, 100.0f}) {
        width += f.ascent(size) - f.descent(size) + f.lineHeight(size);
        for (std::size_t i = 0; text[i]; ++i) {
            width += f.advance(text[i], size);
            if (text[i + 1]) width += f.kerning(text[i], text[i + 1], size);
            if (f.hasGlyph(text[i])) {
                const Font::Glyph g = f.rasterize(text[i], size);
                // One coverage value per pixel without row padding, so a glyph of no size must
                // have an empty buffer.
                ASSERT_EQ(g.coverage.size(),
                          static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
            }
        }
    }
    EXPECT_FALSE(std::isnan(width));
}

TEST(Fonts, TheShippedFontLaysOutAndDraws) {
    std::string error;
    auto f = Font::fromBytes(shippedFont(), &error);
    ASSERT_TRUE(f) << error;
    EXPECT_GT(f->ascent(32), 20);
    EXPECT_LT(f->descent(32), -4);
    EXPECT_GT(f->lineHeight(32), f->ascent(32) - f->descent(32) - 0.01f);
    // The advance is 1401 of 2048 font units to the em, about 21.89 pixels at size 32.
    EXPECT_NEAR(f->advance('A', 32), 32.0f * 1401 / 2048, 0.01f);
    EXPECT_LT(f->kerning('A', 'V', 32), 0) << "A and V tuck into each other";
    EXPECT_TRUE(f->hasGlyph('A'));
    EXPECT_FALSE(f->hasGlyph(0x10FFFD));
    const Font::Glyph a = f->rasterize('A', 32);
    EXPECT_GT(a.width, 15);
    EXPECT_LT(a.width, 26);
    EXPECT_NEAR(a.top, -23, 2) << "the top of the A sits a cap height above the baseline";
    int ink = 0;
    for (std::uint8_t c : a.coverage) ink += c > 128;
    // At least a sixth of the box must be more than half covered, which a blank bitmap would fail.
    EXPECT_GT(ink, a.width * a.height / 6);
    // Sizes no text has draw nothing.
    for (float size : {0.0f, -3.0f, 1e9f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_TRUE(f->rasterize('A', size).coverage.empty()) << size;
    }
    useEveryPart(*f);
}

TEST(Fonts, DamagedFilesAreRefusedWithTheReason) {
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* error;
    };
    // The last table, 'prep', ends exactly at the end of the file: 758336 + 1384 = 759720, so one
    // byte more is too many. The 'glyf' length would wrap in 32 bits to an end of 56632, inside
    // the file, so the sum has to be taken wider. Changing the last letter of a tag hides a table
    // while the directory stays readable.
    const Case cases[] = {
        {"a table placed past the end",
         [](Bytes& b) { put32(b, entryOf(b, "head") + 8, static_cast<std::uint32_t>(b.size() + 1000)); },
         "table 'head' (760720 + 54 bytes) runs past the end of the file (759720 bytes)"},
        {"a table one byte too long",
         [](Bytes& b) { put32(b, entryOf(b, "prep") + 12, be32(b, entryOf(b, "prep") + 12) + 1); },
         "table 'prep' (758336 + 1385 bytes) runs past the end of the file"},
        {"a length that wraps around", [](Bytes& b) { put32(b, entryOf(b, "glyf") + 12, 0xFFFFFFF0u); },
         "table 'glyf' (56648 + 4294967280 bytes) runs past the end"},
        {"cut short at 50 kB", [](Bytes& b) { b.resize(50000); },
         "runs past the end of the file (50000 bytes)"},
        {"cut inside the directory", [](Bytes& b) { b.resize(100); },
         "the table directory runs past the end"},
        {"a directory of 65535 tables", [](Bytes& b) { b[4] = b[5] = 0xFF; },
         "the table directory runs past the end"},
        {"no tables", [](Bytes& b) { b[4] = b[5] = 0; }, "the table directory is empty"},
        {"no character map", [](Bytes& b) { b[entryOf(b, "cmap") + 3] = 'q'; }, "no 'cmap' table"},
        {"no outlines", [](Bytes& b) { b[entryOf(b, "glyf") + 3] = 'g'; }, "no glyph outlines"},
        {"not a font", [](Bytes& b) { b.assign(200, 'x'); }, "not a TrueType or OpenType font"},
        {"empty", [](Bytes& b) { b.clear(); }, "too short for a font (0 bytes)"},
        {"a collection pointing outside",
         [](Bytes& b) {
             // The smallest collection header: tag, version, a count of one in bytes 8 to 11, and
             // the first font's offset at byte 12.
             b.assign(16, 0);
             std::memcpy(b.data(), "ttcf", 4);
             b[11] = 1;
             put32(b, 12, 0x7FFFFFFF);
         },
         "the collection's first font lies past the end of the file"},
        {"a head table FreeType cannot use", [](Bytes& b) { put32(b, entryOf(b, "head") + 12, 4); },
         "damaged font"},
    };
    for (const Case& c : cases) {
        Bytes bytes = shippedFont();
        c.damage(bytes);
        std::string error;
        EXPECT_FALSE(Font::fromBytes(bytes, &error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

// Damage where the table directory cannot see it: inside the tables that laying out and drawing read.
TEST(Fonts, DamageInsideTheTablesIsRefusedOrReadSafely) {
    const std::vector<std::uint8_t> good = shippedFont();
    // The fixed seed makes the same damage on each run. Adding or removing a call to rng changes
    // all the damage after it.
    std::mt19937 rng(20261224);
    int loaded = 0;
    const char* const tables[] = {"head", "hhea", "maxp", "cmap", "hmtx", "loca", "glyf", "kern", "GPOS"};
    for (int round = 0; round < 1000; ++round) {
        std::vector<std::uint8_t> bytes = good;
        const std::size_t entry = entryOf(bytes, tables[rng() % std::size(tables)]);
        // Both numbers come from the undamaged directory, so each edit lands inside the chosen
        // table.
        const std::size_t offset = be32(bytes, entry + 8), length = be32(bytes, entry + 12);
        // The front of a table holds its counts and offsets: damage lands there more often.
        const std::size_t reach = rng() % 2 ? std::min<std::size_t>(length, 64) : length;
        const int edits = 1 + static_cast<int>(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = offset + rng() % reach;
            // About one edit in three writes 0xFF, which pushes counts and offsets towards their
            // largest values.
            bytes[at] = rng() % 3 ? static_cast<std::uint8_t>(rng()) : static_cast<std::uint8_t>(0xFF);
        }
        std::string error;
        auto f = Font::fromBytes(std::move(bytes), &error);
        if (!f) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        ++loaded;
        useEveryPart(*f);
    }
    // Without this floor, a loader that refused nearly everything would pass while useEveryPart
    // hardly ran.
    EXPECT_GT(loaded, 300) << "most damage inside a table leaves a font that still loads";
}

}  // namespace
