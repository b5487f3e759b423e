/*
 * Compiles scene or template JSON into a flat plan and builds objects from such a plan, as often
 * as asked. Compiler walks the object tree first, gathering objects, ids and component types, and
 * compiles component fields after that, so a reference can name an object further down the file. A
 * fault throws JsonFault, which compile() turns into one message and no plan. buildPlan works in
 * the same order: objects and components, then field values, then the checks that records make of
 * themselves. Building only reads the plan.
 */
#include "platform/engine/ScenePlan.h"

#include <charconv>
#include <limits>
#include <unordered_map>
#include <vector>

#include "platform/engine/Binding.h"
#include "platform/engine/Engine.h"
#include "platform/engine/JsonDoc.h"
#include "platform/engine/JsonFields.h"

namespace cb {

namespace {

// Means "not set" in an index, where 0 is already a valid position.
constexpr std::uint32_t kNone = ~0u;

// A compiled field value, small because large scenes have tens of thousands. Children of lists,
// arrays and records sit together in the plan's node list; strings, values, templates and assets in
// lists of their own.
struct Node {
    struct RefTo {
        int obj, comp;
    };
    // The node doesn't record which member is in use; that follows from the kind of the field it
    // is for. Compiler::compile and Builder::apply must therefore agree on the member for each
    // FieldKind.
    union {
        bool b;
        std::int64_t i;  // Int, Key, Enum, LayerMask bits
        double d;        // Float, Double
        float f[4];      // Vec3, Color
        RefTo ref;       // ObjectRef, ComponentRef, Value: plan object and plan component, -1 for none
    };
    // Children in plan.nodes (List, Array, Map, Record); or for String the string, for TemplateRef the
    // name and (count) the template, for AssetRef the path and (count) the asset, for Value the value.
    std::uint32_t first = kNone, count = kNone;
    const Field* field = nullptr;  // a member of a Record: the field it sets
    std::uint32_t slot = 0;        // a member of an Array: the index it sets; of a Map: its key (a string)
    std::uint32_t where = kNone;   // a Record that checks itself once built: its JSON path (a string)
    Node() : i(0) {}
};

struct CompPlan {
    const TypeInfo* type = nullptr;
    // Set from "enabled" in the file only when the type has no field of that name itself.
    bool enabled = true;
    std::uint32_t first = 0, count = 0;  // field nodes
};

// The initial values are what an object gets for keys the file leaves out.
struct ObjPlan {
    std::string name = "Object";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::one();
    // Index in ScenePlan::objects. An object with -1 goes under the parent that buildPlan is
    // given.
    int parent = -1;
    int slot = 0;  // place in the parent's "children" (or in "objects")
    // A range of ScenePlan::comps: firstComp 4 with compCount 2 means entries 4 and 5.
    int firstComp = 0, compCount = 0;
};

}  // namespace

// Nodes refer to the other lists by index, so these can grow during compiling without breaking a
// node. The plan shares ownership of its templates and assets. Types and fields are plain pointers
// into the registry, whose entries must stay in place as long as a plan is in use.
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

// Spells out where a component's fields start: the place of its plan object in the file.
class ComponentPath : public JsonPathStart {
  public:
    // Holds two indexes and makes the text only when str() is called, so a component that needs no
    // path costs no string.
    ComponentPath(const Compiler& c, int obj, int comp) : c_(c), obj_(obj), comp_(comp) {}
    std::string str() const override;

  private:
    const Compiler& c_;
    int obj_, comp_;
};

class Compiler {
  public:
    // single is for a template, whose file is the one root object itself, without an "objects"
    // list around it. binding_ is null if Binding isn't registered; record() then treats no record
    // as a binding.
    Compiler(Engine& engine, ScenePlan& plan, bool single)
        : engine_(engine), plan_(plan), single_(single), binding_(registry().find<Binding>()) {}

