#include "platform/engine/ScenePlan.h"

#include <cxxabi.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/engine/Binding.h"
#include "platform/engine/Engine.h"
#include "platform/engine/JsonDoc.h"
#include "platform/engine/Layers.h"

namespace cb {

namespace {

constexpr std::uint32_t kNone = ~0u;

// A compiled field value, small because large scenes have tens of thousands. Children of lists,
// arrays and records sit together in the plan's node list; strings, values, templates and assets in
// lists of their own.
struct Node {
    struct RefTo {
        int obj, comp;
    };
    union {
        bool b;
        std::int64_t i;  // Int, Key, Enum, LayerMask bits
        double d;        // Float, Double
        float f[4];      // Vec3, Color
        RefTo ref;       // ObjectRef, ComponentRef, Value: plan object and plan component, -1 for none
    };
    // Children in plan.nodes (List, Array, Record); or for String the string, for TemplateRef the name
    // and (count) the template, for AssetRef the path and (count) the asset, for Value the value.
    std::uint32_t first = kNone, count = kNone;
    const Field* field = nullptr;  // a member of a Record: the field it sets
    std::uint32_t slot = 0;        // a member of an Array: the index it sets
    std::uint32_t where = kNone;   // a Record that checks itself once built: its JSON path (a string)
    Node() : i(0) {}
};

struct CompPlan {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::uint32_t first = 0, count = 0;  // field nodes
};

struct ObjPlan {
    std::string name = "Object";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::one();
    int parent = -1;
    int slot = 0;  // place in the parent's "children" (or in "objects")
    int firstComp = 0, compCount = 0;
};

}  // namespace

struct ScenePlan {
    std::string label;
    std::vector<ObjPlan> objects;  // parents before their children
    std::vector<CompPlan> comps;   // each object's components together, in order
    std::vector<Node> nodes;
    std::vector<std::string> strings;
    std::vector<Value> values;
    std::vector<std::shared_ptr<const Template>> templates;
    std::vector<std::shared_ptr<Asset>> assets;
};

namespace {

class Compiler;

// A JSON path kept on the stack and spelled out only when something is wrong.
struct Path {
    const Path* up = nullptr;
    std::string_view key;
    long index = -1;                  // an array element when >= 0
    const Compiler* owner = nullptr;  // at the root: the path of a plan object's component
    int obj = -1, comp = -1;

    std::string str() const;
    Path operator/(std::string_view member) const { return {this, member}; }
    Path operator/(std::size_t element) const { return {this, {}, static_cast<long>(element)}; }
};

struct Fault {
    std::string path;
    std::string what;
};

[[noreturn]] void fail(const Path& at, std::string what) {
    throw Fault{at.str(), std::move(what)};
}

[[noreturn]] void expected(const Path& at, const std::string& what, const JsonValue& j) {
    fail(at, "expected " + what + ", got " + j.typeName());
}

std::string inQuotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

std::string demangle(const char* name) {
    int status = 0;
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && plain ? plain : name;
    std::free(plain);
    if (out.rfind("cb::", 0) == 0) out.erase(0, 4);
    return out;
}

// Asset paths stay inside the asset folder.
bool safeAssetPath(std::string_view p) {
    if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= p.size()) {
        const std::size_t slash = std::min(p.find('/', start), p.size());
        const std::string_view part = p.substr(start, slash - start);
        if (part.empty() || part == "..") return false;
        start = slash + 1;
    }
    return true;
}

class Compiler {
  public:
    Compiler(Engine& engine, ScenePlan& plan, bool single)
        : engine_(engine), plan_(plan), single_(single), binding_(registry().find<Binding>()) {}

    void scene(const JsonValue& doc) {
        const Path root;
        if (!doc.isObject()) expected(root, "an object with \"objects\"", doc);
        for (std::size_t i = 0; i < doc.size(); ++i) {
            if (doc.key(i) != "objects") {
                fail(root / doc.key(i), "unknown key " + inQuotes(doc.key(i)) + " (a scene has \"objects\")");
            }
        }
        if (!doc.has("objects")) fail(root, "missing \"objects\"");
        const JsonValue list = doc.get("objects");
        const Path at = root / "objects";
        if (!list.isArray()) expected(at, "array of objects", list);
        plan_.objects.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) object(list[i], at / i, -1, static_cast<int>(i));
        fields();
    }

