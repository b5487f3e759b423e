#pragma once
// Two engines' scenes side by side: everything a scene file can set, object by object in tree order,
// with references spelled as paths, so two engines that give the same picture hold the same objects.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/FieldEdit.h"

namespace cbtest {

inline std::vector<std::string> scenePicture(const cb::Engine& engine) {
    std::vector<std::string> out;
    std::function<void(const cb::Object&)> walk = [&](const cb::Object& o) {
        const cb::Vec3 position = o.localPosition(), scale = o.localScale();
        out.push_back(o.path() + " tag=" + o.tag() + " layer=" + std::to_string(o.layer()) +
                      " active=" + (o.activeSelf() ? "1" : "0") +
                      " position=" + cb::fieldText(cb::fieldTypeOf<cb::Vec3>(), &position) +
                      " scale=" + cb::fieldText(cb::fieldTypeOf<cb::Vec3>(), &scale));
        for (cb::Component* c : o.components()) {
            out.push_back("  " + c->type().name + (c->enabled() ? "" : " (disabled)"));
            for (const cb::FieldSlot& f : cb::fieldsOf(*c))
                out.push_back("    " + f.label + " = " + cb::fieldText(*f.type, f.at));
        }
        for (const cb::Object* child : o.children()) walk(*child);
    };
    for (const cb::Object* r : engine.roots()) {
        if (r->sceneHandle() != -1) walk(*r);
    }
    return out;
}

// The largest difference between the local rotations of objects at the same path, as 1 - |q1 . q2|.
inline float rotationGap(const cb::Engine& a, const cb::Engine& b) {
    float gap = 0;
    for (const cb::Object* o : a.objects()) {
        const cb::Object* other = b.findIncludingInactive(o->path());
        if (!other) continue;
        const cb::Quat p = o->localRotation(), q = other->localRotation();
        gap = std::max(gap, 1 - std::fabs(p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w));
    }
    return gap;
}

}  // namespace cbtest