    void scene(const JsonValue& doc) {
        const JsonPath root;
        // expectedAt and failAt throw and don't return; the code after such a check relies on
        // that.
        if (!doc.isObject()) expectedAt(root, "an object with \"objects\"", doc);
        for (std::size_t i = 0; i < doc.size(); ++i) {
            if (doc.key(i) != "objects") {
                failAt(root / doc.key(i),
                       "unknown key " + inQuotes(doc.key(i)) + " (a scene has \"objects\")");
            }
        }
        if (!doc.has("objects")) failAt(root, "missing \"objects\"");
        const JsonValue list = doc.get("objects");
        const JsonPath at = root / "objects";
        if (!list.isArray()) expectedAt(at, "array of objects", list);
        // Counts just the top level, so the vector may still grow, and move its elements, when
        // children are added.
        plan_.objects.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) object(list[i], at / i, -1, static_cast<int>(i));
        // Only now are all ids and components known, which reference() and componentOn() need.
        fields();
    }

    void single(const JsonValue& doc) {
        object(doc, JsonPath(), -1, 0);
        fields();
    }

    // Where an object (and one of its components) sits in the file.
    std::string objectPath(int obj, int comp) const {
        // Climbs from the object to its root and puts each step in front. The second child of the
        // fourth top object gives "/objects/3/children/1", and comp 0 adds "/components/0". In a
        // template the root adds nothing, so the same child of the root is "/children/1".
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
    // A component's JSON, put aside until fields(). obj is its plan object, slot its place in that
    // object's "components".
    struct Pending {
        JsonValue j;
        int obj, slot;
    };

    // ---- the object tree: names, transforms, ids and component types -----------------------------

    void object(const JsonValue& j, const JsonPath& at, int parent, int slot) {
        if (!j.isObject()) expectedAt(at, "object", j);
        const int index = static_cast<int>(plan_.objects.size());
        plan_.objects.emplace_back();
        // Valid only until plan_.objects grows. The recursion into children adds to it, so o must
        // not be used from there on.
        ObjPlan* o = &plan_.objects.back();
        o->parent = parent;
        o->slot = slot;
        // Given j just to start from some value; they are read only when the flags below are set.
        JsonValue children(j), comps(j);
        bool hasChildren = false, hasComps = false;
        for (std::size_t m = 0; m < j.size(); ++m) {
            const std::string_view key = j.key(m);
            const JsonValue value = j.value(m);
            const JsonPath here = at / key;
            if (key == "name") {
                o->name = readString(value, here);
            } else if (key == "id") {
                addId(readString(value, here), index, here);
            } else if (key == "tag") {
                o->tag = readString(value, here);
            } else if (key == "layer") {
                o->layer = readLayer(value, here);
            } else if (key == "active") {
                o->active = readBool(value, here);
            } else if (key == "position") {
                o->position = readVec3(value, here);
            } else if (key == "rotation") {
                o->rotation = Quat::euler(readVec3(value, here));
            } else if (key == "scale") {
                o->scale = readVec3(value, here);
            } else if (key == "children") {
                if (!value.isArray()) expectedAt(here, "array of objects", value);
                // Kept for after the loop, so the order of "children" and "components" in the file
                // makes no difference.
                children = value;
                hasChildren = true;
            } else if (key == "components") {
                if (!value.isArray()) expectedAt(here, "array of components", value);
                comps = value;
                hasComps = true;
            } else {
                failAt(here, "unknown key " + inQuotes(key) +
                                 " (an object has name, id, tag, layer, active, position, rotation, scale, "
                                 "children, components)");
            }
        }
        // Components before children keep each object's components together in the flat list.
        o->firstComp = static_cast<int>(plan_.comps.size());
        if (hasComps) {
            // component() adds exactly one entry to plan_.comps or throws, so this count matches
            // the range.
            o->compCount = static_cast<int>(comps.size());
            const JsonPath cat = at / "components";
            for (std::size_t i = 0; i < comps.size(); ++i)
                component(comps[i], cat / i, index, static_cast<int>(i));
        }
        if (hasChildren) {
            const JsonPath cat = at / "children";
            for (std::size_t i = 0; i < children.size(); ++i)
                object(children[i], cat / i, index, static_cast<int>(i));
        }
    }

    void addId(std::string_view id, int index, const JsonPath& at) {
        // In a reference '/' separates the id from a type, so an id holding one could never be
        // reached.
        if (id.empty() || id.find('/') != std::string_view::npos || id.front() == '#') {
            failAt(at, "an id is a non-empty name without '/' and not starting with '#'");
        }
        // try_emplace leaves the first holder in place, so the message can say where it is.
        auto [it, fresh] = ids_.try_emplace(id, index);
        if (!fresh)
            failAt(at, "duplicate id " + inQuotes(id) + " (first at " + objectPath(it->second, -1) + "/id)");
    }

    void component(const JsonValue& j, const JsonPath& at, int obj, int slot) {
        if (!j.isObject()) expectedAt(at, "component object with \"type\"", j);
        if (!j.has("type")) failAt(at, "component without \"type\"");
        const std::string_view name = readString(j.get("type"), at / "type");
        const TypeInfo* type = registry().find(name);
        if (!type) failAt(at / "type", "unknown type " + inQuotes(name));
        if (!type->isComponent) failAt(at / "type", std::string(name) + " is not a component type");
        // Registry::add sets create only for types that can be default-constructed and are not
        // abstract.
        if (!type->create) failAt(at / "type", std::string(name) + " cannot be made from a scene file");
        plan_.comps.emplace_back();
        plan_.comps.back().type = type;
        // Has to go along with the new plan_.comps entry, as fields() reads both lists with one
        // index.
        pending_.push_back({j, obj, slot});
    }

    // ---- component fields, once every object and component is known ---------------------------------

    void fields() {
        for (std::size_t k = 0; k < plan_.comps.size(); ++k) {
            const Pending& p = pending_[k];
            const TypeInfo& type = *plan_.comps[k].type;
            // at.start points to this local, so at and the paths made from it are good for this
            // turn of the loop only.
            const ComponentPath start(*this, p.obj, p.slot);
            JsonPath at;
            at.start = &start;
            // A type that registers its own "enabled" field gets the value there, like any other
            // field; otherwise the key switches the component itself.
            const bool enabledIsField = type.findField("enabled") != nullptr;
            const std::size_t base = scratch_.size();
            for (std::size_t m = 0; m < p.j.size(); ++m) {
                const std::string_view key = p.j.key(m);
                if (key == "type") continue;
                const JsonValue value = p.j.value(m);
                const JsonPath here = at / key;
                if (key == "enabled" && !enabledIsField) {
                    plan_.comps[k].enabled = readBool(value, here);
                    continue;
                }
                const Field* f = type.findField(key);
                if (!f) failAt(here, "unknown field " + inQuotes(key) + " of " + type.name);
                Node n = compile(value, *f->type, here);
                n.field = f;
                scratch_.push_back(n);
            }
            // Must come before flush, which takes the fields out of scratch_.
            if (type.hasRequired) requireFields(type, base, at);
            std::tie(plan_.comps[k].first, plan_.comps[k].count) = flush(base);
        }
    }

    // Refuses a component or record that leaves out a field it must have; its fields are the nodes
    // gathered since `base`.
    void requireFields(const TypeInfo& type, std::size_t base, const JsonPath& at) {
        for (const Field& f : type.fields) {
            if (!f.required) continue;
            bool given = false;
            // Compares Field addresses, so a node's field has to point into type.fields itself. A
            // field the file sets to null has a node and counts as given.
            for (std::size_t i = base; i < scratch_.size() && !given; ++i) given = scratch_[i].field == &f;
            if (!given) failAt(at / f.name, "missing");
        }
    }

    // Moves the nodes gathered since `base` to the plan, together.
    std::pair<std::uint32_t, std::uint32_t> flush(std::size_t base) {
        // With 10 nodes in the plan, 5 in scratch_ and base 3, the last two become plan nodes 10
        // and 11, the result is {10, 2} and scratch_ is back to 3. With nothing gathered the count
        // is 0 and first is never followed.
        const auto first = static_cast<std::uint32_t>(plan_.nodes.size());
        const auto count = static_cast<std::uint32_t>(scratch_.size() - base);
        plan_.nodes.insert(plan_.nodes.end(), scratch_.begin() + static_cast<std::ptrdiff_t>(base),
                           scratch_.end());
        scratch_.resize(base);
        return {first, count};
    }

    // Returns an index because a pointer would break when the list grows. Equal strings are stored
    // again, not shared.
    std::uint32_t keep(std::string_view s) {
        plan_.strings.emplace_back(s);
        return static_cast<std::uint32_t>(plan_.strings.size() - 1);
    }

    // Returns the node instead of storing it: its children have to be in the plan before it gets a
    // place, and the caller still sets its field or slot. Calls itself for the elements of lists,
    // arrays, maps and records.
    Node compile(const JsonValue& j, const FieldType& t, const JsonPath& at) {
        Node n;
        switch (t.kind) {
            case FieldKind::Bool:
                n.b = readBool(j, at);
                break;
            case FieldKind::Int:
                // Limited to 32 bits, because apply() narrows the number to std::int32_t.
                n.i = readInteger(j, at, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max());
                break;
            case FieldKind::Float:
                n.d = readFloat(j, at);
                break;
            case FieldKind::Double:
                n.d = readNumber(j, at);
                break;
            case FieldKind::String:
                n.first = keep(readString(j, at));
                break;
            case FieldKind::Vec3: {
                const Vec3 v = readVec3(j, at);
                n.f[0] = v.x, n.f[1] = v.y, n.f[2] = v.z;
                break;
            }
            case FieldKind::Color: {
                const Color c = readColor(j, at);
                n.f[0] = c.r, n.f[1] = c.g, n.f[2] = c.b, n.f[3] = c.a;
                break;
            }
            case FieldKind::LayerMask:
                n.i = readLayerMask(j, at);
                break;
            case FieldKind::Key:
                n.i = static_cast<std::int64_t>(readKey(j, at));
                break;
            case FieldKind::Enum:
                n.i = readEnum(j, t, at);
                break;
            case FieldKind::ObjectRef:
                // {-1, -1} is the null reference: apply() finds no target for it and assigns null.
                n.ref = {-1, -1};
                if (j.isNull()) break;
                if (!j.isString() || !j.str().starts_with('#'))
                    expectedAt(at, "object reference \"#id\" or null", j);
                // Without a wanted type a bare "#id" leaves comp at -1. "#id/Type" would set it,
                // which the next check refuses.
                reference(j.str().substr(1), nullptr, at, n.ref);
                if (n.ref.comp >= 0)
                    failAt(at, "expected an object reference \"#id\", got a component reference");
                break;
            case FieldKind::ComponentRef: {
                n.ref = {-1, -1};
                // Asked before the null check, so a field of an unregistered component type is
                // refused even when the file says null.
                const TypeInfo* want = t.recordType();
                if (!want)
                    failAt(at, "reference to a component type nobody registered (" + demangle(t.cpp.name()) +
                                   ")");
                if (j.isNull()) break;
                if (!j.isString() || !j.str().starts_with('#')) {
                    expectedAt(at, "component reference \"#id/" + want->name + "\" or null", j);
                }
                reference(j.str().substr(1), want, at, n.ref);
                break;
            }
            case FieldKind::TemplateRef: {
                std::string name;
                // This can compile a further template file before it returns, through the finder
                // set on the engine. Without a template, first stays kNone and apply() clears the
                // field.
                std::shared_ptr<const Template> tpl = readTemplateRef(j, at, &engine_.templates(), &name);
                if (!tpl) break;
                n.first = keep(name);
                plan_.templates.push_back(std::move(tpl));
                n.count = static_cast<std::uint32_t>(plan_.templates.size() - 1);
                break;
            }
            case FieldKind::AssetRef: {
                std::string path;
                std::shared_ptr<Asset> asset;
                // There are three outcomes: no asset named leaves first and count at kNone; a path
                // without a loaded asset sets first alone; a loaded asset sets both.
                if (!readAssetRef(j, t, at, AssetPaths::Marked, &engine_.assets(), &path, &asset)) break;
                n.first = keep(path);
                if (!asset) break;
                plan_.assets.push_back(std::move(asset));
                n.count = static_cast<std::uint32_t>(plan_.assets.size() - 1);
                break;
            }
            case FieldKind::List: {
                if (!j.isArray()) expectedAt(at, t.describe(), j);
                // Nested lists share scratch_, each flushing only what lies above its own base.
                // For [[1, 2], [3]] in an empty plan the inner lists become nodes 0-1 and node 2,
                // and the outer list then gets nodes 3-4, so its elements lie side by side.
                const std::size_t base = scratch_.size();
                for (std::size_t i = 0; i < j.size(); ++i)
                    scratch_.push_back(compile(j[i], *t.element, at / i));
                std::tie(n.first, n.count) = flush(base);
                break;
            }
            case FieldKind::Array:
                array(j, t, at, n);
                break;
            case FieldKind::Map: {
                if (!j.isObject()) expectedAt(at, t.describe() + " (an object of name: value)", j);
                const std::size_t base = scratch_.size();
                for (std::size_t m = 0; m < j.size(); ++m) {
                    Node item = compile(j.value(m), *t.element, at / j.key(m));
                    // The key is stored as a string in the plan, since apply() looks the entry up
                    // by name.
                    item.slot = keep(j.key(m));
                    scratch_.push_back(item);
                }
                std::tie(n.first, n.count) = flush(base);
                break;
            }
            case FieldKind::Record:
                record(j, t, at, n);
                break;
            case FieldKind::Value:
                value(j, at, n);
                break;
        }
        return n;
    }

    // "id" or "id/Type" (after the '#'). With `want`, a bare "id" means the first component of that type.
    void reference(std::string_view text, const TypeInfo* want, const JsonPath& at, Node::RefTo& out) {
        // "ui/Button" gives id "ui" and type name "Button". Without a slash find returns npos, and
        // substr then takes the whole text as the id.
        const std::size_t slash = text.find('/');
        const std::string_view id = text.substr(0, slash);
        const auto it = ids_.find(id);
        if (it == ids_.end()) failAt(at, "no object with id " + inQuotes(id) + " in this file");
        out.obj = it->second;
        // The object alone is meant; comp keeps the -1 the caller put there.
        if (slash == std::string_view::npos && !want) return;
        const TypeInfo* type = want;
        if (slash != std::string_view::npos) {
            const std::string_view typeName = text.substr(slash + 1);
            type = registry().find(typeName);
            if (!type || !type->isComponent) failAt(at, "unknown component type " + inQuotes(typeName));
            // A type derived from the wanted one is accepted.
            if (want && !type->isA(*want)) failAt(at, std::string(typeName) + " is not a " + want->name);
        }
        // Settled while compiling: if several components fit, the one listed first in the file is
        // taken.
        out.comp = componentOn(out.obj, *type);
        if (out.comp < 0)
            failAt(at, "object #" + std::string(id) + " (" + namesOf(out.obj) + ") has no " + type->name);
    }

    // Returns an index in plan_.comps, not the place within the object, or -1 if none fits.
    // Components of a derived type fit too. Right only once the whole object tree has been read.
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

    void array(const JsonValue& j, const FieldType& t, const JsonPath& at, Node& n) {
        const std::size_t base = scratch_.size();
        auto put = [&](std::size_t index, const JsonValue& v, const JsonPath& here) {
            // For an array of 4, indexes 0 to 3 pass. A shorter list is accepted, and the entries
            // it doesn't reach keep what the component gave them.
            if (index >= t.count)
                failAt(here, "index " + std::to_string(index) + " out of range (" + t.describe() + ")");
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
                const JsonPath here = at / k;
                std::size_t index = 0;
                // from_chars takes no sign or leading space for an unsigned number, so "-1" and "
                // 1" fail here. "2x" parses as 2 but stops before the end of the key, which the
                // next test catches, along with numbers too large for the type.
                const auto r = std::from_chars(k.data(), k.data() + k.size(), index);
                if (k.empty() || r.ec != std::errc() || r.ptr != k.data() + k.size())
                    failAt(here, "expected an index");
                put(index, j.value(m), here);
            }
        } else {
            expectedAt(at, t.describe() + " (a list, or an object of index: value)", j);
        }
        std::tie(n.first, n.count) = flush(base);
    }