    void single(const JsonValue& doc) {
        object(doc, Path(), -1, 0);
        fields();
    }

    // Where an object (and one of its components) sits in the file.
    std::string objectPath(int obj, int comp) const {
        std::string p;
        for (int i = obj; i >= 0; i = plan_.objects[static_cast<std::size_t>(i)].parent) {
            const ObjPlan& o = plan_.objects[static_cast<std::size_t>(i)];
            const bool top = o.parent < 0;
            if (top && single_) continue;
            p.insert(0, (top ? "/objects/" : "/children/") + std::to_string(o.slot));
        }
        if (comp >= 0) p += "/components/" + std::to_string(comp);
        return p;
    }

  private:
    struct Pending {
        JsonValue j;
        int obj, slot;
    };

    // ---- the object tree: names, transforms, ids and component types -----------------------------

    void object(const JsonValue& j, const Path& at, int parent, int slot) {
        if (!j.isObject()) expected(at, "object", j);
        const int index = static_cast<int>(plan_.objects.size());
        plan_.objects.emplace_back();
        ObjPlan* o = &plan_.objects.back();
        o->parent = parent;
        o->slot = slot;
        JsonValue children(j), comps(j);
        bool hasChildren = false, hasComps = false;
        for (std::size_t m = 0; m < j.size(); ++m) {
            const std::string_view key = j.key(m);
            const JsonValue value = j.value(m);
            const Path here = at / key;
            if (key == "name") {
                o->name = string(value, here);
            } else if (key == "id") {
                addId(string(value, here), index, here);
            } else if (key == "tag") {
                o->tag = string(value, here);
            } else if (key == "layer") {
                o->layer = layer(value, here);
            } else if (key == "active") {
                if (!value.isBool()) expected(here, "boolean", value);
                o->active = value.boolean();
            } else if (key == "position") {
                o->position = vec3(value, here);
            } else if (key == "rotation") {
                o->rotation = Quat::euler(vec3(value, here));
            } else if (key == "scale") {
                o->scale = vec3(value, here);
            } else if (key == "children") {
                if (!value.isArray()) expected(here, "array of objects", value);
                children = value;
                hasChildren = true;
            } else if (key == "components") {
                if (!value.isArray()) expected(here, "array of components", value);
                comps = value;
                hasComps = true;
            } else {
                fail(here, "unknown key " + inQuotes(key) +
                               " (an object has name, id, tag, layer, active, position, rotation, scale, "
                               "children, components)");
            }
        }
        // Components before children keep each object's components together in the flat list.
        o->firstComp = static_cast<int>(plan_.comps.size());
        if (hasComps) {
            o->compCount = static_cast<int>(comps.size());
            const Path cat = at / "components";
            for (std::size_t i = 0; i < comps.size(); ++i)
                component(comps[i], cat / i, index, static_cast<int>(i));
        }
        if (hasChildren) {
            const Path cat = at / "children";
            for (std::size_t i = 0; i < children.size(); ++i)
                object(children[i], cat / i, index, static_cast<int>(i));
        }
    }

    std::string_view string(const JsonValue& j, const Path& at) {
        if (!j.isString()) expected(at, "string", j);
        return j.str();
    }

    void addId(std::string_view id, int index, const Path& at) {
        if (id.empty() || id.find('/') != std::string_view::npos || id.front() == '#') {
            fail(at, "an id is a non-empty name without '/' and not starting with '#'");
        }
        auto [it, fresh] = ids_.try_emplace(id, index);
        if (!fresh)
            fail(at, "duplicate id " + inQuotes(id) + " (first at " + objectPath(it->second, -1) + "/id)");
    }

    void component(const JsonValue& j, const Path& at, int obj, int slot) {
        if (!j.isObject()) expected(at, "component object with \"type\"", j);
        if (!j.has("type")) fail(at, "component without \"type\"");
        const std::string_view name = string(j.get("type"), at / "type");
        const TypeInfo* type = registry().find(name);
        if (!type) fail(at / "type", "unknown type " + inQuotes(name));
        if (!type->isComponent) fail(at / "type", std::string(name) + " is not a component type");
        if (!type->create) fail(at / "type", std::string(name) + " cannot be made from a scene file");
        plan_.comps.emplace_back();
        plan_.comps.back().type = type;
        pending_.push_back({j, obj, slot});
    }

