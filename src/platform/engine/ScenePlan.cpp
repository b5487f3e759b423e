#include "platform/engine/ScenePlan.h"

#include <cxxabi.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Binding.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"

namespace cb {

using nlohmann::json;

namespace {

// A compiled field value. Which members matter depends on the field's kind.
struct Node {
    bool b = false;
    std::int64_t i = 0;  // Int, Key, Enum, LayerMask bits
    double d = 0;        // Float, Double
    Vec3 v;
    Color c;
    int obj = -1;   // ObjectRef, ComponentRef, Value: the plan object
    int comp = -1;  // ComponentRef, Value: the plan component
    std::string s;  // String, TemplateRef name, AssetRef path
    std::shared_ptr<const Template> tpl;
    std::shared_ptr<Asset> asset;
    Value value;
    const TypeInfo* record = nullptr;
    std::vector<Node> items;           // List, Array, Record
    std::vector<const Field*> fields;  // Record: the field each item sets
    std::vector<std::size_t> slots;    // Array: the index each item sets
    std::string where;                 // a record that checks itself after building: its JSON path
};

struct CompPlan {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<std::pair<const Field*, Node>> fields;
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
    int firstComp = 0, compCount = 0;
};

}  // namespace

struct ScenePlan {
    std::string label;
    std::vector<ObjPlan> objects;  // parents before their children
    std::vector<CompPlan> comps;   // each object's components together, in order
};

namespace {

// A JSON path kept on the stack and spelled out only when something is wrong.
struct Path {
    const Path* up = nullptr;
    std::string_view key;  // a member name; at the root, a ready-made prefix
    long index = -1;       // an array element when >= 0

    std::string str() const {
        if (!up) return std::string(key);
        std::string s = up->str() + "/";
        if (index >= 0) return s + std::to_string(index);
        for (char ch : key) {
            if (ch == '~') s += "~0";
            else if (ch == '/') s += "~1";
            else s += ch;
        }
        return s;
    }
    Path operator/(std::string_view member) const { return {this, member, -1}; }
    Path operator/(std::size_t element) const { return {this, {}, static_cast<long>(element)}; }
};

struct Fault {
    std::string path;
    std::string what;
};

[[noreturn]] void fail(const Path& at, std::string what) { throw Fault{at.str(), std::move(what)}; }

const char* got(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float: return "number";
        case json::value_t::string: return "string";
        case json::value_t::array: return "array";
        case json::value_t::object: return "object";
        default: return "something else";
    }
}

[[noreturn]] void expected(const Path& at, const std::string& what, const json& j) {
    fail(at, "expected " + what + ", got " + got(j));
}

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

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
    explicit Compiler(ScenePlan& plan) : plan_(plan), binding_(registry().find<Binding>()) {}

    void scene(const json& doc) {
        const Path root;
        if (!doc.is_object()) expected(root, "an object with \"objects\"", doc);
        for (const auto& [key, value] : doc.items()) {
            if (key != "objects") fail(root / key, "unknown key " + inQuotes(key) + " (a scene has \"objects\")");
        }
        const auto it = doc.find("objects");
        if (it == doc.end()) fail(root, "missing \"objects\"");
        const Path at = root / "objects";
        if (!it->is_array()) expected(at, "array of objects", *it);
        for (std::size_t i = 0; i < it->size(); ++i) object((*it)[i], at / i, -1);
        fields();
    }

    void single(const json& doc) {
        object(doc, Path(), -1);
        fields();
    }

private:
    struct Pending {
        const json* j;
        std::string path;
    };

    // ---- the object tree: names, transforms, ids and component types -----------------------------