    void record(const JsonValue& j, const FieldType& t, const JsonPath& at, Node& n) {
        const TypeInfo* type = t.recordType();
        if (!type) failAt(at, "record type nobody registered (" + demangle(t.cpp.name()) + ")");
        const std::size_t base = scratch_.size();
        // Such a record is written as a list with its values in field order. The length must match
        // the number of fields, so no field can be left out and requireFields isn't needed.
        if (type->asList) {
            if (!j.isArray() || j.size() != type->fields.size()) expectedAt(at, listForm(*type), j);
            for (std::size_t i = 0; i < j.size(); ++i) {
                Node item = compile(j[i], *type->fields[i].type, at / i);
                item.field = &type->fields[i];
                scratch_.push_back(item);
            }
        } else {
            if (!j.isObject()) expectedAt(at, type->name + " object", j);
            for (std::size_t m = 0; m < j.size(); ++m) {
                const std::string_view key = j.key(m);
                const JsonPath here = at / key;
                const Field* f = type->findField(key);
                if (!f) failAt(here, "unknown field " + inQuotes(key) + " of " + type->name);
                Node item = compile(j.value(m), *f->type, here);
                item.field = f;
                scratch_.push_back(item);
            }
            // Before flush, as in fields(): the members are looked for in scratch_.
            if (type->hasRequired) requireFields(*type, base, at);
        }
        // The check that follows needs this done, because member() reads the record's fields from
        // plan_.nodes.
        std::tie(n.first, n.count) = flush(base);
        // Bindings are checked in full here; other records that check themselves do so once built.
        if (type == binding_)
            checkBinding(n, at);
        else if (type->validate || type->onRead)
            n.where = keep(at.str());
    }

