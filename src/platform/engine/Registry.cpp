/*
 * Backs the type registry: it stores type records, resolves names and C++ types to them, and runs
 * operations on components by name. Registration comes first: Registry::create makes a TypeInfo,
 * and addOp fills its table of operations, kept sorted by name id. A call then goes through
 * pickOp, which finds the operation by name and argument count, and callOp, which converts the
 * argument where needed and invokes the operation's thunk. Field types find their record and enum
 * descriptions through the same single registry.
 */
#include "platform/engine/Registry.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace cb {

const char* kindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Int:
            return "int";
        case FieldKind::Float:
            return "float";
        case FieldKind::Double:
            return "double";
        case FieldKind::String:
            return "string";
        case FieldKind::Vec3:
            return "vector";
        case FieldKind::Color:
            return "colour";
        case FieldKind::LayerMask:
            return "layer mask";
        case FieldKind::Key:
            return "key";
        case FieldKind::Enum:
            return "enum";
        case FieldKind::ObjectRef:
            return "object reference";
        case FieldKind::ComponentRef:
            return "component reference";
        case FieldKind::TemplateRef:
            return "template reference";
        case FieldKind::AssetRef:
            return "asset reference";
        case FieldKind::List:
            return "list";
        case FieldKind::Array:
            return "array";
        case FieldKind::Map:
            return "map";
        case FieldKind::Record:
            return "record";
        case FieldKind::Value:
            return "value";
    }
    // Every enumerator has its own case and there is no default, so only a number cast to
    // FieldKind from outside the enum gets here.
    return "?";
}

// Scans in registration order, so when two names share a value the first one listed is returned.
// The pointer goes into values and lasts only until that list changes.
const std::string* EnumInfo::nameOf(int value) const {
    for (const auto& [n, v] : values) {
        if (v == value) return &n;
    }
    return nullptr;
}

// The match is exact, including case. On failure *value is left as the caller set it.
bool EnumInfo::valueOf(std::string_view name, int* value) const {
    for (const auto& [n, v] : values) {
        if (n == name) {
            *value = v;
            return true;
        }
    }
    return false;
}

const TypeInfo* FieldType::recordType() const {
    return Registry::get().find(cpp);
}
const EnumInfo* FieldType::enumInfo() const {
    return Registry::get().findEnum(cpp);
}

// Containers recurse into their element type, so a vector of three-element float arrays reads
// "list of array of 3 float". A map names only its value type, since its keys are strings.
std::string FieldType::describe() const {
    switch (kind) {
        case FieldKind::List:
            return "list of " + element->describe();
        case FieldKind::Array:
            return "array of " + std::to_string(count) + " " + element->describe();
        case FieldKind::Map:
            return "map of " + element->describe();
        case FieldKind::Record:
        case FieldKind::ComponentRef: {
            const TypeInfo* t = recordType();
            // A type nobody registered still gets a text: the implementation's own type name,
            // which may not be readable.
            const std::string n = t ? t->name : std::string(cpp.name());
            return kind == FieldKind::Record ? n : "reference to " + n;
        }
        case FieldKind::Enum: {
            const EnumInfo* e = enumInfo();
            return e ? e->name : "enum";
        }
        default:
            return kindName(kind);
    }
}

bool RecordRead::given(std::string_view key) const {
    return std::find(given_.begin(), given_.end(), key) != given_.end();
}

void RecordRead::fail(std::string where, std::string what) {
    if (failed_) return;
    failed_ = true;
    where_ = std::move(where);
    what_ = std::move(what);
}

// The first field of that name wins. Base fields sit in the same list, copied there by Type::base,
// so no walk up the base chain is needed.
const Field* TypeInfo::findField(std::string_view n) const {
    for (const Field& f : fields) {
        if (f.name == n) return &f;
    }
    return nullptr;
}

