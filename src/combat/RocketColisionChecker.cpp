/*
 * Takes objects out of the scene in two ways. show_damgaecar, which DamageManager::Dead calls,
 * deactivates the object and then follows its tag to whatever must go with it. A collision with a
 * traffic car leads to burstCar instead, which swaps the car for loose bodies. Both use explodeAt
 * for the effect; the destroyed objects are only deactivated, while the pieces of a burst car are
 * really destroyed after a delay.
 */
#include "combat/RocketColisionChecker.h"

#include <string>

#include "core/GlobalScripts.h"
#include "missions/ObjectiveHandler.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"

namespace cb {
namespace {

// The part and its active descendants, parents before their children, as the engine lists them.
void collectParts(Object& o, std::vector<Object*>& out) {
    // An inactive part ends the walk down its branch, since nothing below it is active either.
    if (!o.activeInHierarchy()) return;
    out.push_back(&o);
    for (Object* child : o.children()) collectParts(*child, out);
}

}  // namespace

void RocketColisionChecker::describe(Type<RocketColisionChecker>& t) {
    t.field("bulletCarExplosion", &RocketColisionChecker::bulletCarExplosion)
        .field("dummyCar", &RocketColisionChecker::dummyCar)
        .field("bulletImpactFX", &RocketColisionChecker::bulletImpactFX)
        .field("Mission_OBJ", &RocketColisionChecker::Mission_OBJ)
        .field("Explosives", &RocketColisionChecker::Explosives)
        .field("Assosiated_Obj", &RocketColisionChecker::Assosiated_Obj)
        .field("expsound", &RocketColisionChecker::expsound)
        .op("show_damgaecar", &RocketColisionChecker::show_damgaecar)
        .op("OnCollisionEnter", &RocketColisionChecker::OnCollisionEnter);
}

void RocketColisionChecker::onStart() {
    curLevel = GlobalScripts::CurrLevelIndex;
}

void RocketColisionChecker::explodeAt(Vec3 position) {
    // Without a template there is no effect, but the callers carry on and still remove the object.
    if (const Template* fx = bulletCarExplosion.get()) engine().instantiate(*fx, position, Quat::identity());
}

void RocketColisionChecker::explosionSound() {
    // The sound plays from the object tagged UI, so deactivating the destroyed object does not cut
    // it off.
    Object* ui = engine().findWithTag("UI");
    auto* source = ui ? ui->getComponent<AudioSource>() : nullptr;
    if (source) source->playOneShot(expsound);
}

void RocketColisionChecker::show_damgaecar(Object* obj) {
    if (!obj) return;
    // Read again at each destruction, because the mission may have changed since onStart.
    curLevel = GlobalScripts::CurrLevelIndex;
    explodeAt(obj->position());
    explosionSound();
    // Deactivated rather than destroyed, so its tag and path can still be read below.
    obj->setActive(false);

    if (obj->compareTag("MissionObj")) {
        // Progress is reported before the mission's own target is looked up, so it counts even if
        // Mission_OBJ has none.
        if (ObjectiveHandler* handler = ObjectiveHandler::instance.get()) {
            handler->Progressed();
        } else {
            Log::warning(
                "RocketColisionChecker: no ObjectiveHandler to report a destroyed mission target to");
        }
        // With three entries, mission indices 0 to 2 are valid; an index of 3 gives null and ends
        // in the warning, with obj already gone.
        Object* target = curLevel >= 0 && curLevel < static_cast<std::int32_t>(Mission_OBJ.size())
                             ? Mission_OBJ[static_cast<std::size_t>(curLevel)].get()
                             : nullptr;
        if (target) {
            explodeAt(target->position());
            explosionSound();
            target->setActive(false);
        } else {
            Log::warning("RocketColisionChecker: Mission_OBJ has no target for mission " +
                         std::to_string(curLevel) + "; only " + obj->path() + " blew up");
        }
        Log::info("Mission OBj Destroyed ");
    } else if (obj->compareTag("explosive")) {
        // The loop does not stop at a match. An explosive listed at 0 and 2 takes along both
        // entries 0 and 2 of Assosiated_Obj, and a missing one is skipped with a warning.
        for (std::size_t i = 0; i < Explosives.size(); ++i) {
            temp = Explosives[i];
            if (temp.get() != obj) continue;
            Object* along = i < Assosiated_Obj.size() ? Assosiated_Obj[i].get() : nullptr;
            if (!along) {
                Log::warning("RocketColisionChecker: Assosiated_Obj has no entry " + std::to_string(i) +
                             " for explosive " + obj->path());
                continue;
            }
            explodeAt(along->position());
            explosionSound();
            along->setActive(false);
            Log::info("Obj Destroyed");
        }
    }
}

void RocketColisionChecker::OnCollisionEnter(const Collision& collision) {
    Object* other = collision.object.get();
    if (!other || !other->compareTag("TrafficCar")) return;
    burstCar(*other);
}

void RocketColisionChecker::burstCar(Object& car) {
    explodeAt(car.position());
    // Done before dummyCar is checked, so the car disappears even when there are no parts to
    // spawn. Its position and rotation are still needed for the copy.
    car.setActive(false);
    const Template* parts = dummyCar.get();
    if (!parts) {
        Log::warning("RocketColisionChecker on " + object().path() + ": no dummyCar to burst " + car.path());
        return;
    }
    Object* copy = engine().instantiate(*parts, car.position(), car.rotation());
    std::vector<Object*> pieces;
    // The whole list is gathered first, because detaching pieces changes the child lists that
    // collectParts walks.
    collectParts(*copy, pieces);
    for (Object* piece : pieces) {
        // Detached so that each piece flies on its own instead of following its parent.
        piece->setParent(nullptr, true);
        auto* body = piece->getComponent<Rigidbody>();
        if (!body) body = piece->addComponent<Rigidbody>();
        // Drawn in this order: across, up, along.
        const float x = random().range(-10.0f, 10.0f);
        // Not below zero, so no piece gets a downward push.
        const float y = random().range(0.0f, 10.0f);
        const float z = random().range(-10.0f, 10.0f);
        body->addForce({x, y, z}, ForceMode::Impulse);
        // Each piece needs its own timer, as it no longer goes with a parent.
        engine().destroy(piece, kDebrisLife);
    }
}

}  // namespace cb
