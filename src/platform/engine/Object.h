#pragma once
// A scene object: a name, a tag, a layer, an active flag, a transform in a parent-child tree, and the
// components that give it behaviour. Objects belong to the engine; game code holds Ref<Object>.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace cb {

class Component;
class Engine;
class TypeInfo;

class Object : public Handled {
  public:
    ~Object() override;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Identity.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }
    // The path of names from the scene root: "/UICanvas/SuccessPanel".
    std::string path() const;

    // Activation: the object's own flag, and whether it and all its parents are active.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    // Destroyed (or queued for destruction at the end of this frame).
    bool destroying() const { return destroying_; }

    // Hierarchy.
    Object* parent() const { return parent_; }
    Object* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Object* child(int index) const;
    const std::vector<Object*>& children() const { return children_; }
    // Finds a descendant by a relative path of names ("Arm/Hand").
    Object* findChild(std::string_view path) const;
    void setParent(Object* parent, bool keepWorldTransform = true);
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsLastSibling();
    bool isChildOf(const Object* ancestor) const;

    // Transform, local to the parent.
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        touch();
    }
    void setLocalRotation(Quat q) {
        localRotation_ = q.normalized();
        touch();
    }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        touch();
    }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::euler(e)); }

    // Transform in the world.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
    float yaw() const { return eulerAngles().y; }
    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 transformPoint(Vec3 local) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }
    void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
    void rotate(Vec3 eulerDegrees) { setLocalRotation(localRotation_ * Quat::euler(eulerDegrees)); }
    void lookAt(Vec3 target, Vec3 up = Vec3::up());
    // Bumps whenever this object's or a parent's transform changes (colliders and renderers watch it).
    std::uint64_t transformVersion() const;

    // Components.
    template <class T, class... A>
    T* addComponent(A&&... args);
    Component* addComponent(const TypeInfo& type);
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    Component* getComponent(const TypeInfo& type) const;
    const std::vector<Component*>& components() const { return componentList_; }

    // Which scene the object belongs to; -1 once kept across scene loads.
    int sceneHandle() const { return scene_; }
    Engine& engine() const { return *engine_; }

  private:
    friend class Engine;
    friend class Component;
    Object(Engine& engine, std::string name);
    void touch();
    void attachComponent(std::unique_ptr<Component> c);
    void updateActiveInHierarchy(bool parentActive);
    template <class T, class F>
    void collectInChildren(bool includeInactive, F&& out) const;

    // What messages and look-ups read first sits together at the front.
    bool activeSelf_ = true, activeInHierarchy_ = false, destroying_ = false, built_ = false;
    int layer_ = 0;
    std::vector<Component*> componentList_;
    Engine* engine_;
    Object* parent_ = nullptr;
    int scene_ = 0;
    std::string name_, tag_ = "Untagged";
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::one();
    std::uint64_t version_ = 1;
};

}  // namespace cb