    // ---- component fields, once every object and component is known ---------------------------------

    void fields() {
        for (std::size_t k = 0; k < plan_.comps.size(); ++k) {
            const Pending& p = pending_[k];
            const TypeInfo& type = *plan_.comps[k].type;
            Path at;
            at.owner = this;
            at.obj = p.obj;
            at.comp = p.slot;
            const bool enabledIsField = type.findField("enabled") != nullptr;
            const std::size_t base = scratch_.size();
            for (std::size_t m = 0; m < p.j.size(); ++m) {
                const std::string_view key = p.j.key(m);
                if (key == "type") continue;
                const JsonValue value = p.j.value(m);
                const Path here = at / key;
                if (key == "enabled" && !enabledIsField) {
                    if (!value.isBool()) expected(here, "boolean", value);
                    plan_.comps[k].enabled = value.boolean();
                    continue;
                }
                const Field* f = type.findField(key);
                if (!f) fail(here, "unknown field " + inQuotes(key) + " of " + type.name);
                Node n = compile(value, *f->type, here);
                n.field = f;
                scratch_.push_back(n);
            }
            std::tie(plan_.comps[k].first, plan_.comps[k].count) = flush(base);
        }
    }

    // Moves the nodes gathered since `base` to the plan, together.
    std::pair<std::uint32_t, std::uint32_t> flush(std::size_t base) {
        const auto first = static_cast<std::uint32_t>(plan_.nodes.size());
        const auto count = static_cast<std::uint32_t>(scratch_.size() - base);
        plan_.nodes.insert(plan_.nodes.end(), scratch_.begin() + static_cast<std::ptrdiff_t>(base),
                           scratch_.end());
        scratch_.resize(base);
        return {first, count};
    }

    std::uint32_t keep(std::string_view s) {
        plan_.strings.emplace_back(s);
        return static_cast<std::uint32_t>(plan_.strings.size() - 1);
    }

    Node compile(const JsonValue& j, const FieldType& t, const Path& at) {
        Node n;
        switch (t.kind) {
            case FieldKind::Bool:
                if (!j.isBool()) expected(at, "boolean", j);
                n.b = j.boolean();
                break;
            case FieldKind::Int:
                n.i = integer(j, at, std::numeric_limits<std::int32_t>::min(),
                              std::numeric_limits<std::int32_t>::max());
                break;
            case FieldKind::Float:
            case FieldKind::Double:
                if (!j.isNumber()) expected(at, "number", j);
                n.d = j.number();
                break;
            case FieldKind::String:
                n.first = keep(string(j, at));
                break;
            case FieldKind::Vec3: {
                const Vec3 v = vec3(j, at);
                n.f[0] = v.x, n.f[1] = v.y, n.f[2] = v.z;
                break;
            }
            case FieldKind::Color: {
                const Color c = color(j, at);
                n.f[0] = c.r, n.f[1] = c.g, n.f[2] = c.b, n.f[3] = c.a;
                break;
            }
            case FieldKind::LayerMask:
                n.i = mask(j, at);
                break;
            case FieldKind::Key:
                n.i = key(j, at);
                break;
            case FieldKind::Enum:
                n.i = enumValue(j, t, at);
                break;
            case FieldKind::ObjectRef:
                n.ref = {-1, -1};
                if (j.isNull()) break;
                if (!j.isString() || !j.str().starts_with('#'))
                    expected(at, "object reference \"#id\" or null", j);
                reference(j.str(), nullptr, at, n.ref);
                if (n.ref.comp >= 0)
                    fail(at, "expected an object reference \"#id\", got a component reference");
                break;
            case FieldKind::ComponentRef: {
                n.ref = {-1, -1};
                const TypeInfo* want = t.recordType();
                if (!want)
                    fail(at,
                         "reference to a component type nobody registered (" + demangle(t.cpp.name()) + ")");
                if (j.isNull()) break;
                if (!j.isString() || !j.str().starts_with('#')) {
                    expected(at, "component reference \"#id/" + want->name + "\" or null", j);
                }
                reference(j.str(), want, at, n.ref);
                break;
            }
            case FieldKind::TemplateRef:
                templateRef(j, at, n);
                break;
            case FieldKind::AssetRef:
                assetRef(j, t, at, n);
                break;
            case FieldKind::List: {
                if (!j.isArray()) expected(at, t.describe(), j);
                const std::size_t base = scratch_.size();
                for (std::size_t i = 0; i < j.size(); ++i)
                    scratch_.push_back(compile(j[i], *t.element, at / i));
                std::tie(n.first, n.count) = flush(base);
                break;
            }
            case FieldKind::Array:
                array(j, t, at, n);
                break;
            case FieldKind::Record:
                record(j, t, at, n);
                break;
            case FieldKind::Value:
                value(j, at, n);
                break;
        }
        return n;
    }

