/*
 * Converts parsed JSON values into typed C++ values and stops at the first one that does not fit.
 * A reader gets the value together with a JsonPath saying where it sits; readers of lists extend
 * that path with `/` and call the smaller readers, so a message names the exact element. Refusals
 * go through failAt, which throws a JsonFault. readPlainField picks the reader for a field's kind,
 * while templates, assets and loose values have their own entry points because they need a lookup
 * or leave work to the caller.
 */
#include "platform/engine/JsonFields.h"

#include <cxxabi.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

#include "platform/engine/Layers.h"
#include "platform/engine/Log.h"

namespace cb {

// Recurses up to the root first, then adds one "/part" per link, so root / "objects" / 3 gives
// "/objects/3". Links point at their parents, so the parents must still be alive when this runs.
std::string JsonPath::str() const {
    if (!up) return start ? start->str() : std::string(key);
    std::string s = up->str() + "/";
    if (index >= 0) return s + std::to_string(index);
    // Escapes as JSON Pointer does, so a slash inside a key cannot be taken for a separator: "a/b"
    // becomes "a~1b".
    for (char ch : key) {
        if (ch == '~')
            s += "~0";
        else if (ch == '/')
            s += "~1";
        else
            s += ch;
    }
    return s;
}

// Spells the path out into the fault's own string here, because the JsonPath links live on the
// stack that the throw unwinds.
void failAt(const JsonPath& at, std::string what) {
    throw JsonFault{at.str(), std::move(what)};
}

void expectedAt(const JsonPath& at, const std::string& what, const JsonValue& j) {
    failAt(at, "expected " + what + ", got " + j.typeName());
}

std::string inQuotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

std::string demangle(const char* name) {
    int status = 0;
    // The demangler allocates its result with malloc, so it is copied into `out` and then freed;
    // when demangling fails, the raw name is used.
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && plain ? plain : name;
    std::free(plain);
    if (out.rfind("cb::", 0) == 0) out.erase(0, 4);
    return out;
}

// Splits at each slash and refuses an empty part or "..", wherever it stands. A leading slash and
// any backslash are refused up front.
bool safeAssetPath(std::string_view p) {
    if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    // `<=` gives a trailing slash its own empty last part: for "a/" the second round starts at 2,
    // the size, finds nothing and refuses the path.
    while (start <= p.size()) {
        const std::size_t slash = std::min(p.find('/', start), p.size());
        const std::string_view part = p.substr(start, slash - start);
        if (part.empty() || part == "..") return false;
        start = slash + 1;
    }
    return true;
}

std::string listForm(const TypeInfo& type) {
    std::string s = "[";
    // A size above 1 means a name already follows the bracket, so the separator goes in from the
    // second field on.
    for (const Field& f : type.fields) s += (s.size() > 1 ? ", " : "") + f.name;
    return s + "]";
}

bool readBool(const JsonValue& j, const JsonPath& at) {
    if (!j.isBool()) expectedAt(at, "boolean", j);
    return j.boolean();
}

// Brings integers and whole floats to one 64-bit value first, then checks it against [lo, hi] in
// one place. Callers rely on that range when they cast the result to a narrower type.
std::int64_t readInteger(const JsonValue& j, const JsonPath& at, std::int64_t lo, std::int64_t hi) {
    std::int64_t v = 0;
    switch (j.type()) {
        case JsonValue::Type::Int:
            v = j.integer();
            break;
        // Refused whatever `hi` is. failAt does not return, so control cannot fall into the float
        // case.
        case JsonValue::Type::Unsigned:
            failAt(at, std::string(j.text()) + " is out of range");
        case JsonValue::Type::Float: {
            const double d = j.number();
            // The 9e15 limit lies just under 2^53 (about 9.007e15), below which a double holds
            // each whole number exactly, so the cast loses nothing.
            if (std::floor(d) != d || std::fabs(d) > 9e15)
                failAt(at, "expected integer, got " + std::string(j.text()));
            v = static_cast<std::int64_t>(d);
            break;
        }
        default:
            expectedAt(at, "integer", j);
    }
    if (v < lo || v > hi) failAt(at, std::string(j.text()) + " is out of range");
    return v;
}

double readNumber(const JsonValue& j, const JsonPath& at) {
    if (!j.isNumber()) expectedAt(at, "number", j);
    return j.number();
}

std::string_view readString(const JsonValue& j, const JsonPath& at) {
    if (!j.isString()) expectedAt(at, "string", j);
    return j.str();
}

float readFloat(const JsonValue& j, const JsonPath& at) {
    const double d = readNumber(j, at);
    // Halfway between the largest float and the next power of two: the written largest float
    // (3.4028235e+38) lies below it, and reads back as that float.
    constexpr double kEdge = 0x1.ffffffp127;
    const double max = std::numeric_limits<float>::max();
    // 3.4028235e+38 read as a double is slightly above `max` but below the edge, so it passes here
    // and the clamp brings it down to `max` before narrowing.
    if (std::fabs(d) >= kEdge) failAt(at, std::string(j.text()) + " is out of range");
    return static_cast<float>(std::clamp(d, -max, max));
}

Vec3 readVec3(const JsonValue& j, const JsonPath& at) {
    if (!j.isArray() || j.size() != 3) expectedAt(at, "[x, y, z]", j);
    // Braced initialisers run left to right, so with several bad components the first is the one
    // reported, under its own index.
    return {readFloat(j[0], at / 0), readFloat(j[1], at / 1), readFloat(j[2], at / 2)};
}

// Hex digits are scaled from 0-255 to 0-1: "#ff8000" gives 1, 128/255 (about 0.502), 0 and alpha
// 1. List components are taken as written, without clamping to 0-1.
Color readColor(const JsonValue& j, const JsonPath& at) {
    if (j.isString()) {
        const std::string_view s = j.str();
        const std::string bad = "bad colour " + inQuotes(s) + " (\"#rrggbb\" or \"#rrggbbaa\")";
        // The length is tested first, so an empty string fails before s[0] is looked at, and the
        // fixed offsets 1, 3, 5 and 7 stay inside the text.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') failAt(at, bad);
        auto hex = [&](std::size_t i) {
            unsigned v = 0;
            const auto r = std::from_chars(s.data() + i, s.data() + i + 2, v, 16);
            // from_chars succeeds after a single digit, as in "1g"; comparing the end pointer
            // makes sure both characters were used.
            if (r.ec != std::errc() || r.ptr != s.data() + i + 2) failAt(at, bad);
            return static_cast<float>(v) / 255.0f;
        };
        return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    }
    if (!j.isArray() || (j.size() != 3 && j.size() != 4))
        expectedAt(at, "[r, g, b], [r, g, b, a] or \"#rrggbb\"", j);
    return {readFloat(j[0], at / 0), readFloat(j[1], at / 1), readFloat(j[2], at / 2),
            j.size() == 4 ? readFloat(j[3], at / 3) : 1.0f};
}

// The result is within 0-31 by either route, which readLayerMask needs for its shift.
int readLayer(const JsonValue& j, const JsonPath& at) {
    if (j.isString()) {
        int index = 0;
        if (!Layers::find(j.str(), &index)) failAt(at, "unknown layer " + inQuotes(j.str()));
        return index;
    }
    // Checked before readInteger so that a wrong type is answered with "layer number or name"
    // instead of just "integer".
    if (!j.isNumber()) expectedAt(at, "layer number or name", j);
    return static_cast<int>(readInteger(j, at, 0, Layers::count - 1));
}

std::uint32_t readLayerMask(const JsonValue& j, const JsonPath& at) {
    // readInteger works in 64 bits, so a mask with the top bit set fits without turning negative.
    if (j.isNumber()) return static_cast<std::uint32_t>(readInteger(j, at, 0, 0xFFFFFFFFll));
    if (!j.isArray()) expectedAt(at, "layer mask (a number, or a list of layer names or numbers)", j);
    std::uint32_t bits = 0;
    // Repeated layers do no harm, since the bits are ORed, and an empty list gives 0. A list of
    // layers 5 and 0 gives 32 | 1 = 33.
    for (std::size_t i = 0; i < j.size(); ++i) bits |= 1u << readLayer(j[i], at / i);
    return bits;
}

Key readKey(const JsonValue& j, const JsonPath& at) {
    if (j.isString()) {
        Key k{};
        if (!parseKey(j.str(), &k)) failAt(at, "unknown key name " + inQuotes(j.str()));
        return k;
    }
    if (!j.isNumber()) expectedAt(at, "key name or number", j);
    // The bounds keep the number within the key table before the cast to Key.
    return static_cast<Key>(readInteger(j, at, 0, kKeyCount - 1));
}

// Accepts a value's name or its number. An enum without an EnumInfo has no names to check against,
// so it takes numbers only, and any that fits 32 bits.
int readEnum(const JsonValue& j, const FieldType& t, const JsonPath& at) {
    const EnumInfo* info = t.enumInfo();
    const std::string what = info ? info->name : demangle(t.cpp.name());
    // Dereferences `info`, so it may be called only where `info` is known to be set, as both uses
    // below do.
    auto names = [&] {
        std::string s;
        for (const auto& [name, v] : info->values) s += (s.empty() ? "" : ", ") + name;
        return s;
    };
    if (j.isString()) {
        int v = 0;
        if (!info) failAt(at, what + " has no value names; give a number");
        if (!info->valueOf(j.str(), &v))
            failAt(at, inQuotes(j.str()) + " is not a value of " + what + " (" + names() + ")");
        return v;
    }
    if (!j.isNumber()) expectedAt(at, what + " name or number", j);
    const auto v = static_cast<int>(readInteger(j, at, std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::int32_t>::max()));
    if (info && !info->nameOf(v))
        failAt(at, std::to_string(v) + " is not a value of " + what + " (" + names() + ")");
    return v;
}

// `dst` must point at an object of the type that `t.kind` stands for, since the casts check
// nothing. The reader finishes before the store, so a fault leaves the old value in place.
bool readPlainField(const JsonValue& j, const FieldType& t, void* dst, const JsonPath& at) {
    switch (t.kind) {
        case FieldKind::Bool:
            *static_cast<bool*>(dst) = readBool(j, at);
            return true;
        case FieldKind::Int:
            *static_cast<std::int32_t*>(dst) = static_cast<std::int32_t>(readInteger(
                j, at, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
            return true;
        case FieldKind::Float:
            *static_cast<float*>(dst) = readFloat(j, at);
            return true;
        case FieldKind::Double:
            *static_cast<double*>(dst) = readNumber(j, at);
            return true;
        case FieldKind::String:
            *static_cast<std::string*>(dst) = readString(j, at);
            return true;
        case FieldKind::Vec3:
            *static_cast<Vec3*>(dst) = readVec3(j, at);
            return true;
        case FieldKind::Color:
            *static_cast<Color*>(dst) = readColor(j, at);
            return true;
        case FieldKind::LayerMask:
            static_cast<LayerMask*>(dst)->bits = readLayerMask(j, at);
            return true;
        case FieldKind::Key:
            *static_cast<Key*>(dst) = readKey(j, at);
            return true;
        case FieldKind::Enum:
            // The concrete enum type is unknown here, so the field type does the store from an
            // int.
            t.setEnum(dst, readEnum(j, t, at));
            return true;
        default:
            return false;
    }
}

std::shared_ptr<const Template> readTemplateRef(const JsonValue& j, const JsonPath& at, Templates* templates,
                                                std::string* name) {
    if (j.isNull()) return nullptr;
    // The prefix is 9 characters long, so "template:Crate" leaves "Crate" in `name`. A JSON null
    // has returned by now, leaving `name` as it was.
    if (!j.isString() || !j.str().starts_with("template:")) expectedAt(at, "\"template:Name\" or null", j);
    *name = std::string(j.str().substr(9));
    std::string error;
    // Comes after the null test, so a null is accepted even where templates cannot be named.
    if (!templates) failAt(at, "templates cannot be named here");
    std::shared_ptr<const Template> tpl = templates->find(*name, &error);
    if (!tpl) failAt(at, "template " + *name + ": " + error);
    return tpl;
}

// True means `path` was filled in, not that the asset was loaded: without a loader or without
// `assets`, `asset` is left as the caller passed it.
bool readAssetRef(const JsonValue& j, const FieldType& t, const JsonPath& at, AssetPaths style,
                  Assets* assets, std::string* path, std::shared_ptr<Asset>* asset) {
    if (j.isNull()) return false;
    const bool marked = style == AssetPaths::Marked;
    if (marked) {
        if (!j.isString() || !j.str().starts_with("asset:")) expectedAt(at, "\"asset:path\" or null", j);
        *path = std::string(j.str().substr(6));
    } else {
        if (!j.isString()) expectedAt(at, "asset path or null", j);
        *path = std::string(j.str());
    }
    // Runs ahead of the loader test, so a build that loads nothing still refuses the same bad
    // paths.
    if (!safeAssetPath(*path)) {
        failAt(at, marked ? "asset path " + inQuotes(*path) + " must stay inside the asset folder"
                          : "the path must stay inside the asset folder");
    }
    if (!Assets::hasLoader(t.cpp)) {
        // That kind of asset has no loader yet (headless builds, tools): keep the path, say so once.
        static std::set<std::type_index> warned;
        // insert reports true only for a type not yet in the set, so fifty files of one kind give
        // one warning.
        if (warned.insert(t.cpp).second) {
            Log::warning("no loader for " + demangle(t.cpp.name()) +
                         " assets: their paths are kept, the assets not loaded");
        }
        return true;
    }
    if (!assets) return true;
    std::string error;
    *asset = assets->load(t.cpp, *path, &error);
    if (!*asset) {
        // Asset files name themselves in their own messages; say the path once.
        const bool named = error.starts_with(*path + ": ");
        // With path "a.json", both the error "a.json: bad" and the plain "bad" come out as "asset
        // a.json: bad". Bare style passes the error on unchanged.
        failAt(at, !marked ? error : named ? "asset " + error : "asset " + *path + ": " + error);
    }
    return true;
}

// Both null and a "#id" reference return an empty Value; `reference` is what tells them apart.
Value readValue(const JsonValue& j, const JsonPath& at, bool* reference) {
    *reference = false;
    switch (j.type()) {
        case JsonValue::Type::Null:
            return {};
        case JsonValue::Type::Bool:
            return Value::of(j.boolean());
        case JsonValue::Type::Int:
        case JsonValue::Type::Unsigned:
            // An integer beyond 32 bits is refused here, not turned into a float.
            return Value::of(static_cast<int>(readInteger(j, at, std::numeric_limits<std::int32_t>::min(),
                                                          std::numeric_limits<std::int32_t>::max())));
        case JsonValue::Type::Float:
            // A value the parser typed as a float stays one even when it is whole.
            return Value::of(readFloat(j, at));
        case JsonValue::Type::String: {
            const std::string_view s = j.str();
            // Must be tested before the single "#", which would also match and make a reference of
            // it.
            if (s.starts_with("##")) return Value::of(std::string(s.substr(1)));  // "##x" is the text "#x"
            if (s.starts_with('#')) {
                *reference = true;
                return {};
            }
            return Value::of(std::string(s));
        }
        default:
            expectedAt(at, "boolean, number, string, \"#id\" or null", j);
    }
}

}  // namespace cb
