#pragma once
// The type registry: component types and plain records under their exact names, with their fields
// (for scene files, asset files and the scenario console) and operations (for scheduled calls, messages
// and button bindings). Each class registers itself in one `describe` function:
//
//   void Door::describe(cb::Type<Door>& t) {
//       t.field("speed", &Door::speed).op("Open", &Door::Open);
//   }
//
// A file may have to give a field (`required`), a small record may be written as a list of its fields
// (`asList`), a record may complete and check itself once read (`onRead`, see RecordRead), and a
// component that rearranges what its file gave it when it is created says how to give that back
// (`authored`).
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/CastCache.h"
#include "platform/engine/Input.h"
#include "platform/engine/Math.h"
#include "platform/engine/Name.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Template.h"
#include "platform/engine/Value.h"

namespace cb {

class Component;
class Object;
class RecordRead;
class TypeInfo;

enum class FieldKind {
    Bool,
    Int,
    Float,
    Double,
    String,
    Vec3,
    Color,
    LayerMask,
    Key,
    Enum,
    ObjectRef,
    ComponentRef,
    TemplateRef,
    AssetRef,
    List,
    Array,
    Map,  // entries by name: {"_MainTex": ..., "_BumpMap": ...}
    Record,
    Value  // a cb::Value: any scalar or an object reference (binding arguments)
};
const char* kindName(FieldKind kind);

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    const std::string* nameOf(int value) const;
    bool valueOf(std::string_view name, int* value) const;
};

// What a field holds and how to reach into it. One static instance per C++ type.
struct FieldType {
    FieldKind kind{};
    const FieldType* element = nullptr;  // List, Array and Map
    std::size_t count = 0;               // Array
    std::type_index cpp = typeid(void);  // Record / ComponentRef / Enum / AssetRef: the C++ type named
    // List, Array and Map access (size).
    std::size_t (*size)(const void*) = nullptr;
    void (*resize)(void*, std::size_t) = nullptr;
    void* (*at)(void*, std::size_t) = nullptr;
    // Map access: the entry of a key (made when missing), every entry in key order.
    void* (*entry)(void*, std::string_view) = nullptr;
    void (*forEach)(const void*, const std::function<void(const std::string&, const void*)>&) = nullptr;
    // List and Map: an element as a file's new entries start out (a vector grown, a key added).
    const void* (*defaultElement)() = nullptr;
    // Enum access through its integer value.
    int (*getEnum)(const void*) = nullptr;
    void (*setEnum)(void*, int) = nullptr;
    // AssetRef access (path and untyped pointer).
    std::string* (*assetPath)(void*) = nullptr;
    void (*setAsset)(void*, std::shared_ptr<Asset>) = nullptr;
    bool (*hasAsset)(const void*) = nullptr;

    const TypeInfo* recordType() const;  // Record: its registered type; ComponentRef: the component type
    const EnumInfo* enumInfo() const;    // Enum
    std::string describe() const;        // "list of float", "Objective", ...
};

struct Field {
    std::string name;
    NameId id = kNoName;
    const FieldType* type = nullptr;
    bool required = false;                // a file that leaves it out is refused
    std::function<void*(void*)> address;  // from the owner (component or record) to the field
    void* in(void* owner) const { return address(owner); }
    const void* in(const void* owner) const { return address(const_cast<void*>(owner)); }
};

struct Op {
    std::string name;
    NameId id = kNoName;
    int arity = 0;
    Value::Kind argKind = Value::Kind::None;  // the kind the argument is converted to
    std::type_index dataType = typeid(void);  // Data arguments: the record type expected
    // A plain function and the member function it calls, kept inline: one indirect call per dispatch.
    using Thunk = void (*)(const Op&, Component*, const Value&);
    Thunk thunk = nullptr;
    alignas(std::max_align_t) unsigned char method[2 * sizeof(void*)] = {};

    void call(Component* c, const Value& v) const { thunk(*this, c, v); }
    template <class M>
    void setMethod(M m) {
        static_assert(sizeof(M) <= sizeof(method));
        std::memcpy(method, &m, sizeof(M));
    }
    template <class M>
    M getMethod() const {
        M m;
        std::memcpy(&m, method, sizeof(M));
        return m;
    }
};