    std::int64_t integer(const JsonValue& j, const Path& at, std::int64_t lo, std::int64_t hi) {
        std::int64_t v = 0;
        switch (j.type()) {
            case JsonValue::Type::Int:
                v = j.integer();
                break;
            case JsonValue::Type::Unsigned:
                fail(at, std::string(j.text()) + " is out of range");
            case JsonValue::Type::Float: {
                const double d = j.number();
                if (std::floor(d) != d || std::fabs(d) > 9e15)
                    fail(at, "expected integer, got " + std::string(j.text()));
                v = static_cast<std::int64_t>(d);
                break;
            }
            default:
                expected(at, "integer", j);
        }
        if (v < lo || v > hi) fail(at, std::string(j.text()) + " is out of range");
        return v;
    }

    float number(const JsonValue& j, const Path& at) {
        if (!j.isNumber()) expected(at, "number", j);
        return static_cast<float>(j.number());
    }

    Vec3 vec3(const JsonValue& j, const Path& at) {
        if (!j.isArray() || j.size() != 3) expected(at, "[x, y, z]", j);
        return {number(j[0], at / 0), number(j[1], at / 1), number(j[2], at / 2)};
    }

    Color color(const JsonValue& j, const Path& at) {
        if (j.isString()) {
            const std::string_view s = j.str();
            const std::string bad = "bad colour " + inQuotes(s) + " (\"#rrggbb\" or \"#rrggbbaa\")";
            if ((s.size() != 7 && s.size() != 9) || s[0] != '#') fail(at, bad);
            auto hex = [&](std::size_t i) {
                unsigned v = 0;
                const auto r = std::from_chars(s.data() + i, s.data() + i + 2, v, 16);
                if (r.ec != std::errc() || r.ptr != s.data() + i + 2) fail(at, bad);
                return static_cast<float>(v) / 255.0f;
            };
            return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        }
        if (!j.isArray() || (j.size() != 3 && j.size() != 4))
            expected(at, "[r, g, b], [r, g, b, a] or \"#rrggbb\"", j);
        return {number(j[0], at / 0), number(j[1], at / 1), number(j[2], at / 2),
                j.size() == 4 ? number(j[3], at / 3) : 1.0f};
    }

    int layer(const JsonValue& j, const Path& at) {
        if (j.isString()) {
            int index = 0;
            if (!Layers::find(j.str(), &index)) fail(at, "unknown layer " + inQuotes(j.str()));
            return index;
        }
        if (!j.isNumber()) expected(at, "layer number or name", j);
        return static_cast<int>(integer(j, at, 0, Layers::count - 1));
    }

