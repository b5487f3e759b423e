#pragma once
// What the world's guns share: the player they fight, where on him they aim, whether they see him, and
// turning a gun about the vertical.
#include "platform/engine/Engine.h"

namespace cb {

// The player they fight: the active player controller's character while it is alive, else null. `cache`
// keeps the last one found, so the search runs only when the player changes.
Object* livePlayer(const Engine& engine, Ref<Object>& cache);
// The middle of a character's capsule (its position when it has none).
Vec3 aimPointOf(const Object& character);
// The first solid thing on the line from `from` to the target's aim point, skipping the shooter and
// its parts, is the target (or one of its parts).
bool clearLine(Engine& engine, Vec3 from, const Object& target, const Object& shooter);
// Turns `part` about the vertical toward `point`, by at most `maxDegrees`; returns the degrees left.
float yawToward(Object& part, Vec3 point, float maxDegrees);

}  // namespace cb