    void object(const json& j, const Path& at, int parent) {
        if (!j.is_object()) expected(at, "object", j);
        const int index = static_cast<int>(plan_.objects.size());
        plan_.objects.emplace_back();
        ObjPlan& o = plan_.objects.back();
        o.parent = parent;
        const json* children = nullptr;
        const json* comps = nullptr;
        for (const auto& [key, value] : j.items()) {
            const Path here = at / key;
            if (key == "name") {
                if (!value.is_string()) expected(here, "string", value);
                o.name = value.get<std::string>();
            } else if (key == "id") {
                if (!value.is_string()) expected(here, "string", value);
                addId(value.get_ref<const std::string&>(), index, here);
            } else if (key == "tag") {
                if (!value.is_string()) expected(here, "string", value);
                o.tag = value.get<std::string>();
            } else if (key == "layer") {
                o.layer = layer(value, here);
            } else if (key == "active") {
                if (!value.is_boolean()) expected(here, "boolean", value);
                o.active = value.get<bool>();
            } else if (key == "position") {
                o.position = vec3(value, here);
            } else if (key == "rotation") {
                o.rotation = Quat::euler(vec3(value, here));
            } else if (key == "scale") {
                o.scale = vec3(value, here);
            } else if (key == "children") {
                if (!value.is_array()) expected(here, "array of objects", value);
                children = &value;
            } else if (key == "components") {
                if (!value.is_array()) expected(here, "array of components", value);
                comps = &value;
            } else {
                fail(here, "unknown key " + inQuotes(key) +
                               " (an object has name, id, tag, layer, active, position, rotation, scale, "
                               "children, components)");
            }
        }
        // Components before children keep each object's components together in the flat list.
        plan_.objects[static_cast<std::size_t>(index)].firstComp = static_cast<int>(plan_.comps.size());
        if (comps) {
            const Path cat = at / "components";
            for (std::size_t i = 0; i < comps->size(); ++i) component((*comps)[i], cat / i);
            plan_.objects[static_cast<std::size_t>(index)].compCount =
                static_cast<int>(comps->size());
        }
        if (children) {
            const Path cat = at / "children";
            for (std::size_t i = 0; i < children->size(); ++i) object((*children)[i], cat / i, index);
        }
    }

    void addId(const std::string& id, int index, const Path& at) {
        if (id.empty() || id.find('/') != std::string::npos || id.front() == '#') {
            fail(at, "an id is a non-empty name without '/' and not starting with '#'");
        }
        auto [it, fresh] = ids_.try_emplace(id, index, at.str());
        if (!fresh) fail(at, "duplicate id " + inQuotes(id) + " (first at " + it->second.second + ")");
    }

    void component(const json& j, const Path& at) {
        if (!j.is_object()) expected(at, "component object with \"type\"", j);
        const auto t = j.find("type");
        if (t == j.end()) fail(at, "component without \"type\"");
        if (!t->is_string()) expected(at / "type", "string", *t);
        const std::string& name = t->get_ref<const std::string&>();
        const TypeInfo* type = registry().find(name);
        if (!type) fail(at / "type", "unknown type " + inQuotes(name));
        if (!type->isComponent) fail(at / "type", name + " is not a component type");
        if (!type->create) fail(at / "type", name + " cannot be made from a scene file");
        plan_.comps.emplace_back();
        plan_.comps.back().type = type;
        pending_.push_back({&j, at.str()});
    }

    // ---- component fields, once every object and component is known ---------------------------------

    void fields() {
        for (std::size_t k = 0; k < plan_.comps.size(); ++k) {
            CompPlan& cp = plan_.comps[k];
            const Path at{nullptr, pending_[k].path};
            const bool enabledIsField = cp.type->findField("enabled") != nullptr;
            for (const auto& [key, value] : pending_[k].j->items()) {
                if (key == "type") continue;
                const Path here = at / key;
                if (key == "enabled" && !enabledIsField) {
                    if (!value.is_boolean()) expected(here, "boolean", value);
                    cp.enabled = value.get<bool>();
                    continue;
                }
                const Field* f = cp.type->findField(key);
                if (!f) fail(here, "unknown field " + inQuotes(key) + " of " + cp.type->name);
                cp.fields.emplace_back(f, compile(value, *f->type, here));
            }
        }
    }

