/*
 * Implements the parent-child tree, the transforms computed through it, the active flags and the
 * attaching of components. Only local position, rotation and scale are stored; each world value is
 * worked out by walking up the parents, and the world setters convert back into the parent's
 * space. Whatever changes a transform must call touch(), since transformVersion() is built from
 * those counts. Children are linked by plain pointers, while components are owned, and the engine
 * is told of new components and of activation changes.
 */
#include "platform/engine/Object.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace cb {

Object::Object(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {
    acquireHandle(engine.handles());
}

// Defined here because destroying components_ needs the complete Component type, which the header
// only declares.
Object::~Object() = default;

std::string Object::path() const {
    std::string p;
    for (const Object* o = this; o; o = o->parent_) p.insert(0, "/" + o->name_);
    return p;
}

Object* Object::root() {
    Object* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

Object* Object::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

// Each step takes the first child with a matching name that is not being destroyed and never
// backtracks: with two children called "Arm", "Arm/Hand" searches only the first. An empty path
// finds nothing.
Object* Object::findChild(std::string_view path) const {
    const Object* at = this;
    while (!path.empty() && at) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Object* next = nullptr;
        for (const Object* c : at->children_) {
            if (c->name_ == part && !c->destroying_) {
                next = c;
                break;
            }
        }
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Object*>(at == this ? nullptr : at);
}

bool Object::isChildOf(const Object* ancestor) const {
    for (const Object* o = parent_; o; o = o->parent_) {
        if (o == ancestor) return true;
    }
    return false;
}

int Object::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : engine_->objects();
    // Roots have no list of their own, so their index counts the parentless objects that come
    // earlier in the engine's list. In the order A, child of A, B, the index of B is 1.
    if (!parent_) {
        int i = 0;
        for (const Object* o : list) {
            if (o == this) return i;
            if (!o->parent_) ++i;
        }
        return 0;
    }
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

// Does nothing for a root. The index refers to the list after this object has been taken out, so
// moving A to 1 in A, B, C gives B, A, C; setAsLastSibling() passes 3 there, which is clamped to
// 2.
void Object::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& list = parent_->children_;
    list.erase(std::find(list.begin(), list.end(), this));
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
    touch();
}

void Object::setAsLastSibling() {
    if (parent_) setSiblingIndex(parent_->childCount());
}

void Object::setParent(Object* parent, bool keepWorldTransform) {
    // Parenting an object to itself or to its own descendant would close a loop, and every walk up
    // the parents would then run forever.
    if (parent == parent_ || parent == this || (parent && parent->isChildOf(this))) return;
    // World values must be read before parent_ changes, because they are computed through it.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    if (parent_) {
        auto& list = parent_->children_;
        list.erase(std::find(list.begin(), list.end(), this));
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        // Detaching to no parent leaves the scene as it was.
        if (scene_ != parent_->scene_) {
            // Children live and die with the scene of their root.
            std::vector<Object*> stack{this};
            while (!stack.empty()) {
                Object* o = stack.back();
                stack.pop_back();
                o->scene_ = parent_->scene_;
                for (Object* c : o->children_) stack.push_back(c);
            }
        }
    }
    if (keepWorldTransform) {
        setPosition(wp);
        setRotation(wr);
        // Scale is matched axis by axis: world scale 2 under a parent of scale 4 gives local 0.5.
        // Where the parent's scale is about zero, the world value is kept as the local one.
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
        auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    touch();
    // The new parent may be active where the old one was not, or the reverse.
    if (built_) engine_->objectActivationChanged(this);
}

void Object::touch() {
    ++version_;
}

// version_ only grows, so under an unchanged chain of parents a touch on this object or an
// ancestor raises the sum. That spares touch() a walk through all descendants.
std::uint64_t Object::transformVersion() const {
    std::uint64_t v = 0;
    for (const Object* o = this; o; o = o->parent_) v += o->version_;
    return v;
}

// Nothing is cached: each call climbs to the root, so deep trees pay on every read.
Vec3 Object::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

Quat Object::rotation() const {
    // Normalising at each level keeps rounding errors from building up along the chain.
    return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
}

Vec3 Object::lossyScale() const {
    return parent_ ? scale(parent_->lossyScale(), localScale_) : localScale_;
}

// Scales, then rotates, then moves. For an object at (10, 0, 0) with yaw 90 and scale 2, local (0,
// 0, 1) becomes (0, 0, 2), then (2, 0, 0), then (12, 0, 0).
Vec3 Object::transformPoint(Vec3 local) const {
    return position() + rotation() * scale(lossyScale(), local);
}

// Undoes transformPoint() in the reverse order. An axis scaled to about zero cannot be undone and
// gives 0.
Vec3 Object::inverseTransformPoint(Vec3 world) const {
    const Vec3 s = lossyScale();
    const Vec3 l = rotation().inverse() * (world - position());
    auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : 0.0f; };
    return {div(l.x, s.x), div(l.y, s.y), div(l.z, s.z)};
}

void Object::setPosition(Vec3 p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    touch();
}

void Object::setRotation(Quat q) {
    // World rotation is parent * local, so the parent's inverse goes on the left.
    localRotation_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
    touch();
}

void Object::lookAt(Vec3 target, Vec3 up) {
    const Vec3 d = target - position();
    // A target at the object's own position gives no direction, so the rotation is left alone.
    if (d.lengthSquared() > 1e-12f) setRotation(Quat::lookRotation(d, up));
}

void Object::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Before the object is built only the flag is recorded.
    if (built_) engine_->objectActivationChanged(this);
}

// Pushes the state down the whole subtree; an object being destroyed counts as inactive, and so do
// its descendants.
void Object::updateActiveInHierarchy(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_ && !destroying_;
    for (Object* c : children_) c->updateActiveInHierarchy(activeInHierarchy_);
}

Component* Object::addComponent(const TypeInfo& type) {
    if (!type.isComponent || !type.create) {
        Log::error("cannot add " + type.name + " to " + path() + ": not a component type that can be made");
        return nullptr;
    }
    std::unique_ptr<Component> c(type.create());
    Component* raw = c.get();
    // The type is set before attaching, so the component already has it when the engine hears of
    // it.
    raw->setType(type);
    attachComponent(std::move(c));
    return raw;
}

// Takes ownership. The owner link and the handle come before componentAdded(), so the engine
// receives a component that references can already point at. components_ owns it and
// componentList_ mirrors it for reading; both must gain the same entry.
void Object::attachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = this;
    raw->acquireHandle(engine_->handles());
    components_.push_back(std::move(c));
    componentList_.push_back(raw);
    engine_->componentAdded(raw);
}

Component* Object::getComponent(const TypeInfo& type) const {
    for (Component* c : componentList_) {
        // Components awaiting destruction are passed over, so a later match can be returned
        // instead.
        if (!c->destroying() && c->type().isA(type)) return c;
    }
    return nullptr;
}

}  // namespace cb
