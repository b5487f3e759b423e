/*
 * Mounts up to two randomly chosen soldiers at the start, then watches them each frame and
 * schedules its own object's removal once neither is left. SoldierInstance links the two halves:
 * mount() fills its slots and onFrame() reads them.
 */
#include "missions/Pickupcontrol.h"

#include <array>
#include <string>

#include "missions/MissionTuning.h"

namespace cb {
namespace {

bool gone(const Ref<Object>& o) {
    const Object* obj = o.get();
    return !obj || obj->destroying();
}

}  // namespace

void Pickupcontrol::describe(Type<Pickupcontrol>& t) {
    t.field("Pickup", &Pickupcontrol::Pickup)
        .field("SoldierPrefebs", &Pickupcontrol::SoldierPrefebs)
        .field("Position1", &Pickupcontrol::Position1)
        .field("Position2", &Pickupcontrol::Position2)
        .field("Check", &Pickupcontrol::Check)
        .field("SoldierInstance", &Pickupcontrol::SoldierInstance);
}

// Needs a non-empty SoldierPrefebs and an `entry` within SoldierInstance; onStart() ensures both
// before calling. On failure it returns null and leaves the slot as it was.
Object* Pickupcontrol::mount(Object* at, std::size_t entry) {
    if (!at) {
        Log::warning("Pickupcontrol on " + object().path() + ": no mount point for soldier " +
                     std::to_string(entry));
        return nullptr;
    }
    // The result is used directly as an index, so the upper bound has to be exclusive.
    const int pick = random().range(0, static_cast<int>(SoldierPrefebs.size()));
    const Template* tpl = SoldierPrefebs[static_cast<std::size_t>(pick)].get();
    if (!tpl) {
        Log::warning("Pickupcontrol on " + object().path() + ": soldier template " + std::to_string(pick) +
                     " is empty");
        return nullptr;
    }
    Object* soldier = engine().instantiate(*tpl, at->position(), at->rotation(), at);
    SoldierInstance[entry] = soldier;
    return soldier;
}

void Pickupcontrol::onStart() {
    if (!Pickup) Pickup = &object();
    if (!Position1) Position1 = object().child(0);
    if (!Position2) Position2 = object().child(1);
    // Two soldiers are kept here whatever length the scene gave the list.
    if (SoldierInstance.size() < 2) SoldierInstance.resize(2);
    if (SoldierPrefebs.empty()) {
        Log::warning("Pickupcontrol on " + object().path() + ": no soldier templates; nobody rides it");
        return;
    }
    // A failed mount stays in the array as null, so positions 0 and 1 still line up with the row
    // indexes below.
    const std::array<Object*, 2> soldiers = {mount(Position1.get(), 0), mount(Position2.get(), 1)};
    // The empty columns set nothing; only the minimum and maximum standing distances, 5 and 50,
    // are given.
    static const TuningRow kRows[] = {{0, {{}, {}, {}, 5.0f, 50.0f}}, {1, {{}, {}, {}, 5.0f, 50.0f}}};
    tuneCharacters(soldiers, kRows, "Pickupcontrol on " + object().path());
}

void Pickupcontrol::onFrame() {
    if (!Check || SoldierInstance.size() < 2) return;
    // One remaining soldier is enough to keep the pickup. A slot that holds nothing counts as
    // gone.
    if (!gone(SoldierInstance[0]) || !gone(SoldierInstance[1])) return;
    // Cleared so that the removal is scheduled once and not again on each frame of the delay.
    Check = false;
    engine().destroy(&object(), kRemoveAfter);
    Log::info("pickup destroyed");
}

}  // namespace cb