    Node compile(const json& j, const FieldType& t, const Path& at) {
        Node n;
        switch (t.kind) {
            case FieldKind::Bool:
                if (!j.is_boolean()) expected(at, "boolean", j);
                n.b = j.get<bool>();
                break;
            case FieldKind::Int: n.i = integer(j, at, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max());
                break;
            case FieldKind::Float:
            case FieldKind::Double:
                if (!j.is_number()) expected(at, "number", j);
                n.d = j.get<double>();
                break;
            case FieldKind::String:
                if (!j.is_string()) expected(at, "string", j);
                n.s = j.get<std::string>();
                break;
            case FieldKind::Vec3: n.v = vec3(j, at); break;
            case FieldKind::Color: n.c = color(j, at); break;
            case FieldKind::LayerMask: n.i = mask(j, at); break;
            case FieldKind::Key: n.i = key(j, at); break;
            case FieldKind::Enum: n.i = enumValue(j, t, at); break;
            case FieldKind::ObjectRef:
                if (j.is_null()) break;
                if (!j.is_string() || !j.get_ref<const std::string&>().starts_with('#')) {
                    expected(at, "object reference \"#id\" or null", j);
                }
                reference(j.get_ref<const std::string&>(), nullptr, at, &n.obj, &n.comp);
                if (n.comp >= 0) fail(at, "expected an object reference \"#id\", got a component reference");
                break;
            case FieldKind::ComponentRef: {
                const TypeInfo* want = t.recordType();
                if (!want) fail(at, "reference to a component type nobody registered (" + demangle(t.cpp.name()) + ")");
                if (j.is_null()) break;
                if (!j.is_string() || !j.get_ref<const std::string&>().starts_with('#')) {
                    expected(at, "component reference \"#id/" + want->name + "\" or null", j);
                }
                reference(j.get_ref<const std::string&>(), want, at, &n.obj, &n.comp);
                break;
            }
            case FieldKind::TemplateRef: templateRef(j, at, n); break;
            case FieldKind::AssetRef: assetRef(j, t, at, n); break;
            case FieldKind::List:
                if (!j.is_array()) expected(at, t.describe(), j);
                n.items.reserve(j.size());
                for (std::size_t i = 0; i < j.size(); ++i) n.items.push_back(compile(j[i], *t.element, at / i));
                break;
            case FieldKind::Array: array(j, t, at, n); break;
            case FieldKind::Record: record(j, t, at, n); break;
            case FieldKind::Value: value(j, at, n); break;
        }
        return n;
    }