    // rec must already have its members in plan_.nodes. The result points into that vector and is
    // good until more nodes are added; null means the file didn't give the member.
    const Node* member(const Node& rec, std::string_view name) const {
        for (std::uint32_t i = 0; i < rec.count; ++i) {
            const Node& item = plan_.nodes[rec.first + i];
            if (item.field->name == name) return &item;
        }
        return nullptr;
    }

    // A binding is checked against the file's own objects, so a typo refuses the scene before anything
    // is built.
    void checkBinding(const Node& rec, const JsonPath& at) {
        const Node* target = member(rec, "target");
        const Node* comp = member(rec, "component");
        const Node* op = member(rec, "op");
        const Node* arg = member(rec, "arg");
        // A target left out and a target of null are refused alike.
        if (!target || target->ref.obj < 0) failAt(at / "target", "binding has no target object");
        if (!comp) failAt(at, "binding names no component type");
        const std::string& typeName = plan_.strings[comp->first];
        const TypeInfo* type = registry().find(typeName);
        if (!type || !type->isComponent)
            failAt(at / "component", "binding names unknown component type " + inQuotes(typeName));
        if (componentOn(target->ref.obj, *type) < 0) {
            failAt(at / "component", "binding target " + namesOf(target->ref.obj) + " has no " + type->name);
        }
        if (!op) failAt(at, "binding names no operation");
        const std::string& opName = plan_.strings[op->first];
        // An argument that is left out and one that holds no value both count as no argument when
        // the operation is picked.
        const Value* argValue = arg && arg->first != kNone ? &plan_.values[arg->first] : nullptr;
        const bool hasArg = argValue && !argValue->isNone();
        const Op* found = pickOp(*type, findName(opName), hasArg);
        if (!found) failAt(at / "op", "binding names unknown operation " + type->name + "." + opName);
        if (hasArg && found->arity == 1) {
            if (found->argKind == Value::Kind::Data) {
                failAt(at / "arg",
                       "operation " + found->name + " takes an event record, which a binding cannot give");
            }
            // The converted value is thrown away; the conversion is tried here just to find out
            // whether it works.
            Value converted;
            std::string error;
            if (!detail::convertArg(*argValue, found->argKind, converted, &error)) {
                failAt(at / "arg", type->name + "." + found->name + ": " + error);
            }
        }
    }