const TypeInfo::OpSlot* TypeInfo::slot(NameId id) const {
    auto it = std::lower_bound(opSlots_.begin(), opSlots_.end(), id,
                               [](const OpSlot& s, NameId v) { return s.id < v; });
    // lower_bound gives the first slot whose id is not smaller, which may belong to another name,
    // so the id still has to be compared.
    return it != opSlots_.end() && it->id == id ? &*it : nullptr;
}

// The result points into ops, so a later addOp that grows the vector can leave it dangling.
// Callers should not hold it across registration.
const Op* TypeInfo::findOp(NameId n, int arity) const {
    if (arity < 0 || arity > 1) return nullptr;
    const OpSlot* s = slot(n);
    if (!s) return nullptr;
    const int i = s->byArity[static_cast<std::size_t>(arity)];
    return i < 0 ? nullptr : &ops[static_cast<std::size_t>(i)];
}

// Compares addresses, not names, so a TypeInfo must never be copied and used in place of the
// registered one. A type counts as being itself.
bool TypeInfo::isA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        if (t == &other) return true;
    }
    return false;
}

void TypeInfo::addOp(Op op) {
    // The remembered picks hold pointers into ops, which may move below, and a remembered miss may
    // now have an answer. Both are dropped before anything changes.
    lastPicked_[0] = lastPicked_[1] = kNoName;
    auto it = std::lower_bound(opSlots_.begin(), opSlots_.end(), op.id,
                               [](const OpSlot& s, NameId v) { return s.id < v; });
    // Inserting at the lower bound keeps the slots sorted, which slot() relies on. -1 marks an
    // arity with no operation yet.
    if (it == opSlots_.end() || it->id != op.id) it = opSlots_.insert(it, OpSlot{op.id, {-1, -1}});
    auto& slots = it->byArity;
    const int existing = slots[static_cast<std::size_t>(op.arity)];
    if (existing >= 0) {
        const Op& old = ops[static_cast<std::size_t>(existing)];
        // A derived class may take over a base operation of the same shape; any other clash is a mistake.
        if (old.argKind != op.argKind) {
            throw std::logic_error(name + ": operation " + op.name +
                                   " registered twice with different arguments");
        }
        // Replacing in place keeps the index stored in the slot valid, and the operation keeps its
        // position in ops.
        ops[static_cast<std::size_t>(existing)] = std::move(op);
        return;
    }
    slots[static_cast<std::size_t>(op.arity)] = static_cast<int>(ops.size());
    ops.push_back(std::move(op));
}

Registry& Registry::get() {
    static Registry r;
    return r;
}

TypeInfo& Registry::create(std::string_view name, std::type_index cpp) {
    const std::string key(name);
    if (byName_.count(key)) throw std::logic_error("two types registered under one name: " + key);
    auto info = std::make_unique<TypeInfo>();
    info->name = key;
    info->id = intern(name);
    info->cpp = cpp;
    info->order = static_cast<int>(types_.size());
    // The records live on the heap, so this pointer stays good while types_ grows and moves its
    // unique_ptrs.
    TypeInfo* raw = info.get();
    types_.push_back(std::move(info));
    byName_[key] = raw;
    byCpp_[cpp] = raw;
    return *raw;
}

const TypeInfo* Registry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::find(std::type_index cpp) const {
    auto it = byCpp_.find(cpp);
    return it == byCpp_.end() ? nullptr : it->second;
}

const EnumInfo* Registry::findEnum(std::type_index cpp) const {
    auto it = enums_.find(cpp);
    return it == enums_.end() ? nullptr : it->second.get();
}