    std::int64_t integer(const json& j, const Path& at, std::int64_t lo, std::int64_t hi) {
        std::int64_t v = 0;
        if (j.is_number_unsigned()) {
            const auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(hi)) fail(at, std::to_string(u) + " is out of range");
            v = static_cast<std::int64_t>(u);
        } else if (j.is_number_integer()) {
            v = j.get<std::int64_t>();
        } else if (j.is_number_float()) {
            const double d = j.get<double>();
            if (std::floor(d) != d || std::fabs(d) > 9e15) fail(at, "expected integer, got " + j.dump());
            v = static_cast<std::int64_t>(d);
        } else {
            expected(at, "integer", j);
        }
        if (v < lo || v > hi) fail(at, std::to_string(v) + " is out of range");
        return v;
    }

    float number(const json& j, const Path& at) {
        if (!j.is_number()) expected(at, "number", j);
        return j.get<float>();
    }

    Vec3 vec3(const json& j, const Path& at) {
        if (!j.is_array() || j.size() != 3) expected(at, "[x, y, z]", j);
        return {number(j[0], at / 0), number(j[1], at / 1), number(j[2], at / 2)};
    }

    Color color(const json& j, const Path& at) {
        if (j.is_string()) {
            const std::string& s = j.get_ref<const std::string&>();
            auto hex = [&](std::size_t i) -> float {
                auto digit = [&](char ch) -> int {
                    if (ch >= '0' && ch <= '9') return ch - '0';
                    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
                    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
                    fail(at, "bad colour " + inQuotes(s) + " (\"#rrggbb\" or \"#rrggbbaa\")");
                };
                return static_cast<float>(digit(s[i]) * 16 + digit(s[i + 1])) / 255.0f;
            };
            if (s.size() != 7 && s.size() != 9) fail(at, "bad colour " + inQuotes(s) + " (\"#rrggbb\" or \"#rrggbbaa\")");
            if (s[0] != '#') fail(at, "bad colour " + inQuotes(s) + " (\"#rrggbb\" or \"#rrggbbaa\")");
            return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        }
        if (!j.is_array() || (j.size() != 3 && j.size() != 4)) expected(at, "[r, g, b], [r, g, b, a] or \"#rrggbb\"", j);
        return {number(j[0], at / 0), number(j[1], at / 1), number(j[2], at / 2),
                j.size() == 4 ? number(j[3], at / 3) : 1.0f};
    }

    int layer(const json& j, const Path& at) {
        if (j.is_string()) {
            int index = 0;
            if (!Layers::find(j.get_ref<const std::string&>(), &index)) {
                fail(at, "unknown layer " + inQuotes(j.get_ref<const std::string&>()));
            }
            return index;
        }
        if (!j.is_number()) expected(at, "layer number or name", j);
        return static_cast<int>(integer(j, at, 0, Layers::count - 1));
    }

    std::int64_t mask(const json& j, const Path& at) {
        if (j.is_number()) return integer(j, at, 0, 0xFFFFFFFFll);
        if (!j.is_array()) expected(at, "layer mask (a number, or a list of layer names or numbers)", j);
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < j.size(); ++i) bits |= 1u << layer(j[i], at / i);
        return bits;
    }

    std::int64_t key(const json& j, const Path& at) {
        if (j.is_string()) {
            Key k{};
            if (!parseKey(j.get_ref<const std::string&>(), &k)) {
                fail(at, "unknown key name " + inQuotes(j.get_ref<const std::string&>()));
            }
            return static_cast<std::int64_t>(k);
        }
        if (!j.is_number()) expected(at, "key name or number", j);
        return integer(j, at, 0, kKeyCount - 1);
    }

    std::int64_t enumValue(const json& j, const FieldType& t, const Path& at) {
        const EnumInfo* info = t.enumInfo();
        const std::string what = info ? info->name : demangle(t.cpp.name());
        auto names = [&] {
            std::string s;
            for (const auto& [name, v] : info->values) s += (s.empty() ? "" : ", ") + name;
            return s;
        };
        if (j.is_string()) {
            int v = 0;
            if (!info) fail(at, what + " has no value names; give a number");
            if (!info->valueOf(j.get_ref<const std::string&>(), &v)) {
                fail(at, inQuotes(j.get_ref<const std::string&>()) + " is not a value of " + what + " (" + names() + ")");
            }
            return v;
        }
        if (!j.is_number()) expected(at, what + " name or number", j);
        const std::int64_t v = integer(j, at, std::numeric_limits<std::int32_t>::min(),
                                       std::numeric_limits<std::int32_t>::max());
        if (info && !info->nameOf(static_cast<int>(v))) {
            fail(at, std::to_string(v) + " is not a value of " + what + " (" + names() + ")");
        }
        return v;
    }

    // "#id" or "#id/Type". With `want`, a bare "#id" means the first component of that type.
    void reference(std::string_view text, const TypeInfo* want, const Path& at, int* obj, int* comp) {
        text.remove_prefix(1);
        const std::size_t slash = text.find('/');
        const std::string id(text.substr(0, slash));
        const auto it = ids_.find(id);
        if (it == ids_.end()) fail(at, "no object with id " + inQuotes(id) + " in this file");
        *obj = it->second.first;
        if (slash == std::string_view::npos && !want) return;
        const TypeInfo* type = want;
        if (slash != std::string_view::npos) {
            const std::string typeName(text.substr(slash + 1));
            type = registry().find(typeName);
            if (!type || !type->isComponent) fail(at, "unknown component type " + inQuotes(typeName));
            if (want && !type->isA(*want)) fail(at, typeName + " is not a " + want->name);
        }
        *comp = componentOn(*obj, *type);
        if (*comp < 0) fail(at, "object #" + id + " (" + pathOf(*obj) + ") has no " + type->name);
    }

    int componentOn(int obj, const TypeInfo& type) const {
        const ObjPlan& o = plan_.objects[static_cast<std::size_t>(obj)];
        for (int k = o.firstComp; k < o.firstComp + o.compCount; ++k) {
            if (plan_.comps[static_cast<std::size_t>(k)].type->isA(type)) return k;
        }
        return -1;
    }

    std::string pathOf(int obj) const {
        std::string p;
        for (int i = obj; i >= 0; i = plan_.objects[static_cast<std::size_t>(i)].parent) {
            p.insert(0, "/" + plan_.objects[static_cast<std::size_t>(i)].name);
        }
        return p;
    }

    void templateRef(const json& j, const Path& at, Node& n) {
        if (j.is_null()) return;
        if (!j.is_string() || !j.get_ref<const std::string&>().starts_with("template:")) {
            expected(at, "\"template:Name\" or null", j);
        }
        n.s = j.get_ref<const std::string&>().substr(9);
        std::string error;
        n.tpl = Templates::get().find(n.s, &error);
        if (!n.tpl) fail(at, "template " + n.s + ": " + error);
    }

    void assetRef(const json& j, const FieldType& t, const Path& at, Node& n) {
        if (j.is_null()) return;
        if (!j.is_string() || !j.get_ref<const std::string&>().starts_with("asset:")) {
            expected(at, "\"asset:path\" or null", j);
        }
        n.s = j.get_ref<const std::string&>().substr(6);
        if (!safeAssetPath(n.s)) fail(at, "asset path " + inQuotes(n.s) + " must stay inside the asset folder");
        Assets& assets = Assets::get();
        if (!assets.hasLoader(t.cpp)) {
            // That kind of asset has no loader yet (headless builds, tools): keep the path, say so once.
            static std::set<std::type_index> warned;
            if (warned.insert(t.cpp).second) {
                Log::warning("no loader for " + demangle(t.cpp.name()) + " assets: their paths are kept, the assets not loaded");
            }
            return;
        }
        std::string error;
        n.asset = assets.load(t.cpp, n.s, &error);
        if (!n.asset) fail(at, "asset " + n.s + ": " + error);
    }

    void array(const json& j, const FieldType& t, const Path& at, Node& n) {
        auto put = [&](std::size_t index, const json& v, const Path& here) {
            if (index >= t.count) {
                fail(here, "index " + std::to_string(index) + " out of range (" + t.describe() + ")");
            }
            n.slots.push_back(index);
            n.items.push_back(compile(v, *t.element, here));
        };
        if (j.is_array()) {
            for (std::size_t i = 0; i < j.size(); ++i) put(i, j[i], at / i);
            return;
        }
        // {"2": value} sets one entry and leaves the others as the component made them.
        if (!j.is_object()) expected(at, t.describe() + " (a list, or an object of index: value)", j);
        for (const auto& [k, v] : j.items()) {
            const Path here = at / k;
            char* end = nullptr;
            const unsigned long index = std::strtoul(k.c_str(), &end, 10);
            if (k.empty() || *end || !std::isdigit(static_cast<unsigned char>(k[0]))) fail(here, "expected an index");
            put(index, v, here);
        }
    }

    void record(const json& j, const FieldType& t, const Path& at, Node& n) {
        const TypeInfo* type = t.recordType();
        if (!type) fail(at, "record type nobody registered (" + demangle(t.cpp.name()) + ")");
        if (!j.is_object()) expected(at, type->name + " object", j);
        n.record = type;
        for (const auto& [key, value] : j.items()) {
            const Path here = at / key;
            const Field* f = type->findField(key);
            if (!f) fail(here, "unknown field " + inQuotes(key) + " of " + type->name);
            n.fields.push_back(f);
            n.items.push_back(compile(value, *f->type, here));
        }
        if (type == binding_) checkBinding(n, at);
        if (type->validate) n.where = at.str();
    }

    const Node* member(const Node& rec, std::string_view name) const {
        for (std::size_t i = 0; i < rec.fields.size(); ++i) {
            if (rec.fields[i]->name == name) return &rec.items[i];
        }
        return nullptr;
    }

    // A binding is checked here, against the file's own objects, so a typo refuses the scene before
    // anything is built.
    void checkBinding(const Node& rec, const Path& at) {
        const Node* target = member(rec, "target");
        const Node* comp = member(rec, "component");
        const Node* op = member(rec, "op");
        const Node* arg = member(rec, "arg");
        if (!target || target->obj < 0) fail(at / "target", "binding has no target object");
        if (!comp) fail(at, "binding names no component type");
        const TypeInfo* type = registry().find(comp->s);
        if (!type || !type->isComponent) fail(at / "component", "binding names unknown component type " + inQuotes(comp->s));
        if (componentOn(target->obj, *type) < 0) {
            fail(at / "component", "binding target " + pathOf(target->obj) + " has no " + type->name);
        }
        if (!op) fail(at, "binding names no operation");
        const bool hasArg = arg && !arg->value.isNone();
        const Op* found = pickOp(*type, findName(op->s), hasArg);
        if (!found) fail(at / "op", "binding names unknown operation " + type->name + "." + op->s);
        if (hasArg && found->arity == 1) {
            if (found->argKind == Value::Kind::Data) {
                fail(at / "arg", "operation " + found->name + " takes an event record, which a binding cannot give");
            }
            Value converted;
            std::string error;
            if (!detail::convertArg(arg->value, found->argKind, converted, &error)) {
                fail(at / "arg", type->name + "." + found->name + ": " + error);
            }
        }
    }

    void value(const json& j, const Path& at, Node& n) {
        switch (j.type()) {
            case json::value_t::null: return;
            case json::value_t::boolean: n.value = Value::of(j.get<bool>()); return;
            case json::value_t::number_integer:
            case json::value_t::number_unsigned:
                n.value = Value::of(static_cast<int>(integer(j, at, std::numeric_limits<std::int32_t>::min(),
                                                             std::numeric_limits<std::int32_t>::max())));
                return;
            case json::value_t::number_float: n.value = Value::of(j.get<float>()); return;
            case json::value_t::string: {
                const std::string& s = j.get_ref<const std::string&>();
                if (s.starts_with("##")) {
                    n.value = Value::of(s.substr(1));  // "##x" is the text "#x"
                } else if (s.starts_with('#')) {
                    reference(s, nullptr, at, &n.obj, &n.comp);
                    n.value.kind = n.comp >= 0 ? Value::Kind::Component : Value::Kind::Object;
                } else {
                    n.value = Value::of(s);
                }
                return;
            }
            default: expected(at, "boolean, number, string, \"#id\" or null", j);
        }
    }

    ScenePlan& plan_;
    const TypeInfo* binding_;
    std::unordered_map<std::string, std::pair<int, std::string>> ids_;  // id -> object, where first seen
    std::vector<Pending> pending_;                                     // parallel to plan_.comps
};