class TypeInfo {
  public:
    std::string name;
    NameId id = kNoName;
    std::type_index cpp = typeid(void);
    bool isComponent = false;
    const TypeInfo* base = nullptr;
    std::vector<Field> fields;
    std::vector<Op> ops;

    // Records may check themselves once a scene has loaded (a binding names a real operation).
    bool (*validate)(const void* record, std::string* error) = nullptr;
    // Records may complete and check themselves once their fields are read (see RecordRead).
    void (*onRead)(void* record, RecordRead& read) = nullptr;
    // A record written as a list of its fields in order, [time, value], rather than as an object.
    bool asList = false;
    bool hasRequired = false;  // some field is required

    // Components only.
    Component* (*create)() = nullptr;
    Component* (*clone)(const Component&) = nullptr;
    // Puts a copy of a live component back as its file gave it (see Type::authored); null for most.
    std::function<void(Component&)> authored;
    bool hasFrame = false, hasLateFrame = false, hasPhysicsStep = false;
    // Each runs the call over the first n entries of a list of this type's components.
    using Run = void (*)(std::vector<Component*>&, std::size_t);
    Run runFrame = nullptr, runLateFrame = nullptr, runPhysicsStep = nullptr;
    int order = 0;    // registration order; frame calls go type by type in this order
    CastCache casts;  // what its components are as other C++ types (see Component::as)

    const Field* findField(std::string_view name) const;
    // The operation of that name with that number of arguments (0 or 1).
    const Op* findOp(NameId name, int arity) const;
    // The operation a call by name picks (see pickOp), remembered for the last name asked.
    const Op* pick(NameId name, bool hasArg) const;
    const Op* findOp(std::string_view name, int arity) const { return findOp(findName(name), arity); }
    bool hasOp(NameId name) const { return findOp(name, 0) || findOp(name, 1); }
    bool isA(const TypeInfo& other) const;

    void addOp(Op op);  // refuses clashes (same name and arity) loudly

  private:
    // Sorted by name id; small enough that a search beats hashing.
    struct OpSlot {
        NameId id;
        std::array<int, 2> byArity;
    };
    std::vector<OpSlot> opSlots_;
    mutable NameId lastPicked_[2] = {kNoName, kNoName};
    mutable const Op* lastPick_[2] = {nullptr, nullptr};
    const OpSlot* slot(NameId id) const;
};

// Calls an operation by name on a component the way every caller does (scheduled calls, messages,
// bindings): no argument picks the zero-argument form, or the one-argument form with a default value
// if that is all there is; an argument picks the one-argument form, or the zero-argument form.
// Returns false when the type has no such operation or the argument cannot convert.
bool callOp(Component* c, const Op& op, const Value& arg, std::string* error = nullptr);
const Op* pickOp(const TypeInfo& type, NameId name, bool hasArg);

// What a record's `void onRead(RecordRead&)` gets once a file's values are in it: which keys the file
// gave, and a way to refuse what no single field can say is wrong (a length of 0, a state that is not
// there). Readers call it for inner records before the records that hold them.
class RecordRead {
  public:
    explicit RecordRead(std::vector<std::string_view> given) : given_(std::move(given)) {}
    bool given(std::string_view key) const;
    // Refuses the record. `where` is a path inside it ("keys/2", "" for the record itself); the first
    // refusal stands.
    void fail(std::string where, std::string what);
    bool failed() const { return failed_; }
    const std::string& where() const { return where_; }
    const std::string& what() const { return what_; }

  private:
    std::vector<std::string_view> given_;
    bool failed_ = false;
    std::string where_, what_;
};

class Registry {
  public:
    static Registry& get();

