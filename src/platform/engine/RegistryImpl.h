/*
 * Fills in the registry entry of a C++ type from what the compiler knows about it, and supplies
 * the loops that run a component type's callbacks. Registry::add looks the type up by typeid,
 * creates its entry, sets a function pointer for each ability the type has, and last lets the
 * type's own describe add to the entry. Which callbacks a type overrides is thus settled once at
 * registration, and the loops can then call them without asking each object.
 */
#pragma once
// Template parts of the registry that need the full Component class.
#include <stdexcept>

#include "platform/engine/Component.h"

namespace cb {

namespace detail {
// &T::onFrame carries the class that declares the function: it stays void (Component::*)() while T
// merely inherits it, and becomes another type once T or a base in between declares its own.
template <class T>
constexpr bool overridesFrame = !std::is_same_v<decltype(&T::onFrame), void (Component::*)()>;
template <class T>
constexpr bool overridesLateFrame = !std::is_same_v<decltype(&T::onLateFrame), void (Component::*)()>;
template <class T>
constexpr bool overridesPhysicsStep = !std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>;

// Per-type loops with direct (not virtual) calls; a slot is null once its component is destroyed.
template <class T>
void runFrame(std::vector<Component*>& items, std::size_t n);
template <class T>
void runLateFrame(std::vector<Component*>& items, std::size_t n);
template <class T>
void runPhysicsStep(std::vector<Component*>& items, std::size_t n);

inline bool isLive(const Component* c) {
    return c->live();
}
}  // namespace detail

template <class T>
TypeInfo& Registry::add(std::string_view name) {
    // Registering T again under the same name is harmless and returns the entry already there; a
    // different name throws.
    if (auto it = byCpp_.find(typeid(T)); it != byCpp_.end()) {
        if (it->second->name != name) {
            throw std::logic_error("type registered twice under different names: " + it->second->name + ", " +
                                   std::string(name));
        }
        return *it->second;
    }
    TypeInfo& info = create(name, typeid(T));
    if constexpr (std::is_base_of_v<Component, T>) {
        info.isComponent = true;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            // Stays unset for an abstract type or one without a default constructor;
            // Compiler::component refuses such a type in a scene file.
            info.create = []() -> Component* { return new T(); };
        }
        if constexpr (!std::is_abstract_v<T> && std::is_copy_constructible_v<T>) {
            info.clone = [](const Component& c) -> Component* { return new T(static_cast<const T&>(c)); };
        }
        info.hasFrame = detail::overridesFrame<T>;
        info.hasLateFrame = detail::overridesLateFrame<T>;
        info.hasPhysicsStep = detail::overridesPhysicsStep<T>;
        if constexpr (detail::overridesFrame<T>) info.runFrame = &detail::runFrame<T>;
        if constexpr (detail::overridesLateFrame<T>) info.runLateFrame = &detail::runLateFrame<T>;
        if constexpr (detail::overridesPhysicsStep<T>) info.runPhysicsStep = &detail::runPhysicsStep<T>;
        componentTypes_.push_back(&info);
    }
    if constexpr (Validatable<T>) {
        info.validate = [](const void* p, std::string* e) { return static_cast<const T*>(p)->validate(e); };
    }
    // Components are left out even if they have an onRead, so this hook serves records only.
    if constexpr (ReadCompletable<T> && !std::is_base_of_v<Component, T>) {
        info.onRead = [](void* p, RecordRead& r) { static_cast<T*>(p)->onRead(r); };
    }
    if constexpr (Describable<T>) {
        Type<T> builder(info);
        T::describe(builder);
    }
    return info;
}

template <class T>
const TypeInfo& Registry::ensure() {
    // An unregistered T gets the compiler's name for it, so a later add<T> under another name
    // throws.
    if (auto it = byCpp_.find(typeid(T)); it != byCpp_.end()) return *it->second;
    return add<T>(typeid(T).name());
}

// Adding E again replaces its entry and frees the old EnumInfo, so don't hold on to a pointer to
// it.
template <class E>
void Registry::addEnum(std::string_view name, std::vector<std::pair<std::string, int>> values) {
    auto info = std::make_unique<EnumInfo>();
    info->name = std::string(name);
    info->values = std::move(values);
    enums_[typeid(E)] = std::move(info);
}

namespace detail {
// c must really point to a C, since the cast isn't checked; the Value is ignored.
template <class C>
void callNoArg(const Op& op, Component* c, const Value&) {
    (static_cast<C*>(c)->*op.getMethod<void (C::*)()>())();
}

// n is the caller's count, so items appended by a callback wait for a later pass, and indexing
// afresh stays valid if the vector reallocates. The T:: call skips any override in a class derived
// from T, so the items must be of type T itself.
template <class T>
void runFrame(std::vector<Component*>& items, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = items[i];
        if (c && isLive(c)) static_cast<T*>(c)->T::onFrame();
    }
}
template <class T>
void runLateFrame(std::vector<Component*>& items, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = items[i];
        if (c && isLive(c)) static_cast<T*>(c)->T::onLateFrame();
    }
}
template <class T>
void runPhysicsStep(std::vector<Component*>& items, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = items[i];
        if (c && isLive(c)) static_cast<T*>(c)->T::onPhysicsStep();
    }
}
}  // namespace detail

}  // namespace cb