// ---- building ---------------------------------------------------------------------------------------

struct Builder {
    std::vector<Object*> objs;
    std::vector<Component*> comps;
    std::vector<std::pair<const Node*, void*>> checks;

    void apply(const Node& n, const FieldType& t, void* dst) {
        switch (t.kind) {
            case FieldKind::Bool: *static_cast<bool*>(dst) = n.b; break;
            case FieldKind::Int: *static_cast<std::int32_t*>(dst) = static_cast<std::int32_t>(n.i); break;
            case FieldKind::Float: *static_cast<float*>(dst) = static_cast<float>(n.d); break;
            case FieldKind::Double: *static_cast<double*>(dst) = n.d; break;
            case FieldKind::String: *static_cast<std::string*>(dst) = n.s; break;
            case FieldKind::Vec3: *static_cast<Vec3*>(dst) = n.v; break;
            case FieldKind::Color: *static_cast<Color*>(dst) = n.c; break;
            case FieldKind::LayerMask: static_cast<LayerMask*>(dst)->bits = static_cast<std::uint32_t>(n.i); break;
            case FieldKind::Key: *static_cast<Key*>(dst) = static_cast<Key>(n.i); break;
            case FieldKind::Enum: t.setEnum(dst, static_cast<int>(n.i)); break;
            case FieldKind::ObjectRef:
                static_cast<RefBase*>(dst)->assign(n.obj >= 0 ? objs[static_cast<std::size_t>(n.obj)] : nullptr);
                break;
            case FieldKind::ComponentRef:
                static_cast<RefBase*>(dst)->assign(n.comp >= 0 ? comps[static_cast<std::size_t>(n.comp)] : nullptr);
                break;
            case FieldKind::TemplateRef: {
                auto* ref = static_cast<TemplateRef*>(dst);
                ref->name = n.s;
                ref->tpl = n.tpl;
                break;
            }
            case FieldKind::AssetRef:
                *t.assetPath(dst) = n.s;
                t.setAsset(dst, n.asset);
                break;
            case FieldKind::List:
                t.resize(dst, n.items.size());
                for (std::size_t i = 0; i < n.items.size(); ++i) apply(n.items[i], *t.element, t.at(dst, i));
                break;
            case FieldKind::Array:
                for (std::size_t i = 0; i < n.items.size(); ++i) apply(n.items[i], *t.element, t.at(dst, n.slots[i]));
                break;
            case FieldKind::Record:
                for (std::size_t i = 0; i < n.items.size(); ++i) {
                    apply(n.items[i], *n.fields[i]->type, n.fields[i]->in(dst));
                }
                if (n.record && n.record->validate) checks.emplace_back(&n, dst);
                break;
            case FieldKind::Value: {
                auto* v = static_cast<Value*>(dst);
                *v = n.value;
                if (n.comp >= 0) v->ref.assign(comps[static_cast<std::size_t>(n.comp)]);
                else if (n.obj >= 0) v->ref.assign(objs[static_cast<std::size_t>(n.obj)]);
                break;
            }
        }
    }
};

}  // namespace