    std::int64_t mask(const JsonValue& j, const Path& at) {
        if (j.isNumber()) return integer(j, at, 0, 0xFFFFFFFFll);
        if (!j.isArray()) expected(at, "layer mask (a number, or a list of layer names or numbers)", j);
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < j.size(); ++i) bits |= 1u << layer(j[i], at / i);
        return bits;
    }

    std::int64_t key(const JsonValue& j, const Path& at) {
        if (j.isString()) {
            Key k{};
            if (!parseKey(j.str(), &k)) fail(at, "unknown key name " + inQuotes(j.str()));
            return static_cast<std::int64_t>(k);
        }
        if (!j.isNumber()) expected(at, "key name or number", j);
        return integer(j, at, 0, kKeyCount - 1);
    }

    std::int64_t enumValue(const JsonValue& j, const FieldType& t, const Path& at) {
        const EnumInfo* info = t.enumInfo();
        const std::string what = info ? info->name : demangle(t.cpp.name());
        auto names = [&] {
            std::string s;
            for (const auto& [name, v] : info->values) s += (s.empty() ? "" : ", ") + name;
            return s;
        };
        if (j.isString()) {
            int v = 0;
            if (!info) fail(at, what + " has no value names; give a number");
            if (!info->valueOf(j.str(), &v))
                fail(at, inQuotes(j.str()) + " is not a value of " + what + " (" + names() + ")");
            return v;
        }
        if (!j.isNumber()) expected(at, what + " name or number", j);
        const std::int64_t v = integer(j, at, std::numeric_limits<std::int32_t>::min(),
                                       std::numeric_limits<std::int32_t>::max());
        if (info && !info->nameOf(static_cast<int>(v))) {
            fail(at, std::to_string(v) + " is not a value of " + what + " (" + names() + ")");
        }
        return v;
    }

    // "#id" or "#id/Type". With `want`, a bare "#id" means the first component of that type.
    void reference(std::string_view text, const TypeInfo* want, const Path& at, Node::RefTo& out) {
        text.remove_prefix(1);
        const std::size_t slash = text.find('/');
        const std::string_view id = text.substr(0, slash);
        const auto it = ids_.find(id);
        if (it == ids_.end()) fail(at, "no object with id " + inQuotes(id) + " in this file");
        out.obj = it->second;
        if (slash == std::string_view::npos && !want) return;
        const TypeInfo* type = want;
        if (slash != std::string_view::npos) {
            const std::string_view typeName = text.substr(slash + 1);
            type = registry().find(typeName);
            if (!type || !type->isComponent) fail(at, "unknown component type " + inQuotes(typeName));
            if (want && !type->isA(*want)) fail(at, std::string(typeName) + " is not a " + want->name);
        }
        out.comp = componentOn(out.obj, *type);
        if (out.comp < 0)
            fail(at, "object #" + std::string(id) + " (" + namesOf(out.obj) + ") has no " + type->name);
    }

    int componentOn(int obj, const TypeInfo& type) const {
        const ObjPlan& o = plan_.objects[static_cast<std::size_t>(obj)];
        for (int k = o.firstComp; k < o.firstComp + o.compCount; ++k) {
            if (plan_.comps[static_cast<std::size_t>(k)].type->isA(type)) return k;
        }
        return -1;
    }

    // "/UI/Panel": an object by its names, for messages.
    std::string namesOf(int obj) const {
        std::string p;
        for (int i = obj; i >= 0; i = plan_.objects[static_cast<std::size_t>(i)].parent) {
            p.insert(0, "/" + plan_.objects[static_cast<std::size_t>(i)].name);
        }
        return p;
    }

    void templateRef(const JsonValue& j, const Path& at, Node& n) {
        if (j.isNull()) return;
        if (!j.isString() || !j.str().starts_with("template:")) expected(at, "\"template:Name\" or null", j);
        const std::string name(j.str().substr(9));
        std::string error;
        std::shared_ptr<const Template> tpl = engine_.templates().find(name, &error);
        if (!tpl) fail(at, "template " + name + ": " + error);
        n.first = keep(name);
        plan_.templates.push_back(std::move(tpl));
        n.count = static_cast<std::uint32_t>(plan_.templates.size() - 1);
    }

    void assetRef(const JsonValue& j, const FieldType& t, const Path& at, Node& n) {
        if (j.isNull()) return;
        if (!j.isString() || !j.str().starts_with("asset:")) expected(at, "\"asset:path\" or null", j);
        const std::string path(j.str().substr(6));
        if (!safeAssetPath(path))
            fail(at, "asset path " + inQuotes(path) + " must stay inside the asset folder");
        n.first = keep(path);
        if (!Assets::hasLoader(t.cpp)) {
            // That kind of asset has no loader yet (headless builds, tools): keep the path, say so once.
            static std::set<std::type_index> warned;
            if (warned.insert(t.cpp).second) {
                Log::warning("no loader for " + demangle(t.cpp.name()) +
                             " assets: their paths are kept, the assets not loaded");
            }
            return;
        }
        std::string error;
        std::shared_ptr<Asset> asset = engine_.assets().load(t.cpp, path, &error);
        if (!asset) fail(at, "asset " + path + ": " + error);
        plan_.assets.push_back(std::move(asset));
        n.count = static_cast<std::uint32_t>(plan_.assets.size() - 1);
    }

    void array(const JsonValue& j, const FieldType& t, const Path& at, Node& n) {
        const std::size_t base = scratch_.size();
        auto put = [&](std::size_t index, const JsonValue& v, const Path& here) {
            if (index >= t.count)
                fail(here, "index " + std::to_string(index) + " out of range (" + t.describe() + ")");
            Node item = compile(v, *t.element, here);
            item.slot = static_cast<std::uint32_t>(index);
            scratch_.push_back(item);
        };
        if (j.isArray()) {
            for (std::size_t i = 0; i < j.size(); ++i) put(i, j[i], at / i);
        } else if (j.isObject()) {
            // {"2": value} sets one entry and leaves the others as the component made them.
            for (std::size_t m = 0; m < j.size(); ++m) {
                const std::string_view k = j.key(m);
                const Path here = at / k;
                std::size_t index = 0;
                const auto r = std::from_chars(k.data(), k.data() + k.size(), index);
                if (k.empty() || r.ec != std::errc() || r.ptr != k.data() + k.size())
                    fail(here, "expected an index");
                put(index, j.value(m), here);
            }
        } else {
            expected(at, t.describe() + " (a list, or an object of index: value)", j);
        }
        std::tie(n.first, n.count) = flush(base);
    }

    void record(const JsonValue& j, const FieldType& t, const Path& at, Node& n) {
        const TypeInfo* type = t.recordType();
        if (!type) fail(at, "record type nobody registered (" + demangle(t.cpp.name()) + ")");
        if (!j.isObject()) expected(at, type->name + " object", j);
        const std::size_t base = scratch_.size();
        for (std::size_t m = 0; m < j.size(); ++m) {
            const std::string_view key = j.key(m);
            const Path here = at / key;
            const Field* f = type->findField(key);
            if (!f) fail(here, "unknown field " + inQuotes(key) + " of " + type->name);
            Node item = compile(j.value(m), *f->type, here);
            item.field = f;
            scratch_.push_back(item);
        }
        std::tie(n.first, n.count) = flush(base);
        // Bindings are checked in full here; other records that check themselves do so once built.
        if (type == binding_)
            checkBinding(n, at);
        else if (type->validate)
            n.where = keep(at.str());
    }

    const Node* member(const Node& rec, std::string_view name) const {
        for (std::uint32_t i = 0; i < rec.count; ++i) {
            const Node& item = plan_.nodes[rec.first + i];
            if (item.field->name == name) return &item;
        }
        return nullptr;
    }

    // A binding is checked against the file's own objects, so a typo refuses the scene before anything
    // is built.
    void checkBinding(const Node& rec, const Path& at) {
        const Node* target = member(rec, "target");
        const Node* comp = member(rec, "component");
        const Node* op = member(rec, "op");
        const Node* arg = member(rec, "arg");
        if (!target || target->ref.obj < 0) fail(at / "target", "binding has no target object");
        if (!comp) fail(at, "binding names no component type");
        const std::string& typeName = plan_.strings[comp->first];
        const TypeInfo* type = registry().find(typeName);
        if (!type || !type->isComponent)
            fail(at / "component", "binding names unknown component type " + inQuotes(typeName));
        if (componentOn(target->ref.obj, *type) < 0) {
            fail(at / "component", "binding target " + namesOf(target->ref.obj) + " has no " + type->name);
        }
        if (!op) fail(at, "binding names no operation");
        const std::string& opName = plan_.strings[op->first];
        const Value* argValue = arg && arg->first != kNone ? &plan_.values[arg->first] : nullptr;
        const bool hasArg = argValue && !argValue->isNone();
        const Op* found = pickOp(*type, findName(opName), hasArg);
        if (!found) fail(at / "op", "binding names unknown operation " + type->name + "." + opName);
        if (hasArg && found->arity == 1) {
            if (found->argKind == Value::Kind::Data) {
                fail(at / "arg",
                     "operation " + found->name + " takes an event record, which a binding cannot give");
            }
            Value converted;
            std::string error;
            if (!detail::convertArg(*argValue, found->argKind, converted, &error)) {
                fail(at / "arg", type->name + "." + found->name + ": " + error);
            }
        }
    }

    void value(const JsonValue& j, const Path& at, Node& n) {
        Value v;
        n.ref = {-1, -1};
        switch (j.type()) {
            case JsonValue::Type::Null:
                break;
            case JsonValue::Type::Bool:
                v = Value::of(j.boolean());
                break;
            case JsonValue::Type::Int:
            case JsonValue::Type::Unsigned:
                v = Value::of(static_cast<int>(integer(j, at, std::numeric_limits<std::int32_t>::min(),
                                                       std::numeric_limits<std::int32_t>::max())));
                break;
            case JsonValue::Type::Float:
                v = Value::of(static_cast<float>(j.number()));
                break;
            case JsonValue::Type::String: {
                const std::string_view s = j.str();
                if (s.starts_with("##")) {
                    v = Value::of(std::string(s.substr(1)));  // "##x" is the text "#x"
                } else if (s.starts_with('#')) {
                    reference(s, nullptr, at, n.ref);
                    v.kind = n.ref.comp >= 0 ? Value::Kind::Component : Value::Kind::Object;
                } else {
                    v = Value::of(std::string(s));
                }
                break;
            }
            default:
                expected(at, "boolean, number, string, \"#id\" or null", j);
        }
        plan_.values.push_back(std::move(v));
        n.first = static_cast<std::uint32_t>(plan_.values.size() - 1);
    }

    Engine& engine_;  // whose templates and assets the file's references name
    ScenePlan& plan_;
    bool single_;
    const TypeInfo* binding_;
    std::unordered_map<std::string_view, int> ids_;
    std::vector<Pending> pending_;  // parallel to plan_.comps
    std::vector<Node> scratch_;     // children being gathered, innermost last
};

