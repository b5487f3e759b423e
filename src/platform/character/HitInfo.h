#pragma once
// What a hit on a character or a target carries: delivered to the components of the object hit as the
// message "OnHit", riding as a Value of kind Data (it lives for the length of the call).
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace cb {

class Object;
template <class T>
class Type;

struct HitInfo {
    Vec3 point;   // where it landed
    Vec3 normal;  // of the surface hit, pointing back at the attacker's side (a blast: away from it)
    float damage = 0;
    Ref<Object> attacker;  // the object that fired; may be gone by the time it lands
    Ref<Object> target;    // the object hit

    static void describe(Type<HitInfo>& t);
};

}  // namespace cb