    template <class T>
    TypeInfo& add(std::string_view name);
    template <class E>
    void addEnum(std::string_view name, std::vector<std::pair<std::string, int>> values);

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index cpp) const;
    template <class T>
    const TypeInfo* find() const {
        return find(typeid(T));
    }
    const EnumInfo* findEnum(std::type_index cpp) const;
    const std::vector<const TypeInfo*>& components() const { return componentTypes_; }

    // For components created in code whose type nobody registered (test watchers and the like).
    template <class T>
    const TypeInfo& ensure();

  private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::vector<const TypeInfo*> componentTypes_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byCpp_;
    std::unordered_map<std::type_index, std::unique_ptr<EnumInfo>> enums_;
    TypeInfo& create(std::string_view name, std::type_index cpp);
};

inline Registry& registry() {
    return Registry::get();
}

// ---- field types ----------------------------------------------------------------------------------

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsAssetRef : std::false_type {};
template <class T>
struct IsAssetRef<AssetRef<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsStdArray : std::false_type {};
template <class T, std::size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class V, class C, class A>
struct IsMap<std::map<std::string, V, C, A>> : std::true_type {};

template <class M>
const FieldType& fieldTypeOf();

namespace detail {
template <class M>
FieldType makeFieldType() {
    FieldType t;
    t.cpp = typeid(M);
    if constexpr (std::is_same_v<M, bool>) {
        t.kind = FieldKind::Bool;
    } else if constexpr (std::is_same_v<M, std::int32_t>) {
        t.kind = FieldKind::Int;
    } else if constexpr (std::is_same_v<M, float>) {
        t.kind = FieldKind::Float;
    } else if constexpr (std::is_same_v<M, double>) {
        t.kind = FieldKind::Double;
    } else if constexpr (std::is_same_v<M, std::string>) {
        t.kind = FieldKind::String;
    } else if constexpr (std::is_same_v<M, Vec3>) {
        t.kind = FieldKind::Vec3;
    } else if constexpr (std::is_same_v<M, Color>) {
        t.kind = FieldKind::Color;
    } else if constexpr (std::is_same_v<M, LayerMask>) {
        t.kind = FieldKind::LayerMask;
    } else if constexpr (std::is_same_v<M, Key>) {
        t.kind = FieldKind::Key;
    } else if constexpr (std::is_enum_v<M>) {
        t.kind = FieldKind::Enum;
        t.getEnum = [](const void* p) { return static_cast<int>(*static_cast<const M*>(p)); };
        t.setEnum = [](void* p, int v) { *static_cast<M*>(p) = static_cast<M>(v); };
    } else if constexpr (std::is_same_v<M, Value>) {
        t.kind = FieldKind::Value;
    } else if constexpr (std::is_same_v<M, Ref<Object>>) {
        t.kind = FieldKind::ObjectRef;
    } else if constexpr (IsRef<M>::value) {
        t.kind = FieldKind::ComponentRef;
        t.cpp =
            typeid(typename std::remove_cv_t<std::remove_reference_t<decltype(*std::declval<M>().get())>>);
    } else if constexpr (std::is_same_v<M, TemplateRef>) {
        t.kind = FieldKind::TemplateRef;
    } else if constexpr (IsAssetRef<M>::value) {
        using A = std::remove_reference_t<decltype(*std::declval<M>().get())>;
        t.kind = FieldKind::AssetRef;
        t.cpp = typeid(A);
        t.assetPath = [](void* p) { return &static_cast<M*>(p)->path; };
        t.setAsset = [](void* p, std::shared_ptr<Asset> a) {
            static_cast<M*>(p)->ptr = std::static_pointer_cast<A>(std::move(a));
        };
        t.hasAsset = [](const void* p) { return static_cast<bool>(*static_cast<const M*>(p)); };
    } else if constexpr (IsVector<M>::value) {
        t.kind = FieldKind::List;
        t.element = &fieldTypeOf<typename M::value_type>();
        t.size = [](const void* p) { return static_cast<const M*>(p)->size(); };
        t.resize = [](void* p, std::size_t n) { static_cast<M*>(p)->resize(n); };
        t.at = [](void* p, std::size_t i) -> void* { return &(*static_cast<M*>(p))[i]; };
        t.defaultElement = []() -> const void* {
            static const typename M::value_type fresh{};
            return &fresh;
        };
    } else if constexpr (IsStdArray<M>::value) {
        t.kind = FieldKind::Array;
        t.element = &fieldTypeOf<typename M::value_type>();
        t.count = std::tuple_size_v<M>;
        t.size = [](const void*) { return std::tuple_size_v<M>; };
        t.at = [](void* p, std::size_t i) -> void* { return &(*static_cast<M*>(p))[i]; };
    } else if constexpr (IsMap<M>::value) {
        using V = typename M::mapped_type;
        // Copies of objects re-point the references they hold; entries of a map are not walked.
        static_assert(!IsRef<V>::value && !std::is_same_v<V, Value>,
                      "a map holds plain values, not references");
        t.kind = FieldKind::Map;
        t.element = &fieldTypeOf<V>();
        t.size = [](const void* p) { return static_cast<const M*>(p)->size(); };
        t.entry = [](void* p, std::string_view key) -> void* {
            return &static_cast<M*>(p)->try_emplace(std::string(key)).first->second;
        };
        t.forEach = [](const void* p, const std::function<void(const std::string&, const void*)>& fn) {
            for (const auto& [key, value] : *static_cast<const M*>(p)) fn(key, &value);
        };
        t.defaultElement = []() -> const void* {
            static const V fresh{};
            return &fresh;
        };
    } else {
        static_assert(std::is_class_v<M>, "field of a kind the registry does not know");
        t.kind = FieldKind::Record;
    }
    return t;
}
}  // namespace detail