    void value(const JsonValue& j, const JsonPath& at, Node& n) {
        n.ref = {-1, -1};
        bool isRef = false;
        // readValue can tell that the text is an "#id" but not what it names, so the reference is
        // looked up here and the value's kind set to match. The object itself exists only in a
        // build, where apply() fills it in.
        Value v = readValue(j, at, &isRef);
        if (isRef) {
            reference(j.str().substr(1), nullptr, at, n.ref);
            v.kind = n.ref.comp >= 0 ? Value::Kind::Component : Value::Kind::Object;
        }
        plan_.values.push_back(std::move(v));
        n.first = static_cast<std::uint32_t>(plan_.values.size() - 1);
    }

    Engine& engine_;  // whose templates and assets the file's references name
    ScenePlan& plan_;
    bool single_;
    const TypeInfo* binding_;
    // The keys are views of text handed out by readString, so the JsonDoc must outlive the
    // Compiler.
    std::unordered_map<std::string_view, int> ids_;
    std::vector<Pending> pending_;  // parallel to plan_.comps
    std::vector<Node> scratch_;     // children being gathered, innermost last
};

std::string ComponentPath::str() const {
    return c_.objectPath(obj_, comp_);
}

// ---- building ---------------------------------------------------------------------------------------

struct Builder {
    const ScenePlan& plan;
    // Indexed like plan.objects, and comps below like plan.comps, so a reference in a node can be
    // followed directly.
    std::vector<Object*> objs;
    std::vector<Component*> comps;
    // A record to look at after the fields are set. record points into the component's own
    // storage, so nothing may move it before runChecks(); node points into the plan, which doesn't
    // change during a build.
    struct Check {
        const TypeInfo* type;
        void* record;
        const Node* node;
    };
    std::vector<Check> checks;

