/*
 * Lists a component's registered fields as slots, prints a value as one line, compares two values
 * and writes typed text back. A caller starts at fieldsOf, goes down through membersOf, and passes
 * a slot's type and address on to fieldText, sameValue or setFieldText. These switch on the type's
 * kind and cast the bare address to match, so the two must belong together. Printing and comparing
 * recurse into containers, while setting takes only values without members. Nothing is kept
 * between calls: a slot holds a raw address inside the component and is good only while that
 * storage stays where it is.
 */
#include "platform/engine/FieldEdit.h"

#include <charconv>
#include <limits>
#include <set>

#include "platform/engine/JsonDoc.h"
#include "platform/engine/JsonFields.h"
#include "platform/engine/JsonOut.h"
#include "platform/engine/Layers.h"

namespace cb {

namespace {

std::string number(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
    return std::string(buf, r.ptr);
}

std::string trimmed(std::string_view s) {
    const std::size_t b = s.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks gives an empty string here, before npos could enter the length
    // sum below.
    if (b == std::string_view::npos) return {};
    const std::size_t e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

std::string pathOf(const Object* o) {
    return o ? o->path() : "none";
}

// Text for a binding argument. Strings are quoted here, unlike in fieldText, so that the string
// "5" and the whole number 5 look different.
std::string showValue(const Value& v) {
    switch (v.kind) {
        case Value::Kind::None:
            return "none";
        case Value::Kind::Bool:
            return v.b ? "true" : "false";
        case Value::Kind::Int:
            return std::to_string(v.i);
        case Value::Kind::Float: {
            // With a point, as files tell a float argument from a whole number.
            std::string s = number(v.f);
            // The 'e' spares exponents such as 1e+20, and the 'n' spares both inf and nan; only
            // plain digits get the suffix, so 2 becomes 2.0.
            if (s.find_first_of(".en") == std::string::npos) s += ".0";
            return s;
        }
        case Value::Kind::String:
            return jsonQuote(v.s);
        case Value::Kind::Object:
            return pathOf(v.object());
        // The same "PATH (Type)" form that resolve takes apart, so a shown component can be typed
        // back.
        case Value::Kind::Component: {
            const Component* c = v.component();
            return c ? c->owner()->path() + " (" + c->type().name + ")" : "none";
        }
        case Value::Kind::Data:
            return "event record";
    }
    // Reached only when the kind holds a number outside the enumeration.
    return "?";
}

// "PATH" or "PATH (Type)": the object, and the component when a type is named.
bool resolve(const Engine& engine, const std::string& text, const TypeInfo* want, Object** object,
             Component** component, std::string* error) {
    std::string path = text;
    const TypeInfo* type = want;
    // Splits at the last " (", so earlier brackets stay in the path. "/UI/Btn (Button)" has 16
    // characters and open is 7: the name is the 16 - 7 - 3 = 6 characters from 9, "Button", and
    // the path is cut to "/UI/Btn".
    if (path.ends_with(")")) {
        const std::size_t open = path.rfind(" (");
        if (open != std::string::npos) {
            const std::string name = path.substr(open + 2, path.size() - open - 3);
            type = registry().find(name);
            if (!type || !type->isComponent) {
                *error = "unknown component type " + inQuotes(name);
                return false;
            }
            // A type in the text may narrow the wanted one but not replace it: it has to be that
            // type or one derived from it. The search below then uses the narrower type.
            if (want && !type->isA(*want)) {
                *error = name + " is not a " + want->name;
                return false;
            }
            path.resize(open);
        }
    }
    Object* o = engine.findIncludingInactive(path);
    if (!o) {
        *error = "no object at " + path;
        return false;
    }
    *object = o;
    // With no type wanted or named, the component pointer is left untouched. Callers start it at
    // null and read null as "an object was meant".
    if (!type) return true;
    // The first match in the object's own order wins, and a derived type counts as a match.
    // Components on their way out are passed over, so a new reference is not tied to one.
    for (Component* c : o->components()) {
        if (!c->destroying() && c->type().isA(*type)) {
            *component = c;
            return true;
        }
    }
    *error = path + " has no " + type->name;
    return false;
}

// A value from JSON text through the scene files' converters; throws JsonFault.
void readInto(Engine& engine, const FieldType& t, void* p, const JsonValue& j) {
    const JsonPath at;
    // Handles the kinds that need nothing from the engine and returns true when it did. Templates
    // and assets remain, as those are looked up through the engine's own stores.
    if (readPlainField(j, t, p, at)) return;
    switch (t.kind) {
        case FieldKind::TemplateRef: {
            auto* ref = static_cast<TemplateRef*>(p);
            std::string name;
            // Read into locals first: a fault thrown here leaves the reference with its old
            // template and name.
            std::shared_ptr<const Template> tpl = readTemplateRef(j, at, &engine.templates(), &name);
            ref->tpl = std::move(tpl);
            // The name is kept only together with a template, so a null clears both and fieldText
            // then shows "none".
            ref->name = ref->tpl ? name : std::string();
            break;
        }
        case FieldKind::AssetRef: {
            std::string path;
            std::shared_ptr<Asset> asset;
            // Path and asset are both written afterwards, even when no asset was given, so an old
            // path cannot linger beside a new or empty asset.
            const bool given = readAssetRef(j, t, at, AssetPaths::Marked, &engine.assets(), &path, &asset);
            *t.assetPath(p) = given ? path : std::string();
            t.setAsset(p, std::move(asset));
            break;
        }
        // Ends in a JsonFault, which setFieldText turns into its refusal text.
        default:
            failAt(at, "a " + t.describe() + " is not set from text");
    }
}

}  // namespace

std::vector<FieldSlot> fieldsOf(Component& component) {
    std::vector<FieldSlot> out;
    std::set<std::string_view> seen;
    for (const Field& f : component.type().fields) {
        // insert reports false for a name already seen, which drops the later field. The set only
        // views the names, which stay in the type's table for the whole loop.
        if (!seen.insert(f.name).second) continue;
        out.push_back({f.name, f.type, f.in(static_cast<void*>(&component))});
    }
    return out;
}

// Goes one level down; a caller opens nested values by passing a returned slot in again. Take the
// slots anew after a list changes length, since labels and addresses describe the items as they
// were.
std::vector<FieldSlot> membersOf(const FieldSlot& slot) {
    std::vector<FieldSlot> out;
    const FieldType& t = *slot.type;
    switch (t.kind) {
        case FieldKind::List:
        case FieldKind::Array: {
            const std::size_t n = t.size(slot.at);
            for (std::size_t i = 0; i < n; ++i)
                out.push_back({"[" + std::to_string(i) + "]", t.element, t.at(slot.at, i)});
            break;
        }
        case FieldKind::Map:
            // forEach hands out const values; the const is dropped so the slot can be written to.
            // The key goes into the label only, so an entry's value can be changed through the
            // slot but not its key.
            t.forEach(slot.at, [&](const std::string& key, const void* value) {
                out.push_back({key, t.element, const_cast<void*>(value)});
            });
            break;
        case FieldKind::Record:
            // A record whose type is not known simply has no members. Repeated names are dropped
            // as in fieldsOf.
            if (const TypeInfo* r = t.recordType()) {
                std::set<std::string_view> seen;
                for (const Field& f : r->fields) {
                    if (seen.insert(f.name).second) out.push_back({f.name, f.type, f.in(slot.at)});
                }
            }
            break;
        default:
            break;
    }
    return out;
}

// Both addresses must point at values of type t. Containers are compared by calling this again
// with the element or field type.
bool sameValue(const FieldType& t, const void* a, const void* b) {
    switch (t.kind) {
        case FieldKind::Bool:
            return *static_cast<const bool*>(a) == *static_cast<const bool*>(b);
        case FieldKind::Int:
            return *static_cast<const std::int32_t*>(a) == *static_cast<const std::int32_t*>(b);
        case FieldKind::Float:
            // Plain ==, so a NaN differs even from itself, while 0 and -0 are the same.
            return *static_cast<const float*>(a) == *static_cast<const float*>(b);
        case FieldKind::Double:
            return *static_cast<const double*>(a) == *static_cast<const double*>(b);
        case FieldKind::String:
            return *static_cast<const std::string*>(a) == *static_cast<const std::string*>(b);
        case FieldKind::Vec3:
            return *static_cast<const Vec3*>(a) == *static_cast<const Vec3*>(b);
        case FieldKind::Color:
            return *static_cast<const Color*>(a) == *static_cast<const Color*>(b);
        case FieldKind::LayerMask:
            return static_cast<const LayerMask*>(a)->bits == static_cast<const LayerMask*>(b)->bits;
        case FieldKind::Key:
            return *static_cast<const Key*>(a) == *static_cast<const Key*>(b);
        case FieldKind::Enum:
            return t.getEnum(a) == t.getEnum(b);
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
            // Two references without a target are equal, since both targets are null.
            return static_cast<const RefBase*>(a)->target() == static_cast<const RefBase*>(b)->target();
        case FieldKind::TemplateRef: {
            const auto* x = static_cast<const TemplateRef*>(a);
            const auto* y = static_cast<const TemplateRef*>(b);
            // Both parts must agree: the same name with another template object behind it counts
            // as a change.
            return x->name == y->name && x->tpl == y->tpl;
        }
        case FieldKind::AssetRef:
            // Compares the path and whether an asset is present, not the asset object itself.
            return *t.assetPath(const_cast<void*>(a)) == *t.assetPath(const_cast<void*>(b)) &&
                   t.hasAsset(a) == t.hasAsset(b);
        case FieldKind::List:
        case FieldKind::Array: {
            const std::size_t n = t.size(a);
            // Checked first, so that every index used below is in range for both lists.
            if (n != t.size(b)) return false;
            for (std::size_t i = 0; i < n; ++i) {
                if (!sameValue(*t.element, t.at(const_cast<void*>(a), i), t.at(const_cast<void*>(b), i)))
                    return false;
            }
            return true;
        }
        case FieldKind::Map: {
            // Equal sizes keep y[i] in range below. Entries are paired by position in the order
            // forEach gives them, and one differing key or value settles it. The vectors hold
            // pointers into the maps, so neither map may change meanwhile.
            if (t.size(a) != t.size(b)) return false;
            std::vector<std::pair<std::string, const void*>> x, y;
            t.forEach(a, [&](const std::string& k, const void* v) { x.emplace_back(k, v); });
            t.forEach(b, [&](const std::string& k, const void* v) { y.emplace_back(k, v); });
            for (std::size_t i = 0; i < x.size(); ++i) {
                if (x[i].first != y[i].first || !sameValue(*t.element, x[i].second, y[i].second))
                    return false;
            }
            return true;
        }
        case FieldKind::Record: {
            const TypeInfo* r = t.recordType();
            // Without a record type there are no fields to compare, and the answer is "different"
            // rather than a guess.
            if (!r) return false;
            for (const Field& f : r->fields) {
                if (!sameValue(*f.type, f.in(a), f.in(b))) return false;
            }
            return true;
        }
        case FieldKind::Value: {
            const auto* x = static_cast<const Value*>(a);
            const auto* y = static_cast<const Value*>(b);
            // The kind is part of the value: the whole number 1 and the float 1.0 are not the same
            // argument. It also makes reading the same member on both sides below meaningful.
            if (x->kind != y->kind) return false;
            switch (x->kind) {
                case Value::Kind::None:
                    return true;
                case Value::Kind::Bool:
                    return x->b == y->b;
                case Value::Kind::Int:
                    return x->i == y->i;
                case Value::Kind::Float:
                    return x->f == y->f;
                case Value::Kind::String:
                    return x->s == y->s;
                case Value::Kind::Object:
                case Value::Kind::Component:
                    return x->ref.target() == y->ref.target();
                case Value::Kind::Data:
                    return x->data == y->data;
            }
            return false;
        }
    }
    return false;
}

// Builds the line by recursion, so a list of records comes out as [{a: 1, b: 2}, {a: 3, b: 4}].
// Strings stay bare inside containers too, so the text of a whole container is for reading;
// setFieldText refuses containers.
std::string fieldText(const FieldType& t, const void* p) {
    switch (t.kind) {
        case FieldKind::Bool:
            return *static_cast<const bool*>(p) ? "true" : "false";
        case FieldKind::Int:
            return std::to_string(*static_cast<const std::int32_t*>(p));
        case FieldKind::Float:
            return number(*static_cast<const float*>(p));
        // Does its own conversion because number() would narrow to float and lose digits. The
        // shortest form of a double takes at most 24 characters, so the buffer is large enough.
        case FieldKind::Double: {
            char buf[32];
            const auto r = std::to_chars(buf, buf + sizeof buf, *static_cast<const double*>(p));
            return std::string(buf, r.ptr);
        }
        case FieldKind::String:
            return *static_cast<const std::string*>(p);
        case FieldKind::Vec3: {
            const Vec3& v = *static_cast<const Vec3*>(p);
            return "[" + number(v.x) + ", " + number(v.y) + ", " + number(v.z) + "]";
        }
        case FieldKind::Color: {
            const Color& c = *static_cast<const Color*>(p);
            return "[" + number(c.r) + ", " + number(c.g) + ", " + number(c.b) + ", " + number(c.a) + "]";
        }
        case FieldKind::LayerMask: {
            const std::uint32_t bits = static_cast<const LayerMask*>(p)->bits;
            std::string s;
            for (int i = 0; i < Layers::count; ++i) {
                // One entry for each set bit, by name, or by number when the layer has none. Bits
                // 5 is layers 0 and 2: with only layer 0 named "Default" it gives ["Default", 2].
                if (!(bits & (1u << i))) continue;
                const std::string& name = Layers::name(i);
                s += (s.empty() ? "" : ", ") + (name.empty() ? std::to_string(i) : jsonQuote(name));
            }
            return "[" + s + "]";
        }
        case FieldKind::Key:
            return keyName(*static_cast<const Key*>(p));
        case FieldKind::Enum: {
            const int v = t.getEnum(p);
            const EnumInfo* info = t.enumInfo();
            const std::string* name = info ? info->nameOf(v) : nullptr;
            // A number no enumerator has, or an enum without a name table, is shown as the number
            // itself.
            return name ? *name : std::to_string(v);
        }
        case FieldKind::ObjectRef:
            return pathOf(static_cast<const Object*>(static_cast<const RefBase*>(p)->target()));
        case FieldKind::ComponentRef: {
            const auto* c = static_cast<const Component*>(static_cast<const RefBase*>(p)->target());
            // The path alone is enough here, unlike in showValue: the field's own type tells
            // resolve which component on that object is meant.
            return c ? c->owner()->path() : "none";
        }
        case FieldKind::TemplateRef: {
            const auto* ref = static_cast<const TemplateRef*>(p);
            // A name without a loaded template still shows, so only a wholly empty reference reads
            // "none".
            return ref->tpl || !ref->name.empty() ? "template:" + ref->name : "none";
        }
        case FieldKind::AssetRef: {
            const std::string& path = *t.assetPath(const_cast<void*>(p));
            // An asset without a path has no text that could name it, so it gets a remark instead
            // of "none", which would claim the field is empty.
            return path.empty() ? (t.hasAsset(p) ? "(made in code)" : "none") : "asset:" + path;
        }
        case FieldKind::List:
        case FieldKind::Array: {
            std::string s;
            const std::size_t n = t.size(p);
            for (std::size_t i = 0; i < n; ++i)
                s += (i ? ", " : "") + fieldText(*t.element, t.at(const_cast<void*>(p), i));
            return "[" + s + "]";
        }
        case FieldKind::Map: {
            std::string s;
            t.forEach(p, [&](const std::string& key, const void* v) {
                s += (s.empty() ? "" : ", ") + key + ": " + fieldText(*t.element, v);
            });
            return "{" + s + "}";
        }
        case FieldKind::Record: {
            const TypeInfo* r = t.recordType();
            if (!r) return "{}";
            std::string s;
            for (const Field& f : r->fields)
                s += (s.empty() ? "" : ", ") + f.name + ": " + fieldText(*f.type, f.in(p));
            return "{" + s + "}";
        }
        case FieldKind::Value:
            return showValue(*static_cast<const Value*>(p));
    }
    return "?";
}

bool setFieldText(Engine& engine, const FieldType& t, void* p, std::string_view typed, std::string* error) {
    std::string why;
    // Returns false so that each refusal is a single return statement, and copes with a caller
    // that passes no error string. Helpers that write their reason unconditionally get the local
    // why instead.
    auto refuse = [&](std::string what) {
        if (error) *error = std::move(what);
        return false;
    };
    // Comes before the trimming, since blanks at the ends belong to a string. It also means that
    // "none" and quotes are stored literally.
    if (t.kind == FieldKind::String) {
        *static_cast<std::string*>(p) = std::string(typed);
        return true;
    }
    const std::string text = trimmed(typed);
    switch (t.kind) {
        case FieldKind::List:
        case FieldKind::Array:
        case FieldKind::Map:
        case FieldKind::Record:
            return refuse("a " + t.describe() + " changes through its members");
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            auto* ref = static_cast<RefBase*>(p);
            if (text.empty() || text == "none") {
                ref->reset();
                return true;
            }
            const TypeInfo* want = nullptr;
            if (t.kind == FieldKind::ComponentRef) {
                // The component type the field accepts. Without it the text could not be checked,
                // so the reference is refused rather than set unchecked.
                want = t.recordType();
                if (!want) return refuse("reference to a component type nobody registered");
            }
            Object* o = nullptr;
            Component* c = nullptr;
            if (!resolve(engine, text, want, &o, &c, &why)) return refuse(why);
            // "PATH (Type)" resolves to a component even when no type was wanted, and an object
            // field cannot hold one.
            if (t.kind == FieldKind::ObjectRef && c) return refuse("expected an object, got a component");
            // When a type is wanted, resolve succeeds only with a component found, so c is not
            // null here.
            ref->assign(want ? static_cast<Handled*>(c) : o);
            return true;
        }
        case FieldKind::Value: {
            auto* v = static_cast<Value*>(p);
            if (text.empty() || text == "none") {
                *v = Value();
                return true;
            }
            // Must come before the JSON attempt: no JSON value starts with a slash, so a path
            // would end up quoted as a plain string. Text typed in quotes starts with the quote
            // and passes this by.
            if (text.starts_with('/')) {
                Object* o = nullptr;
                Component* c = nullptr;
                if (!resolve(engine, text, nullptr, &o, &c, &why)) return refuse(why);
                *v = c ? Value::of(c) : Value::of(o);
                return true;
            }
            JsonDoc doc;
            // Tries the text as JSON, then as a quoted word: 5 stays a number, while hello fails
            // and is read as "hello". Both documents live outside the try block, so the chosen
            // root remains valid while it is read.
            const bool json = doc.parse(text, &why);
            JsonDoc word;
            if (!json) word.parse(jsonQuote(text), &why);
            try {
                bool reference = false;
                // Read into a local, so a fault or a refused reference leaves the old argument in
                // place.
                Value read = readValue(json ? doc.root() : word.root(), JsonPath(), &reference);
                if (reference) return refuse("name an object by its path (/UICanvas/PlayButton)");
                *v = std::move(read);
            } catch (const JsonFault& f) {
                return refuse(f.message());
            }
            return true;
        }
        default:
            break;
    }
    // A bare word is a string ("Escape", "#ff0000", template:Crate); "none" is no template or asset.
    JsonDoc doc;
    std::string source = text;
    // Only these two kinds treat the word as empty. For an enum or a key "none" goes on as an
    // ordinary word and is judged by its converter.
    if (text == "none" && (t.kind == FieldKind::TemplateRef || t.kind == FieldKind::AssetRef))
        source = "null";
    else if (!doc.parse(text, &why))
        source = jsonQuote(text);
    // Lets the prefix be left out: sounds/click.wav was quoted above, and inserting after the
    // opening quote gives "asset:sounds/click.wav". A null has no quote and passes unchanged.
    if (t.kind == FieldKind::AssetRef && source.starts_with('"') && !source.starts_with("\"asset:"))
        source.insert(1, "asset:");
    // The parse above was only a test of the typed text; this one reads the final source, which
    // may have been quoted, prefixed or replaced since.
    if (!doc.parse(source, &why)) return refuse(why);
    // Every converter reads the whole value before it is set: a refusal leaves the field as it was.
    try {
        readInto(engine, t, p, doc.root());
    } catch (const JsonFault& f) {
        return refuse(f.message());
    }
    return true;
}

bool resizeList(const FieldSlot& slot, std::size_t length) {
    // A fixed array is refused too, though membersOf lists it like a list. The slot points at the
    // list itself, not at an item, so it can still be used after the change.
    if (slot.type->kind != FieldKind::List) return false;
    slot.type->resize(slot.at, length);
    return true;
}

}  // namespace cb
