#pragma once
// The base of every behaviour. The engine calls the lifecycle functions in this order: onCreate and
// onEnable when the object first becomes active, onStart just before the first onFrame, then every
// frame onPhysicsStep (per fixed step), onFrame and onLateFrame, onDisable when disabled or deactivated,
// onDestroy at the end. A type receives per-frame calls only if it overrides them.
#include <string_view>
#include <type_traits>

#include "platform/engine/CastCache.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Value.h"

namespace cb {

class Random;
class TypeInfo;

class Component : public Handled {
  public:
    Component() = default;
    Component(const Component&) : Handled() {}
    Component& operator=(const Component&) { return *this; }
    ~Component() override;

    Object& object() const { return *object_; }
    Object* owner() const { return object_; }
    const TypeInfo& type() const { return *type_; }
    Engine& engine() const { return object_->engine(); }
    // The engine's clock and random numbers, as game code uses them.
    Clock clock() const;
    Random& random() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }
    bool destroying() const { return destroying_; }
    // Enabled, active in the hierarchy and started: receives the per-frame calls.
    bool live() const { return live_; }

    template <class T>
    T* getComponent() const {
        return object_->getComponent<T>();
    }

    // Runs one of this component's own operations by name after `seconds` of game time (0: next frame).
    void invoke(std::string_view op, float seconds);
    void invoke(std::string_view op, float seconds, Value arg);
    // Timed routines; stopped by stopAllRoutines(), by deactivation of the object and by destruction.
    void startRoutine(Routine routine);
    void stopAllRoutines();

    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    virtual void onPhysicsStep() {}
    virtual void onFrame() {}
    virtual void onLateFrame() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

  private:
    friend class Engine;
    friend class Object;
    void setType(const TypeInfo& type);
    // This component as a T, or null: what a dynamic_cast gives, remembered per type.
    template <class T>
    static T* as(Component* c);

    Object* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    const CastCache* casts_ = nullptr;  // its type's
    bool enabled_ = true;
    bool created_ = false;  // onCreate has run
    bool live_ = false;     // enabled, active in hierarchy and started: receives per-frame calls
    bool started_ = false;
    bool startQueued_ = false;
    bool callbacksOn_ = false;  // onEnable has run without a matching onDisable
    bool destroying_ = false;
    std::uint32_t listSlot_ = 0;  // position in its type's dispatch list
};

template <class T>
T* Component::as(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>) {
        const std::size_t slot = detail::castSlot<T>();
        if (c->casts_ && slot < CastCache::kSlots) {
            switch (c->casts_->known(slot)) {
                case CastCache::Is:
                    return static_cast<T*>(c);
                case CastCache::IsNot:
                    return nullptr;
                default:
                    break;
            }
            T* t = dynamic_cast<T*>(c);
            c->casts_->remember(slot, t != nullptr);
            return t;
        }
    }
    return dynamic_cast<T*>(c);
}

// Object templates that need the full Component definition.
template <class T>
T* Object::getComponent() const {
    for (Component* c : componentList_) {
        if (auto* t = Component::as<T>(c); t && !c->destroying()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Object::getComponents() const {
    std::vector<T*> out;
    for (Component* c : componentList_) {
        if (auto* t = Component::as<T>(c); t && !c->destroying()) out.push_back(t);
    }
    return out;
}

template <class T, class F>
void Object::collectInChildren(bool includeInactive, F&& out) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (Component* c : componentList_) {
        if (auto* t = Component::as<T>(c); t && !c->destroying()) {
            if (!out(t)) return;
        }
    }
    for (Object* child : children_) child->collectInChildren<T>(includeInactive, out);
}

template <class T>
T* Object::getComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    collectInChildren<T>(includeInactive, [&](T* t) {
        if (!found) found = t;
        return false;
    });
    return found;
}

template <class T>
std::vector<T*> Object::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    collectInChildren<T>(includeInactive, [&](T* t) {
        out.push_back(t);
        return true;
    });
    return out;
}

template <class T>
T* Object::getComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_) {
        if (T* t = o->getComponent<T>()) return t;
    }
    return nullptr;
}

}  // namespace cb