    Handled* target(const Node::RefTo& r) const {
        // A component reference has both indexes set, so comp has to be tried first.
        if (r.comp >= 0) return comps[static_cast<std::size_t>(r.comp)];
        if (r.obj >= 0) return objs[static_cast<std::size_t>(r.obj)];
        return nullptr;
    }

    // Writes one compiled value into dst, which must be storage of exactly the type that t
    // describes. Nothing is checked again here, since the compiler has refused values that don't
    // fit.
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
                // The enum's own C++ type isn't known here, so the field type does the writing.
                t.setEnum(dst, static_cast<int>(n.i));
                break;
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef:
                static_cast<RefBase*>(dst)->assign(target(n.ref));
                break;
            case FieldKind::TemplateRef: {
                auto* ref = static_cast<TemplateRef*>(dst);
                // Name and template are replaced together, and a null in the file clears both.
                // When first is set, count is set too, so it needs no test.
                ref->name = n.first == kNone ? std::string() : plan.strings[n.first];
                ref->tpl = n.first == kNone ? nullptr : plan.templates[n.count];
                break;
            }
            case FieldKind::AssetRef:
                *t.assetPath(dst) = n.first == kNone ? std::string() : plan.strings[n.first];
                // Tested apart from the path, because a path can stand without a loaded asset.
                t.setAsset(dst, n.count == kNone ? nullptr : plan.assets[n.count]);
                break;
            case FieldKind::List:
                // Sized once before any element is filled: a later resize could move records whose
                // addresses are already in checks.
                t.resize(dst, n.count);
                for (std::uint32_t i = 0; i < n.count; ++i)
                    apply(plan.nodes[n.first + i], *t.element, t.at(dst, i));
                break;
            case FieldKind::Array:
                for (std::uint32_t i = 0; i < n.count; ++i) {
                    const Node& item = plan.nodes[n.first + i];
                    // The slot is the index the file gave, so {"2": value} writes entry 2 and no
                    // other.
                    apply(item, *t.element, t.at(dst, item.slot));
                }
                break;
            case FieldKind::Map:
                // Like a record's fields, entries the file does not name keep what the component made.
                for (std::uint32_t i = 0; i < n.count; ++i) {
                    const Node& item = plan.nodes[n.first + i];
                    apply(item, *t.element, t.entry(dst, plan.strings[item.slot]));
                }
                break;
            case FieldKind::Record:
                for (std::uint32_t i = 0; i < n.count; ++i) {
                    const Node& item = plan.nodes[n.first + i];
                    apply(item, *item.field->type, item.field->in(dst));
                }
                // Queued after its members, so a record inside another is checked before the one
                // around it.
                if (n.where != kNone) checks.push_back({t.recordType(), dst, &n});
                break;
            case FieldKind::Value: {
                auto* v = static_cast<Value*>(dst);
                *v = plan.values[n.first];
                // The copied value already has its kind; the target differs with each build, so it
                // is set here.
                if (Handled* h = target(n.ref)) v->ref.assign(h);
                break;
            }
        }
    }

    // Records that complete or check themselves, once every field stands; a fault goes to the log.
    void runChecks() {
        for (const Check& check : checks) {
            const std::string& where = plan.strings[check.node->where];
            std::string error;
            if (check.type->onRead) {
                std::vector<std::string_view> given;
                // Lets onRead tell fields the file gave from those that still hold their initial
                // values. The names are views into the registry's fields.
                for (std::uint32_t i = 0; i < check.node->count; ++i)
                    given.push_back(plan.nodes[check.node->first + i].field->name);
                RecordRead read(std::move(given));
                check.type->onRead(check.record, read);
                if (read.failed()) {
                    // Adds the member's place when onRead reports one: a record at "/a" with a
                    // fault in "b" is logged as "/a/b".
                    const std::string at = read.where().empty() ? where : where + "/" + read.where();
                    Log::error(plan.label + ": " + at + ": " + read.what());
                }
            }
            // Runs after onRead, so it sees the record as completed, and runs even if onRead
            // failed. A fault is only logged; the objects already built stay.
            if (check.type->validate && !check.type->validate(check.record, &error)) {
                Log::error(plan.label + ": " + where + ": " + error);
            }
        }
    }
};