template <class M>
const FieldType& fieldTypeOf() {
    static const FieldType type = detail::makeFieldType<M>();
    return type;
}

// ---- operations -----------------------------------------------------------------------------------

namespace detail {
template <class A>
struct ArgOf {
    using Plain = std::remove_cv_t<std::remove_reference_t<A>>;
    static constexpr Value::Kind kind() {
        if constexpr (std::is_same_v<Plain, bool>)
            return Value::Kind::Bool;
        else if constexpr (std::is_integral_v<Plain> || std::is_enum_v<Plain>)
            return Value::Kind::Int;
        else if constexpr (std::is_floating_point_v<Plain>)
            return Value::Kind::Float;
        else if constexpr (std::is_same_v<Plain, std::string> || std::is_same_v<Plain, std::string_view>)
            return Value::Kind::String;
        else if constexpr (std::is_same_v<Plain, Object*> || std::is_same_v<Plain, Ref<Object>>)
            return Value::Kind::Object;
        else if constexpr (std::is_pointer_v<Plain> &&
                           std::is_base_of_v<Component, std::remove_pointer_t<Plain>>)
            return Value::Kind::Component;
        else
            return Value::Kind::Data;
    }
};
bool convertArg(const Value& in, Value::Kind want, Value& out, std::string* error);
// One thunk per declaring class: every type that registers the same method calls through the same code.
template <class C>
void callNoArg(const Op& op, Component* c, const Value&);
Component* componentArg(const Value& v, std::type_index type);
}  // namespace detail

// ---- the builder handed to describe() -------------------------------------------------------------

template <class T>
class Type {
  public:
    explicit Type(TypeInfo& info) : info_(info) {}
    TypeInfo& info() { return info_; }