std::string Path::str() const {
    if (!up) return owner ? owner->objectPath(obj, comp) : std::string(key);
    std::string s = up->str() + "/";
    if (index >= 0) return s + std::to_string(index);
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

// ---- building ---------------------------------------------------------------------------------------

struct Builder {
    const ScenePlan& plan;
    std::vector<Object*> objs;
    std::vector<Component*> comps;
    struct Check {
        const TypeInfo* type;
        void* record;
        std::uint32_t where;
    };
    std::vector<Check> checks;

    Handled* target(const Node::RefTo& r) const {
        if (r.comp >= 0) return comps[static_cast<std::size_t>(r.comp)];
        if (r.obj >= 0) return objs[static_cast<std::size_t>(r.obj)];
        return nullptr;
    }

    void apply(const Node& n, const FieldType& t, void* dst) {
        switch (t.kind) {
            case FieldKind::Bool:
                *static_cast<bool*>(dst) = n.b;
                break;
            case FieldKind::Int:
                *static_cast<std::int32_t*>(dst) = static_cast<std::int32_t>(n.i);
                break;
            case FieldKind::Float:
                *static_cast<float*>(dst) = static_cast<float>(n.d);
                break;
            case FieldKind::Double:
                *static_cast<double*>(dst) = n.d;
                break;
            case FieldKind::String:
                *static_cast<std::string*>(dst) = plan.strings[n.first];
                break;
            case FieldKind::Vec3:
                *static_cast<Vec3*>(dst) = {n.f[0], n.f[1], n.f[2]};
                break;
            case FieldKind::Color:
                *static_cast<Color*>(dst) = {n.f[0], n.f[1], n.f[2], n.f[3]};
                break;
            case FieldKind::LayerMask:
                static_cast<LayerMask*>(dst)->bits = static_cast<std::uint32_t>(n.i);
                break;
            case FieldKind::Key:
                *static_cast<Key*>(dst) = static_cast<Key>(n.i);
                break;
            case FieldKind::Enum:
                t.setEnum(dst, static_cast<int>(n.i));
                break;
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef:
                static_cast<RefBase*>(dst)->assign(target(n.ref));
                break;
            case FieldKind::TemplateRef: {
                auto* ref = static_cast<TemplateRef*>(dst);
                ref->name = n.first == kNone ? std::string() : plan.strings[n.first];
                ref->tpl = n.first == kNone ? nullptr : plan.templates[n.count];
                break;
            }
            case FieldKind::AssetRef:
                *t.assetPath(dst) = n.first == kNone ? std::string() : plan.strings[n.first];
                t.setAsset(dst, n.count == kNone ? nullptr : plan.assets[n.count]);
                break;
            case FieldKind::List:
                t.resize(dst, n.count);
                for (std::uint32_t i = 0; i < n.count; ++i)
                    apply(plan.nodes[n.first + i], *t.element, t.at(dst, i));
                break;
            case FieldKind::Array:
                for (std::uint32_t i = 0; i < n.count; ++i) {
                    const Node& item = plan.nodes[n.first + i];
                    apply(item, *t.element, t.at(dst, item.slot));
                }
                break;
            case FieldKind::Record:
                for (std::uint32_t i = 0; i < n.count; ++i) {
                    const Node& item = plan.nodes[n.first + i];
                    apply(item, *item.field->type, item.field->in(dst));
                }
                if (n.where != kNone) checks.push_back({t.recordType(), dst, n.where});
                break;
            case FieldKind::Value: {
                auto* v = static_cast<Value*>(dst);
                *v = plan.values[n.first];
                if (Handled* h = target(n.ref)) v->ref.assign(h);
                break;
            }
        }
    }
};

std::shared_ptr<const ScenePlan> compile(Engine& engine, std::string text, const std::string& label,
                                         bool single, std::string* error) {
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        *error = label + ": empty file";
        return nullptr;
    }
    JsonDoc doc;
    std::string why;
    if (!doc.parse(std::move(text), &why)) {
        *error = label + ": " + why;
        return nullptr;
    }
    auto plan = std::make_shared<ScenePlan>();
    plan->label = label;
    try {
        Compiler c(engine, *plan, single);
        if (single)
            c.single(doc.root());
        else
            c.scene(doc.root());
    } catch (const Fault& f) {
        *error = label + ": " + (f.path.empty() ? "" : f.path + ": ") + f.what;
        return nullptr;
    }
    return plan;
}

}  // namespace

