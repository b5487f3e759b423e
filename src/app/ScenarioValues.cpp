/*
 * Turns the tokens of a scenario into typed values, and compares, writes and prints fields with
 * them. parseFieldValue checks a token against a field's type once, while the step is built, and
 * the FieldValue it returns is later given to setField or fieldMatches with the address of a live
 * field. These switch on the same kind and read the members that parsing filled for it, so a new
 * kind has to be handled in all of them and in showField. Object paths are only parsed at first
 * and are resolved through the Context when used.
 */
#include "app/ScenarioValues.h"

#include <charconv>
#include <cmath>

#include "platform/engine/Layers.h"

namespace cb::scenario {

namespace {

// An absolute tolerance, the same for large and small numbers.
constexpr double kTolerance = 1e-4;

// Puts the quotes back, so that a message tells the text "5" from the number 5.
std::string asWritten(const Token& t) {
    return t.kind == Token::Kind::Quoted ? "\"" + t.text + "\"" : t.text;
}

// Accepts a bare word that is a finite number from end to end; a quoted "5" is text and not a
// number.
bool asNumber(const Token& t, double* out) {
    if (t.kind != Token::Kind::Word || t.text.empty()) return false;
    const char* b = t.text.data();
    const char* e = b + t.text.size();
    // std::from_chars takes no leading plus, so it is skipped by hand and "+1.5" reads as 1.5.
    if (*b == '+') ++b;
    const auto r = std::from_chars(b, e, *out);
    // Reaching the end of the text is required, or "1.5s" would pass as 1.5. The finite test is
    // needed because from_chars also accepts "inf" and "nan".
    return r.ec == std::errc() && r.ptr == e && std::isfinite(*out);
}

// Stricter than asNumber: "2.0" stops at the dot and "+5" at the plus, so neither is an integer.
// *out may be changed even when the result is false ("2.5" stores 2), so use it only on true.
bool asInteger(const Token& t, long long* out) {
    if (t.kind != Token::Kind::Word || t.text.empty()) return false;
    const char* b = t.text.data();
    const char* e = b + t.text.size();
    const auto r = std::from_chars(b, e, *out);
    return r.ec == std::errc() && r.ptr == e;
}

// Quoting makes a difference here: true is the keyword, "true" in quotes is plain text.
bool isWord(const Token& t, const char* w) {
    return t.kind == Token::Kind::Word && t.text == w;
}

// Just these prefixes mark a path where plain text is also allowed; "Player/Hand" stays text.
bool looksLikePath(const std::string& s) {
    return s.starts_with("/") || s.starts_with("tag:") || s.starts_with("type:");
}

bool near(double a, double b) {
    return std::fabs(a - b) <= kTolerance;
}

// `component` has to say truly what the handle refers to, because the static_cast does not check
// it. A component gives the object that owns it, so both kinds of reference can be compared and
// shown as objects.
Object* objectOf(Handled* h, bool component) {
    if (!h) return nullptr;
    return component ? static_cast<Component*>(h)->owner() : static_cast<Object*>(h);
}

std::string showObject(const Object* o) {
    return o ? o->path() : "none";
}

}  // namespace

// Narrowing to float first gives the shortest text that reads back as that float: 0.1 held as a
// float prints "0.1" and not 0.10000000149. A double loses its further digits: 0.123456789 prints
// 0.12345679. The buffer has ample room for the shortest form of a float, so the error code is not
// looked at.
std::string showFloat(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
    return std::string(buf, r.ptr);
}

// Reads a token where no type is known, so its form decides, and the order of the tests is the
// rule: quoted text, true or false, none, integer, number, path, and at last a bare word as text.
Value parseArgument(const Token& token, bool* isPath, ObjectPath* path) {
    *isPath = false;
    if (token.kind == Token::Kind::Quoted) return Value::of(token.text);
    if (token.kind == Token::Kind::List) throw ParseError{"a list cannot be an argument: " + token.text};
    if (token.text == "true" || token.text == "false") return Value::of(token.text == "true");
    if (token.text == "none") return Value();
    long long i = 0;
    double d = 0;
    // Integers are tried before numbers, or 5 would become a float; as it is, 5 gives an int and
    // 5.0 a float.
    if (asInteger(token, &i)) {
        // An integer beyond 32 bits is an error; it does not fall through to become a rounded
        // float.
        if (i < INT32_MIN || i > INT32_MAX) throw ParseError{token.text + " is out of range for an argument"};
        return Value::of(static_cast<int>(i));
    }
    if (asNumber(token, &d)) return Value::of(static_cast<float>(d));
    if (looksLikePath(token.text)) {
        std::string error;
        if (!parsePath(token.text, path, &error)) throw ParseError{error};
        *isPath = true;
        // The value is empty here and the result lies in `path`. Callers must look at *isPath
        // first and resolve the object when the step runs.
        return Value();
    }
    return Value::of(token.text);
}

// Only the members that belong to the field's kind are filled in. The type is kept by pointer, so
// it has to outlive the returned value.
FieldValue parseFieldValue(const Token& token, const FieldType& type, Engine& engine) {
    FieldValue v;
    v.type = &type;
    v.text = asWritten(token);
    // Throws in every case, and the switch relies on that: the lines after a call to it assume
    // that the token was good.
    auto bad = [&](const std::string& what) {
        throw ParseError{"expected " + what + " for this " + type.describe() + " field, got " + v.text};
    };
    // Checks the length before writing, which keeps k inside v.f; the callers below ask for at
    // most 4 items.
    auto numbers = [&](std::size_t lo, std::size_t hi, const char* what) {
        if (token.kind != Token::Kind::List || token.items.size() < lo || token.items.size() > hi) bad(what);
        for (std::size_t k = 0; k < token.items.size(); ++k) {
            double d = 0;
            if (!asNumber(token.items[k], &d)) bad(what);
            v.f[k] = static_cast<float>(d);
        }
    };
    switch (type.kind) {
        case FieldKind::Bool:
            if (!isWord(token, "true") && !isWord(token, "false")) bad("true or false");
            // With other words already refused, whatever is not "true" must be "false".
            v.b = token.text == "true";
            break;
        case FieldKind::Int:
            if (!asInteger(token, &v.i) || v.i < INT32_MIN || v.i > INT32_MAX) bad("a 32-bit integer");
            break;
        case FieldKind::Float:
        case FieldKind::Double:
            if (!asNumber(token, &v.d)) bad("a number");
            break;
        case FieldKind::String:
            // Both a bare and a quoted word are accepted, so quotes are needed only where the
            // scenario's syntax calls for them.
            if (token.kind == Token::Kind::List) bad("a text");
            v.s = token.text;
            break;
        case FieldKind::Vec3:
            numbers(3, 3, "[x, y, z]");
            break;
        case FieldKind::Color:
            // With three numbers f[3] is not written, so alpha stays at whatever a new FieldValue
            // starts with.
            numbers(3, 4, "[r, g, b] or [r, g, b, a]");
            break;
        case FieldKind::LayerMask:
            if (token.kind == Token::Kind::List) {
                for (const Token& item : token.items) {
                    int layer = 0;
                    long long n = 0;
                    // A number in range is taken as the layer itself; the rest, a number out of
                    // range included, is looked up as a name.
                    if (asInteger(item, &n) && n >= 0 && n < Layers::count)
                        layer = static_cast<int>(n);
                    else if (!Layers::find(item.text, &layer))
                        bad("a list of layer names or numbers");
                    // Each layer sets one bit, so [0, 3] gives 1 | 8 = 9, and naming a layer twice
                    // changes nothing. The 64-bit 1 keeps bit 31 from turning the mask negative.
                    v.i |= 1ll << layer;
                }
            } else if (!asInteger(token, &v.i) || v.i < 0 || v.i > 0xFFFFFFFFll) {
                bad("a layer mask (a number or a list of layers)");
            }
            break;
        case FieldKind::Key: {
            Key k{};
            if (token.kind == Token::Kind::List || !parseKey(token.text, &k)) bad("a key name");
            v.i = static_cast<long long>(k);
            break;
        }
        case FieldKind::Enum: {
            const EnumInfo* info = type.enumInfo();
            int e = 0;
            // Names are tried first, then a number. When the names are known, a number must belong
            // to one of them; without that information any integer is let through.
            if (info && token.kind != Token::Kind::List && info->valueOf(token.text, &e))
                v.i = e;
            else if (!asInteger(token, &v.i) || (info && !info->nameOf(static_cast<int>(v.i))))
                bad("a value name");
            break;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            if (isWord(token, "none")) {
                v.none = true;
                break;
            }
            std::string error;
            // Only the syntax is checked here. Whether the object exists is asked each time the
            // value is used, since the scene may not even be loaded yet.
            if (token.kind == Token::Kind::List || !parsePath(token.text, &v.path, &error))
                bad("none or a path");
            v.isPath = true;
            break;
        }
        case FieldKind::TemplateRef: {
            if (isWord(token, "none")) {
                v.none = true;
                break;
            }
            if (token.kind != Token::Kind::Word || !token.text.starts_with("template:"))
                bad("none or template:Name");
            // 9 is the length of "template:", so "template:Crate" leaves "Crate".
            v.s = token.text.substr(9);
            std::string error;
            // The template is looked up at once, so a wrong name stops the scenario while it is
            // being read. An asset, in contrast, is only loaded when setField runs.
            v.tpl = engine.templates().find(v.s, &error);
            if (!v.tpl) throw ParseError{"template " + v.s + ": " + error};
            break;
        }
        case FieldKind::AssetRef:
            if (isWord(token, "none")) {
                v.none = true;
                break;
            }
            if (token.kind != Token::Kind::Word || !token.text.starts_with("asset:"))
                bad("none or asset:path");
            // 6 is the length of "asset:"; the rest is kept as written.
            v.s = token.text.substr(6);
            break;
        case FieldKind::List:
        case FieldKind::Array:
            if (token.kind != Token::Kind::List) bad("a [list]");
            // A fixed array may be given fewer items than it holds, never more. For a count of 4,
            // a list of 5 is reported as index 4 out of range.
            if (type.kind == FieldKind::Array && token.items.size() > type.count) {
                throw ParseError{"index " + std::to_string(type.count) + " out of range (" + type.describe() +
                                 ")"};
            }
            // Each item is read against the element type by this same function, so lists can be
            // nested as deep as the type is.
            for (const Token& item : token.items)
                v.items.push_back(parseFieldValue(item, *type.element, engine));
            break;
        case FieldKind::Map:
        case FieldKind::Record:
            throw ParseError{"a whole " + type.describe() + " cannot be written in a scenario"};
        case FieldKind::Value:
            // The field has no fixed type of its own, so the token is read as a call's argument
            // is, and may turn out to be a path.
            v.value = parseArgument(token, &v.isPath, &v.path);
            break;
    }
    return v;
}

// Prints a field much as a scenario would write it, so that expected and actual can be compared by
// eye. `p` must point at a value of just this type; the casts check nothing.
std::string showField(const FieldType& type, const void* p) {
    switch (type.kind) {
        case FieldKind::Bool:
            return *static_cast<const bool*>(p) ? "true" : "false";
        case FieldKind::Int:
            return std::to_string(*static_cast<const std::int32_t*>(p));
        case FieldKind::Float:
            return showFloat(*static_cast<const float*>(p));
        case FieldKind::Double:
            return showFloat(*static_cast<const double*>(p));
        case FieldKind::String:
            return "\"" + *static_cast<const std::string*>(p) + "\"";
        case FieldKind::Vec3: {
            const Vec3& v = *static_cast<const Vec3*>(p);
            return "[" + showFloat(v.x) + ", " + showFloat(v.y) + ", " + showFloat(v.z) + "]";
        }
        case FieldKind::Color: {
            const Color& c = *static_cast<const Color*>(p);
            return "[" + showFloat(c.r) + ", " + showFloat(c.g) + ", " + showFloat(c.b) + ", " +
                   showFloat(c.a) + "]";
        }
        case FieldKind::LayerMask:
            return std::to_string(static_cast<const LayerMask*>(p)->bits);
        case FieldKind::Key:
            return keyName(*static_cast<const Key*>(p));
        case FieldKind::Enum: {
            const int e = type.getEnum(p);
            const EnumInfo* info = type.enumInfo();
            const std::string* name = info ? info->nameOf(e) : nullptr;
            // A stored number that has no name is printed as the number, so an unexpected value is
            // still visible.
            return name ? *name : std::to_string(e);
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
            return showObject(
                objectOf(static_cast<const RefBase*>(p)->target(), type.kind == FieldKind::ComponentRef));
        case FieldKind::TemplateRef: {
            const auto* t = static_cast<const TemplateRef*>(p);
            // A reference that has a name but no template is shown by its name; "none" needs both
            // to be missing.
            return t->name.empty() && !t->tpl ? "none" : "template:" + t->name;
        }
        case FieldKind::AssetRef: {
            // The cast is there because assetPath takes a non-const pointer; the path is only read
            // here.
            const std::string& path = *type.assetPath(const_cast<void*>(p));
            return path.empty() ? "none" : "asset:" + path;
        }
        case FieldKind::List:
        case FieldKind::Array: {
            std::string s = "[";
            const std::size_t n = type.size(p);
            for (std::size_t k = 0; k < n; ++k) {
                s += (k ? ", " : "") + showField(*type.element, type.at(const_cast<void*>(p), k));
            }
            return s + "]";
        }
        case FieldKind::Map: {
            std::string s;
            type.forEach(p, [&](const std::string& key, const void* value) {
                s += (s.empty() ? "" : ", ") + key + ": " + showField(*type.element, value);
            });
            return "{" + s + "}";
        }
        case FieldKind::Record: {
            const TypeInfo* r = type.recordType();
            // Without type information the fields can't be walked, so only the braces are shown.
            if (!r) return "{...}";
            std::string s = "{";
            for (std::size_t k = 0; k < r->fields.size(); ++k) {
                s += (k ? ", " : "") + r->fields[k].name + ": " +
                     showField(*r->fields[k].type, r->fields[k].in(p));
            }
            return s + "}";
        }
        case FieldKind::Value: {
            const Value& v = *static_cast<const Value*>(p);
            switch (v.kind) {
                case Value::Kind::None:
                    return "none";
                case Value::Kind::Bool:
                    return v.b ? "true" : "false";
                case Value::Kind::Int:
                    return std::to_string(v.i);
                case Value::Kind::Float:
                    return showFloat(v.f);
                case Value::Kind::String:
                    return "\"" + v.s + "\"";
                case Value::Kind::Object:
                case Value::Kind::Component:
                    return showObject(v.object());
                case Value::Kind::Data:
                    return "event record";
            }
            return "?";
        }
    }
    return "?";
}

// `actual` is filled before comparing, also when the value matches. It may be null, as in the
// calls for list elements, where the outermost call has already printed the whole list.
bool fieldMatches(const FieldValue& want, const void* p, const Context& c, std::string* actual) {
    const FieldType& type = *want.type;
    if (actual) *actual = showField(type, p);
    switch (type.kind) {
        case FieldKind::Bool:
            return *static_cast<const bool*>(p) == want.b;
        case FieldKind::Int:
            // Compared as 64-bit integers, so nothing is cut off on either side.
            return *static_cast<const std::int32_t*>(p) == want.i;
        case FieldKind::Float:
            return near(*static_cast<const float*>(p), want.d);
        case FieldKind::Double:
            return near(*static_cast<const double*>(p), want.d);
        case FieldKind::String:
            return *static_cast<const std::string*>(p) == want.s;
        case FieldKind::Vec3: {
            const Vec3& v = *static_cast<const Vec3*>(p);
            return near(v.x, want.f[0]) && near(v.y, want.f[1]) && near(v.z, want.f[2]);
        }
        case FieldKind::Color: {
            const Color& k = *static_cast<const Color*>(p);
            return near(k.r, want.f[0]) && near(k.g, want.f[1]) && near(k.b, want.f[2]) &&
                   near(k.a, want.f[3]);
        }
        case FieldKind::LayerMask:
            return static_cast<const LayerMask*>(p)->bits == want.i;
        case FieldKind::Key:
            return static_cast<long long>(*static_cast<const Key*>(p)) == want.i;
        case FieldKind::Enum:
            return type.getEnum(p) == want.i;
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            Object* got =
                objectOf(static_cast<const RefBase*>(p)->target(), type.kind == FieldKind::ComponentRef);
            // A reference whose target is null counts as none.
            if (want.none) return got == nullptr;
            // The test for null comes first so that an empty reference can't equal a path that
            // resolves to nothing. A component reference is judged by its owner alone: a path to
            // the object matches whichever of its components is held.
            return got && got == c.resolve(want.path);
        }
        case FieldKind::TemplateRef: {
            const auto* t = static_cast<const TemplateRef*>(p);
            // Templates are compared by name, not by pointer, while none asks for both the name
            // and the pointer to be empty.
            return want.none ? !t->tpl && t->name.empty() : t->name == want.s;
        }
        case FieldKind::AssetRef:
            return *type.assetPath(const_cast<void*>(p)) == (want.none ? std::string() : want.s);
        case FieldKind::List:
        case FieldKind::Array: {
            const std::size_t n = type.size(p);
            // A list has to have exactly the wanted length, while an array is compared only as far
            // as the items given: an array holding 1, 2, 3, 4 matches [1, 2], a list with the same
            // content does not.
            if (type.kind == FieldKind::List ? n != want.items.size() : n < want.items.size()) return false;
            for (std::size_t k = 0; k < want.items.size(); ++k) {
                if (!fieldMatches(want.items[k], type.at(const_cast<void*>(p), k), c, nullptr)) return false;
            }
            return true;
        }
        case FieldKind::Map:
        case FieldKind::Record:
            // parseFieldValue refuses these kinds, so no wanted value can arrive here from a
            // scenario.
            return false;
        case FieldKind::Value: {
            const Value& v = *static_cast<const Value*>(p);
            const Value& w = want.value;
            // A path left w empty, so it has to be dealt with before the switch, which would
            // otherwise take it for none.
            if (want.isPath) {
                Object* got = v.object();
                return got && got == c.resolve(want.path);
            }
            switch (w.kind) {
                case Value::Kind::None:
                    return v.kind == Value::Kind::None;
                case Value::Kind::Bool:
                    return v.kind == Value::Kind::Bool && v.b == w.b;
                case Value::Kind::Int:
                case Value::Kind::Float: {
                    // Ints and floats are compared as numbers across kinds: a wanted 5 matches an
                    // int 5 and a float 5.0. A bool matches neither.
                    const double wn = w.kind == Value::Kind::Int ? w.i : w.f;
                    if (v.kind == Value::Kind::Int) return near(v.i, wn);
                    return v.kind == Value::Kind::Float && near(v.f, wn);
                }
                case Value::Kind::String:
                    return v.kind == Value::Kind::String && v.s == w.s;
                // parseArgument never makes a value of the remaining kinds, so there is nothing to
                // compare.
                default:
                    return false;
            }
        }
    }
    return false;
}

// Writes the value and returns true, or returns false with the reason in *why, which must not be
// null. Ranges were checked in parsing, so the narrowing casts below don't check them again.
bool setField(const FieldValue& v, void* p, const Context& c, std::string* why) {
    const FieldType& type = *v.type;
    switch (type.kind) {
        case FieldKind::Bool:
            *static_cast<bool*>(p) = v.b;
            return true;
        case FieldKind::Int:
            *static_cast<std::int32_t*>(p) = static_cast<std::int32_t>(v.i);
            return true;
        case FieldKind::Float:
            *static_cast<float*>(p) = static_cast<float>(v.d);
            return true;
        case FieldKind::Double:
            *static_cast<double*>(p) = v.d;
            return true;
        case FieldKind::String:
            *static_cast<std::string*>(p) = v.s;
            return true;
        case FieldKind::Vec3:
            *static_cast<Vec3*>(p) = {v.f[0], v.f[1], v.f[2]};
            return true;
        case FieldKind::Color:
            *static_cast<Color*>(p) = {v.f[0], v.f[1], v.f[2], v.f[3]};
            return true;
        case FieldKind::LayerMask:
            // The parser keeps masks within 0 to 0xFFFFFFFF, so the cast loses no bits.
            static_cast<LayerMask*>(p)->bits = static_cast<std::uint32_t>(v.i);
            return true;
        case FieldKind::Key:
            *static_cast<Key*>(p) = static_cast<Key>(v.i);
            return true;
        case FieldKind::Enum:
            type.setEnum(p, static_cast<int>(v.i));
            return true;
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            auto* ref = static_cast<RefBase*>(p);
            if (v.none) {
                ref->reset();
                return true;
            }
            Object* o = c.resolve(v.path, why);
            if (!o) return false;
            if (type.kind == FieldKind::ObjectRef) {
                ref->assign(o);
                return true;
            }
            // For a component reference, recordType names the component to look for on the object
            // at the path. The scenario writes only the object, and the field's type picks the
            // component.
            const TypeInfo* want = type.recordType();
            Component* comp = want ? o->getComponent(*want) : nullptr;
            if (!comp) {
                *why = o->path() + " has no " + (want ? want->name : type.describe());
                return false;
            }
            ref->assign(comp);
            return true;
        }
        case FieldKind::TemplateRef: {
            auto* t = static_cast<TemplateRef*>(p);
            t->name = v.none ? std::string() : v.s;
            // Name and template are set together, as showField and fieldMatches look at both when
            // they decide on none.
            t->tpl = v.tpl;
            return true;
        }
        case FieldKind::AssetRef: {
            *type.assetPath(p) = v.none ? std::string() : v.s;
            std::shared_ptr<Asset> asset;
            // A type without a loader gets its path and a null asset. For none the load is skipped
            // as well, and the null passed to setAsset below replaces the asset held before.
            if (!v.none && Assets::hasLoader(type.cpp)) {
                std::string error;
                asset = c.engine.assets().load(type.cpp, v.s, &error);
                if (!asset) {
                    *why = "asset " + v.s + ": " + error;
                    return false;
                }
            }
            type.setAsset(p, asset);
            return true;
        }
        case FieldKind::List:
        case FieldKind::Array:
            // Resizing comes first because the loop writes to elements in place, and it also drops
            // surplus ones. An array keeps its size and its tail: [1, 2] written to four 9s gives
            // 1, 2, 9, 9.
            if (type.kind == FieldKind::List) type.resize(p, v.items.size());
            for (std::size_t k = 0; k < v.items.size(); ++k) {
                // Stops at the first element that fails; those before it stay written.
                if (!setField(v.items[k], type.at(p, k), c, why)) return false;
            }
            return true;
        case FieldKind::Map:
        case FieldKind::Record:
            *why = std::string("a whole ") + kindName(type.kind) + " cannot be set";
            return false;
        case FieldKind::Value: {
            auto* out = static_cast<Value*>(p);
            if (!v.isPath) {
                *out = v.value;
                return true;
            }
            // The object itself is stored, not the path, so the field keeps to the object found at
            // this moment.
            Object* o = c.resolve(v.path, why);
            if (!o) return false;
            *out = Value::of(static_cast<const Object*>(o));
            return true;
        }
    }
    return false;
}

}  // namespace cb::scenario