namespace detail {

bool convertArg(const Value& in, Value::Kind want, Value& out, std::string* error) {
    using K = Value::Kind;
    out = Value();
    out.kind = want;
    auto fail = [&](const char* what) {
        if (error) *error = std::string("argument ") + in.describe() + " is not " + what;
        return false;
    };
    switch (want) {
        case K::None:
            return true;
        case K::Bool:
            if (in.kind == K::Bool)
                out.b = in.b;
            else if (in.kind == K::Int)
                out.b = in.i != 0;
            else if (in.kind == K::None)
                out.b = false;
            else if (in.kind == K::String && (in.s == "true" || in.s == "false"))
                out.b = in.s == "true";
            else
                return fail("a bool");
            return true;
        case K::Int:
            if (in.kind == K::Int)
                out.i = in.i;
            else if (in.kind == K::Bool)
                out.i = in.b;
            else if (in.kind == K::None)
                out.i = 0;
            else if (in.kind == K::Float && static_cast<float>(static_cast<int>(in.f)) == in.f)
                out.i = static_cast<int>(in.f);
            else
                return fail("an int");
            return true;
        case K::Float:
            if (in.kind == K::Float)
                out.f = in.f;
            else if (in.kind == K::Int)
                out.f = static_cast<float>(in.i);
            else if (in.kind == K::None)
                out.f = 0;
            else
                return fail("a float");
            return true;
        case K::String:
            if (in.kind == K::String)
                out.s = in.s;
            else if (in.kind == K::None)
                out.s.clear();
            else
                return fail("a string");
            return true;
        // Objects and components are accepted for each other and out keeps the incoming kind,
        // because componentArg needs it to know what the reference really points to.
        case K::Object:
        case K::Component:
            if (in.kind == K::Object || in.kind == K::Component)
                out.ref = in.ref, out.kind = in.kind;
            else if (in.kind == K::None)
                out.ref.reset();
            else
                return fail(want == K::Object ? "an object" : "a component");
            return true;
        case K::Data:
            if (in.kind == K::Data) {
                out = in;
                return true;
            }
            return fail("an event record");
    }
    return false;
}

// An object argument is searched for a component of the wanted type. A dead reference, or a
// component of an unrelated registered type, gives null, so an operation taking a component
// pointer must expect null.
Component* componentArg(const Value& v, std::type_index type) {
    Handled* h = v.ref.target();
    if (!h) return nullptr;
    const TypeInfo* want = Registry::get().find(type);
    if (v.kind == Value::Kind::Component) {
        auto* c = static_cast<Component*>(h);
        return (!want || c->type().isA(*want)) ? c : nullptr;
    }
    if (v.kind == Value::Kind::Object && want) return static_cast<Object*>(h)->getComponent(*want);
    return nullptr;
}

}  // namespace detail

const Op* TypeInfo::pick(NameId name, bool hasArg) const {
    const int first = hasArg ? 1 : 0;
    // One entry is kept per form, with and without argument, and misses are remembered too.
    // kNoName marks an empty entry, so it must not count as a hit.
    if (lastPicked_[first] == name && name != kNoName) return lastPick_[first];
    const Op* op = findOp(name, first);
    if (!op) op = findOp(name, 1 - first);
    lastPicked_[first] = name;
    lastPick_[first] = op;
    return op;
}

const Op* pickOp(const TypeInfo& type, NameId name, bool hasArg) {
    return type.pick(name, hasArg);
}

// The operation has to come from the type of c or one of its bases, since the thunk casts c
// without checking. An operation without parameters ignores whatever argument is passed.
bool callOp(Component* c, const Op& op, const Value& arg, std::string* error) {
    if (op.arity == 0) {
        op.call(c, arg);
        return true;
    }
    // An argument already of the right kind goes straight through, saving a copy. Event records
    // must also match in C++ type, because the thunk reads the data pointer as exactly that type.
    if (arg.kind == op.argKind && (op.argKind != Value::Kind::Data || arg.dataType == op.dataType)) {
        op.call(c, arg);
        return true;
    }
    if (op.argKind == Value::Kind::Data && arg.kind != Value::Kind::Data) {
        if (error) *error = "operation " + op.name + " needs an event record";
        return false;
    }
    Value converted;
    if (!detail::convertArg(arg, op.argKind, converted, error)) return false;
    // A record of another type passes convertArg, which looks only at the kind, so the mismatch is
    // caught here before the call.
    if (op.argKind == Value::Kind::Data && converted.dataType != op.dataType) {
        if (error) *error = "operation " + op.name + " got the wrong kind of event record";
        return false;
    }
    op.call(c, converted);
    return true;
}

}  // namespace cb
