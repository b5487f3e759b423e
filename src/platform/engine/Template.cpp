/*
 * Copies object trees into the scene, from a template or from an object that already stands there,
 * and looks templates up by name. Both kinds of copy put a Batch on batches_ while the tree is
 * made, take it off again, then name and place the root and commit the batch. A template builds
 * its own tree; a scene object is cloned node by node, which also yields a list of original and
 * copy pairs. That list serves to turn references within the original into references within the
 * copy.
 */
#include "platform/engine/Template.h"

#include <unordered_map>

#include "platform/engine/Engine.h"

namespace cb {

// Adding a name again replaces the earlier entry, while holders of the earlier template keep it
// alive. tpl must not be null, and its name is set before the move empties the pointer.
void Templates::add(const std::string& name, std::shared_ptr<Template> tpl) {
    tpl->name = name;
    byName_[name] = std::move(tpl);
}

std::shared_ptr<const Template> Templates::find(const std::string& name, std::string* error) {
    if (auto it = byName_.find(name); it != byName_.end()) return it->second;
    if (finder_) {
        std::string why;
        // A template from the finder is kept under its name, so later calls skip the finder until
        // clear(). A failure is not kept: the next call asks again.
        if (auto t = finder_(name, &why)) {
            byName_[name] = t;
            return t;
        }
        if (error) *error = why.empty() ? "no template named " + name : why;
        return nullptr;
    }
    if (error) *error = "no template named " + name;
    return nullptr;
}

// ---- copies: of a template, or of an object standing in the scene ---------------------------------

Object* Engine::instantiate(const Template& tpl, Object* parent) {
    return copyTemplate(tpl, parent, nullptr, nullptr);
}

Object* Engine::instantiate(const Template& tpl, Vec3 position, Quat rotation, Object* parent) {
    return copyTemplate(tpl, parent, &position, &rotation);
}

Object* Engine::copyTemplate(const Template& tpl, Object* parent, const Vec3* position,
                             const Quat* rotation) {
    Batch batch;
    batches_.push_back(&batch);
    Object* root = tpl.build(*this, parent);
    batches_.pop_back();
    // A failed build may leave objects behind. Those with no parent, or directly under the
    // requested one, are destroyed as roots, without callbacks because the batch was never
    // committed.
    if (!root) {
        std::vector<Object*> roots;
        for (Object* o : batch.objects) {
            if (!o->parent_ || o->parent_ == parent) roots.push_back(o);
        }
        destroyRoots(roots, /*callbacks=*/false);
        Log::error("cannot copy template " + tpl.name);
        return nullptr;
    }
    root->setName(root->name() + "(Clone)");
    // A null position or rotation leaves what the template built.
    if (position) root->setPosition(*position);
    if (rotation) root->setRotation(*rotation);
    commit(batch);
    return root;
}

Object* Engine::instantiate(const Object& original, Vec3 position, Quat rotation, Object* parent) {
    Batch batch;
    batches_.push_back(&batch);
    std::vector<std::pair<const Object*, Object*>> map;
    Object* root = cloneTree(original, parent, map);
    batches_.pop_back();
    root->setName(original.name() + "(Clone)");
    root->setPosition(position);
    root->setRotation(rotation);
    // References wait until the whole tree is cloned, since a component may point to an object
    // cloned after it.
    for (auto& [src, copy] : map) remapRefs(copy, map);
    commit(batch);
    return root;
}

Object* Engine::cloneTree(const Object& src, Object* parent,
                          std::vector<std::pair<const Object*, Object*>>& map) {
    Object* o = createObject(src.name(), parent);
    o->tag_ = src.tag_;
    o->layer_ = src.layer_;
    o->activeSelf_ = src.activeSelf_;
    o->localPosition_ = src.localPosition_;
    o->localRotation_ = src.localRotation_;
    o->localScale_ = src.localScale_;
    map.emplace_back(&src, o);
    for (Component* c : src.componentList_) {
        if (!c->type().clone) {
            Log::warning("cannot copy " + c->type().name + " of " + src.path());
            continue;
        }
        std::unique_ptr<Component> copy(c->type().clone(*c));
        copy->setType(c->type());
        copy->enabled_ = c->enabled_;
        o->attachComponent(std::move(copy));
    }
    for (Object* child : src.children_) cloneTree(*child, o, map);
    return o;
}

namespace {
// Calls `fn` for every object or component reference held in the value at `p`.
void walkRefs(void* p, const FieldType& type, const std::function<void(RefBase&, bool isComponent)>& fn) {
    switch (type.kind) {
        case FieldKind::ObjectRef:
            fn(*static_cast<RefBase*>(p), false);
            break;
        case FieldKind::ComponentRef:
            fn(*static_cast<RefBase*>(p), true);
            break;
        case FieldKind::List:
        case FieldKind::Array: {
            // Each element is walked in turn, so a reference inside a record inside a list is
            // found too.
            const std::size_t n = type.size(p);
            for (std::size_t i = 0; i < n; ++i) walkRefs(type.at(p, i), *type.element, fn);
            break;
        }
        case FieldKind::Record:
            if (const TypeInfo* r = type.recordType()) {
                for (const Field& f : r->fields) walkRefs(f.in(p), *f.type, fn);
            }
            break;
        default:
            break;
    }
}
}  // namespace

void Engine::remapRefs(Object* copy, const std::vector<std::pair<const Object*, Object*>>& map) {
    std::unordered_map<const Handled*, Handled*> to;
    for (auto& [src, dst] : map) {
        to[src] = dst;
        const auto& sc = src->componentList_;
        const auto& dc = dst->componentList_;
        for (std::size_t i = 0; i < sc.size() && i < dc.size(); ++i) to[sc[i]] = dc[i];
    }
    for (Component* c : copy->componentList_) {
        for (const Field& f : c->type().fields) {
            walkRefs(f.in(static_cast<void*>(c)), *f.type, [&](RefBase& ref, bool) {
                // Only a target found in the table is swapped: a reference to a child of the
                // original becomes one to the copied child, while a reference to an object
                // elsewhere in the scene stays as it was.
                if (auto it = to.find(ref.target()); it != to.end()) ref.assign(it->second);
            });
        }
    }
}

}  // namespace cb
