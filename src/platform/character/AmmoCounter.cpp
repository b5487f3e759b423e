/*
 * Shows the chosen weapon's rounds in a Text, renewed late in each frame. onStart finds the Text,
 * watched() supplies the motor, and textFor words what its weapon holds.
 */
#include "platform/character/AmmoCounter.h"

#include "platform/character/PlayerController.h"

namespace cb {

void AmmoCounter::describe(Type<AmmoCounter>& t) {
    t.field("motor", &AmmoCounter::motor)
        .field("reloadingText", &AmmoCounter::reloadingText)
        .field("lowColor", &AmmoCounter::lowColor);
}

void AmmoCounter::onStart() {
    text_ = getComponent<Text>();
    // Kept so that the color can return to normal after a low magazine; its alpha is used for both
    // colors.
    if (Text* t = text_.get()) normal_ = t->color;
}

std::string AmmoCounter::textFor(const Weapon* weapon) const {
    if (!weapon) return "";
    if (weapon->isReloading()) return reloadingText;
    return std::to_string(weapon->ammo) + " / " +
           (weapon->reserve < 0 ? std::string("\u221e") : std::to_string(weapon->reserve));
}

CharacterMotor* AmmoCounter::watched() {
    if (CharacterMotor* m = motor.get()) return m;
    CharacterMotor* m = player_.get();
    if (m && m->object().activeInHierarchy()) return m;
    // Looked for again a few times a second, not every frame, while no player is about.
    const double now = engine().time().unscaledTime;
    // Unscaled time keeps the search going while game time is stopped. Until the next look the
    // counter is blank.
    if (now < nextLook_) return nullptr;
    nextLook_ = now + 0.25;
    PlayerController* pc = engine().findObjectOfType<PlayerController>();
    player_ = pc ? pc->getComponent<CharacterMotor>() : nullptr;
    return player_.get();
}

void AmmoCounter::onLateFrame() {
    Text* t = text_.get();
    if (!t) return;
    const CharacterMotor* m = watched();
    const Weapon* w = m ? m->chosenWeapon() : nullptr;
    std::string shown = textFor(w);
    if (shown != t->text) t->text = std::move(shown);
    // Multiplying avoids integer division: of 30 rounds, 7 is low (28 <= 30) and 8 is not (32).
    // Without the size check, a weapon with no magazine would count as low at 0.
    const bool low = w && !w->isReloading() && w->magazineSize > 0 && w->ammo * 4 <= w->magazineSize;
    t->color = low ? Color{lowColor.r, lowColor.g, lowColor.b, normal_.a} : normal_;
}

}  // namespace cb
