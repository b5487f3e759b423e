#pragma once
// What a weapon tells the object it hit, as the message "OnHit" (riding as a Value of kind Data, alive
// for the duration of the call): where and how hard it was hit, and by whom.
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace cb {

class Object;
template <class T>
class Type;

struct HitInfo {
    Vec3 point;        // where the shot or the blast met the object
    Vec3 normal;       // of the surface hit, pointing back towards the shooter (blasts: away from the centre)
    float damage = 0;  // after any falloff
    Ref<Object> attacker;  // the character that fired (the weapon itself when nobody holds it)
    Ref<Object> target;    // the object that was hit
    static void describe(Type<HitInfo>& t);
};

}  // namespace cb