bool parseSceneJson(const std::string& text, const std::string& label, json* out, std::string* error) {
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        *error = label + ": empty file";
        return false;
    }
    try {
        *out = json::parse(text);
        return true;
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        const std::string at = "parse error at ";
        if (const std::size_t p = what.find(at); p != std::string::npos) what = what.substr(p + at.size());
        *error = label + ": " + what;
        return false;
    }
}

namespace {
std::shared_ptr<const ScenePlan> compile(const json& doc, const std::string& label, bool single, std::string* error) {
    auto plan = std::make_shared<ScenePlan>();
    plan->label = label;
    try {
        Compiler c(*plan);
        if (single) c.single(doc);
        else c.scene(doc);
    } catch (const Fault& f) {
        *error = label + ": " + (f.path.empty() ? "" : f.path + ": ") + f.what;
        return nullptr;
    } catch (const json::exception& e) {
        *error = label + ": " + e.what();
        return nullptr;
    }
    return plan;
}
}  // namespace

std::shared_ptr<const ScenePlan> compileScene(const json& doc, const std::string& label, std::string* error) {
    return compile(doc, label, false, error);
}

std::shared_ptr<const ScenePlan> compileTemplate(const json& doc, const std::string& label, std::string* error) {
    return compile(doc, label, true, error);
}

std::size_t planObjectCount(const ScenePlan& plan) { return plan.objects.size(); }

Object* buildPlan(const ScenePlan& plan, Engine& engine, Object* parent) {
    Builder b;
    b.objs.resize(plan.objects.size());
    b.comps.resize(plan.comps.size());
    for (std::size_t i = 0; i < plan.objects.size(); ++i) {
        const ObjPlan& p = plan.objects[i];
        Object* o = engine.createObject(p.name, p.parent >= 0 ? b.objs[static_cast<std::size_t>(p.parent)] : parent);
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
        for (const auto& [field, node] : plan.comps[k].fields) b.apply(node, *field->type, field->in(static_cast<void*>(c)));
    }
    for (const auto& [node, record] : b.checks) {
        std::string error;
        if (!node->record->validate(record, &error)) Log::error(plan.label + ": " + node->where + ": " + error);
    }
    return b.objs.empty() ? nullptr : b.objs.front();
}

}  // namespace cb
