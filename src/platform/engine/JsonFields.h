#pragma once
// JSON values into fields of each kind, shared by the scene compiler and the asset file reader, so
// every data file writes a value the same way and words a mistake the same way:
//   gameplay.json: /objects/3/components/1/speed: expected number, got string
// The converters throw a JsonFault at the first mistake; a reader turns it into one message at the
// edge of its file.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/JsonDoc.h"
#include "platform/engine/Registry.h"

namespace cb {

// Where a path starts, when spelling that out takes work (the component of a plan object).
class JsonPathStart {
  public:
    virtual std::string str() const = 0;

  protected:
    ~JsonPathStart() = default;
};

// A JSON path kept on the stack and spelled out only when something is wrong.
struct JsonPath {
    const JsonPath* up = nullptr;
    std::string_view key;
    long index = -1;                       // an array element when >= 0
    const JsonPathStart* start = nullptr;  // at the root: where the path starts, if not at the file's root

    std::string str() const;
    JsonPath operator/(std::string_view member) const { return {this, member}; }
    JsonPath operator/(std::size_t element) const { return {this, {}, static_cast<long>(element)}; }
};

struct JsonFault {
    std::string path;  // "" for the root
    std::string what;
    // "path: what", or "what" at the root.
    std::string message() const { return path.empty() ? what : path + ": " + what; }
};

[[noreturn]] void failAt(const JsonPath& at, std::string what);
// "expected WHAT, got string"
[[noreturn]] void expectedAt(const JsonPath& at, const std::string& what, const JsonValue& j);

std::string inQuotes(std::string_view s);
std::string demangle(const char* name);      // a C++ type name for messages, without "cb::"
bool safeAssetPath(std::string_view path);   // relative, inside the asset folder, no empty parts
std::string listForm(const TypeInfo& type);  // "[time, value]": a record written as a list

bool readBool(const JsonValue& j, const JsonPath& at);
// A whole number in [lo, hi]; 2.0 counts, 2.5 does not.
std::int64_t readInteger(const JsonValue& j, const JsonPath& at, std::int64_t lo, std::int64_t hi);
double readNumber(const JsonValue& j, const JsonPath& at);
// A number a float holds: one beyond its range is refused, as an integer beyond its range is.
float readFloat(const JsonValue& j, const JsonPath& at);
std::string_view readString(const JsonValue& j, const JsonPath& at);
Vec3 readVec3(const JsonValue& j, const JsonPath& at);                     // [x, y, z]
Color readColor(const JsonValue& j, const JsonPath& at);                   // [r, g, b(, a)] or "#rrggbb(aa)"
int readLayer(const JsonValue& j, const JsonPath& at);                     // 0-31 or a layer name
std::uint32_t readLayerMask(const JsonValue& j, const JsonPath& at);       // a number or a list of layers
Key readKey(const JsonValue& j, const JsonPath& at);                       // a key name or number
int readEnum(const JsonValue& j, const FieldType& t, const JsonPath& at);  // a value name or number

// A field of a kind that names nothing else (bool, int, float, double, string, Vec3, Color, layer mask,
// key, enum) read into `dst`; false, with `dst` untouched, for the other kinds.
bool readPlainField(const JsonValue& j, const FieldType& t, void* dst, const JsonPath& at);

// "template:Name", found (and read, for template files) now among `templates`; null for a JSON null.
// Without templates (asset files) a template is refused.
std::shared_ptr<const Template> readTemplateRef(const JsonValue& j, const JsonPath& at, Templates* templates,
                                                std::string* name);

// Scene files mark asset paths ("asset:sounds/click.wav"); asset files name them bare, in fields that
// can hold nothing else ("textures/brick.png"). Each words its refusals as it always has.
enum class AssetPaths { Marked, Bare };
// An asset path checked to stay inside the asset folder and loaded through Assets. False for a JSON
// null. A kind of asset with no loader (headless builds, tools), or no `assets` to load it into, keeps
// its path and `asset` stays null.
bool readAssetRef(const JsonValue& j, const FieldType& t, const JsonPath& at, AssetPaths style,
                  Assets* assets, std::string* path, std::shared_ptr<Asset>* asset);

// Any scalar, or null. "#id" is a reference to an object of the file: `reference` is set and the value
// left empty for the caller to resolve. "##x" is the text "#x".
Value readValue(const JsonValue& j, const JsonPath& at, bool* reference);

}  // namespace cb
