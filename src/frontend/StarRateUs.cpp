/*
 * Handles one rating per opening: reset puts the panel back to its unlit state, GivenStar lights
 * the stars and swaps the later button for the thanks, and a delayed call closes the panel. The
 * chosen_ flag spans that delay and is cleared by reset, which runs on enabling as well as at
 * start.
 */
#include "frontend/StarRateUs.h"

#include <algorithm>

#include "core/GameplayManager.h"

namespace cb {
namespace {
// Skips unset references, so one missing star does not stop the others from switching.
void setActive(const Ref<Object>& o, bool active) {
    if (Object* obj = o.get()) obj->setActive(active);
}
}  // namespace

void StarRateUs::describe(Type<StarRateUs>& t) {
    t.field("RateUsPanal", &StarRateUs::RateUsPanal)
        .field("Stars", &StarRateUs::Stars)
        .field("IsMainManu", &StarRateUs::IsMainManu)
        .field("text", &StarRateUs::text)
        .field("Laterbtn", &StarRateUs::Laterbtn)
        .op("GivenStar", &StarRateUs::GivenStar)
        .op("ClosePanal", &StarRateUs::ClosePanal)
        .op("ClosePanalRated", &StarRateUs::ClosePanalRated);
}

void StarRateUs::reset() {
    for (const Ref<Object>& s : Stars) setActive(s, false);
    if (Text* t = text.get()) t->object().setActive(false);
    setActive(Laterbtn, true);
    chosen_ = false;
}

void StarRateUs::onEnable() {
    reset();
}

void StarRateUs::onStart() {
    reset();
}

void StarRateUs::GivenStar(std::int32_t Star) {
    // One choice per opening: a second tap in the two seconds would report the rating twice.
    if (chosen_) return;
    chosen_ = true;
    // There are five stars: a value outside 1..5 lights what it can and indexes nothing beyond.
    const int lit = std::clamp<std::int32_t>(Star, 0, static_cast<std::int32_t>(Stars.size()));
    for (int i = 0; i < lit; ++i) setActive(Stars[static_cast<std::size_t>(i)], true);
    // Three stars still end in ClosePanal, four in ClosePanalRated.
    const bool rated = Star >= 4;
    setActive(Laterbtn, false);
    if (Text* t = text.get()) {
        t->object().setActive(true);
        t->text = rated ? " Thank You for Feed Back  " : " Thank You ";
    }
    // These strings repeat the operation names registered in describe, so a rename has to reach
    // both places.
    invoke(rated ? "ClosePanalRated" : "ClosePanal", 2);
}

// Reports to the manager before hiding the panel; without a manager it logs an error and hides the
// panel all the same.
void StarRateUs::ClosePanal() {
    if (!IsMainManu) {
        if (GameplayManager* m = GameplayManager::of(engine())) {
            m->OnLater();
        } else {
            Log::error("StarRateUs: no gameplay manager to tell the rating was put off");
        }
    }
    setActive(RateUsPanal, false);
}

void StarRateUs::ClosePanalRated() {
    if (!IsMainManu) {
        if (GameplayManager* m = GameplayManager::of(engine())) {
            m->OnRated();
        } else {
            Log::error("StarRateUs: no gameplay manager to tell the game was rated");
        }
    }
    setActive(RateUsPanal, false);
}

}  // namespace cb