std::shared_ptr<const ScenePlan> compileScene(Engine& engine, std::string text, const std::string& label,
                                              std::string* error) {
    return compile(engine, std::move(text), label, false, error);
}

std::shared_ptr<const ScenePlan> compileTemplate(Engine& engine, std::string text, const std::string& label,
                                                 std::string* error) {
    return compile(engine, std::move(text), label, true, error);
}

std::size_t planObjectCount(const ScenePlan& plan) {
    return plan.objects.size();
}

Object* buildPlan(const ScenePlan& plan, Engine& engine, Object* parent) {
    Builder b{plan, {}, {}, {}};
    b.objs.resize(plan.objects.size());
    b.comps.resize(plan.comps.size());
    for (std::size_t i = 0; i < plan.objects.size(); ++i) {
        const ObjPlan& p = plan.objects[i];
        Object* o =
            engine.createObject(p.name, p.parent >= 0 ? b.objs[static_cast<std::size_t>(p.parent)] : parent);
        b.objs[i] = o;
        o->setTag(p.tag);
        o->setLayer(p.layer);
        o->setActive(p.active);
        o->setLocalPosition(p.position);
        o->setLocalRotation(p.rotation);
        o->setLocalScale(p.scale);
        for (int k = p.firstComp; k < p.firstComp + p.compCount; ++k) {
            const CompPlan& cp = plan.comps[static_cast<std::size_t>(k)];
            Component* c = o->addComponent(*cp.type);
            b.comps[static_cast<std::size_t>(k)] = c;
            if (c && !cp.enabled) c->setEnabled(false);
        }
    }
    // Fields after every object and component exists: references may point forward.
    for (std::size_t k = 0; k < plan.comps.size(); ++k) {
        Component* c = b.comps[k];
        if (!c) continue;
        const CompPlan& cp = plan.comps[k];
        for (std::uint32_t i = 0; i < cp.count; ++i) {
            const Node& n = plan.nodes[cp.first + i];
            b.apply(n, *n.field->type, n.field->in(static_cast<void*>(c)));
        }
    }
    for (const Builder::Check& check : b.checks) {
        std::string error;
        if (!check.type->validate(check.record, &error)) {
            Log::error(plan.label + ": " + plan.strings[check.where] + ": " + error);
        }
    }
    return b.objs.empty() ? nullptr : b.objs.front();
}

}  // namespace cb