    template <class M, class C>
    Type& field(std::string_view name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        Field f;
        f.name = std::string(name);
        f.id = intern(name);
        f.type = &fieldTypeOf<M>();
        f.address = [member](void* owner) -> void* { return &(self(owner)->*member); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A field that a file must give.
    template <class M, class C>
    Type& required(std::string_view name, M C::*member) {
        field(name, member);
        info_.fields.back().required = true;
        info_.hasRequired = true;
        return *this;
    }

    // A field reached through a function rather than a member: a key that names one entry of a
    // table the record keeps ("color" for the "_Color" entry of a material's colours).
    template <class M>
    Type& field(std::string_view name, M& (*access)(T&)) {
        Field f;
        f.name = std::string(name);
        f.id = intern(name);
        f.type = &fieldTypeOf<M>();
        f.address = [access](void* owner) -> void* { return &access(*self(owner)); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // Files write this record as a list of its fields in the order they are declared: [0.5, 2].
    Type& asList() {
        info_.asList = true;
        return *this;
    }

    // For a component that rearranges what its file gave it when it is created (lists brought into
    // another order): `fn` puts that back. The scene writer runs it on a copy of the live component and
    // writes the copy, so the file it writes loads to the same component again.
    template <class C>
    Type& authored(void (C::*fn)()) {
        static_assert(std::is_base_of_v<C, T> && std::is_base_of_v<Component, T>);
        static_assert(std::is_copy_constructible_v<T>, "the writer puts back a copy");
        info_.authored = [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
        return *this;
    }

    template <class C>
    Type& op(std::string_view name, void (C::*fn)()) {
        static_assert(std::is_base_of_v<C, T>);
        Op o;
        o.name = std::string(name);
        o.id = intern(name);
        o.arity = 0;
        o.setMethod(fn);
        o.thunk = &detail::callNoArg<C>;
        info_.addOp(std::move(o));
        return *this;
    }

    template <class C, class A>
    Type& op(std::string_view name, void (C::*fn)(A)) {
        static_assert(std::is_base_of_v<C, T>);
        using P = typename detail::ArgOf<A>::Plain;
        Op o;
        o.name = std::string(name);
        o.id = intern(name);
        o.arity = 1;
        o.argKind = detail::ArgOf<A>::kind();
        if (o.argKind == Value::Kind::Data) o.dataType = typeid(P);
        using Fn = void (C::*)(A);
        o.setMethod(fn);
        // Instantiated for the class that declares the method, so types sharing one share the thunk.
        o.thunk = [](const Op& op, Component* c, const Value& v) {
            const Fn fn = op.getMethod<Fn>();
            C* self = static_cast<C*>(c);
            if constexpr (std::is_same_v<P, bool>)
                (self->*fn)(v.b);
            else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>)
                (self->*fn)(static_cast<P>(v.i));
            else if constexpr (std::is_floating_point_v<P>)
                (self->*fn)(static_cast<P>(v.f));
            else if constexpr (std::is_same_v<P, std::string> || std::is_same_v<P, std::string_view>)
                (self->*fn)(v.s);
            else if constexpr (std::is_same_v<P, Object*>)
                (self->*fn)(v.object());
            else if constexpr (std::is_same_v<P, Ref<Object>>)
                (self->*fn)(Ref<Object>(v.object()));
            else if constexpr (std::is_pointer_v<P> && std::is_base_of_v<Component, std::remove_pointer_t<P>>)
                (self->*fn)(static_cast<P>(detail::componentArg(v, typeid(std::remove_pointer_t<P>))));
            else
                (self->*fn)(*static_cast<const P*>(v.data));
        };
        info_.addOp(std::move(o));
        return *this;
    }

    // Takes over the fields and operations of a registered base class.
    template <class B>
    Type& base() {
        static_assert(std::is_base_of_v<B, T>);
        const TypeInfo& b = registry().ensure<B>();
        info_.base = &b;
        info_.hasRequired = info_.hasRequired || b.hasRequired;
        for (const Field& f : b.fields) {
            Field copy = f;
            auto inner = f.address;
            if constexpr (!std::is_base_of_v<Component, T>) {
                copy.address = [inner](void* owner) -> void* {
                    return inner(static_cast<B*>(static_cast<T*>(owner)));
                };
            }
            info_.fields.push_back(std::move(copy));
        }
        // The base's thunks cast to the base class, which a derived component is.
        for (const Op& o : b.ops) info_.addOp(o);
        return *this;
    }

  private:
    // A component's fields are reached from its Component base; a record's from the record itself.
    static T* self(void* owner) {
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(static_cast<Component*>(owner));
        else
            return static_cast<T*>(owner);
    }
    TypeInfo& info_;
};

template <class T>
concept Describable = requires(Type<T>& t) {
    T::describe(t);
};
template <class T>
concept Validatable = requires(const T& t, std::string* e) {
    { t.validate(e) } -> std::same_as<bool>;
};
template <class T>
concept ReadCompletable = requires(T& t, RecordRead& r) {
    t.onRead(r);
};

}  // namespace cb

#include "platform/engine/RegistryImpl.h"