std::shared_ptr<const ScenePlan> compile(Engine& engine, std::string text, const std::string& label,
                                         bool single, std::string* error) {
    // Caught before parsing, so a blank file gets a plain message of its own.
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
        // The Compiler keeps values and text views from doc, so doc has to outlive it.
        Compiler c(engine, *plan, single);
        if (single)
            c.single(doc.root());
        else
            c.scene(doc.root());
    } catch (const JsonFault& f) {
        *error = label + ": " + f.message();
        // The half-filled plan is dropped here, so the caller gets a complete plan or none.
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
    // Sized up front because both vectors are filled and read by plan index.
    b.objs.resize(plan.objects.size());
    b.comps.resize(plan.comps.size());
    for (std::size_t i = 0; i < plan.objects.size(); ++i) {
        const ObjPlan& p = plan.objects[i];
        // Parents come before their children in the plan, so the parent's slot is already filled.
        // Top objects go under the parent passed in, which may be null.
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
            // The slot stays null if no component was made; its fields are then skipped, and
            // references to it are assigned null.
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
            // The field works out its own address inside the component, and apply() writes there.
            b.apply(n, *n.field->type, n.field->in(static_cast<void*>(c)));
        }
    }
    b.runChecks();
    // For a template this is its single root. For a scene it is merely the first top object, which
    // the scene builders ignore, and a scene without objects gives null.
    return b.objs.empty() ? nullptr : b.objs.front();
}

}  // namespace cb
