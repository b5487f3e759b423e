/*
 * Routes each hit by the tag of the object: the player's comes off the static plHP, that of the
 * other known tags off the component's own HP. ApplyDamage then tests both counters and calls
 * Dead, which ends either in show_damgaecar on the object tagged controls or in playerDied.
 * checkonetime lets a non-player die once per arming, and life_ ties a pending removal of the
 * player to the life it was started in.
 */
#include "combat/DamageManager.h"

#include <algorithm>
#include <string>

#include "combat/RocketColisionChecker.h"
#include "core/GameplayDialogs.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Image.h"

namespace cb {
namespace {

// Seconds a dead player stays in the scene.
constexpr float kPlayerRemoval = 1.5f;

bool taggedVehicleOrTarget(const Object& o) {
    return o.compareTag("tank") || o.compareTag("car1") || o.compareTag("enemy") || o.compareTag("turret");
}

}  // namespace

// Lists the fields and the one operation that can be reached by name.
void DamageManager::describe(Type<DamageManager>& t) {
    t.field("HitSound", &DamageManager::HitSound)
        .field("Effect", &DamageManager::Effect)
        .field("heath_bar", &DamageManager::heath_bar)
        .field("plbar", &DamageManager::plbar)
        .field("HP", &DamageManager::HP)
        .op("ApplyDamage", &DamageManager::ApplyDamage);
}

// The pool is static and refilled once, while life_ and the bar belong to each component, so the
// loop visits every one tagged Player that it finds.
void DamageManager::restorePlayerPool(Engine& engine) {
    plHP = kPlayerPool;
    for (DamageManager* d : engine.findObjectsOfType<DamageManager>(true)) {
        if (!d->object().compareTag("Player")) continue;
        ++d->life_;
        Object* bar = d->plbar.get();
        if (auto* fill = bar ? bar->getComponent<Image>() : nullptr) fill->fillAmount = 1;
    }
}

void DamageManager::onStart() {
    if (object().compareTag("Player")) {
        HP = 40000;
    } else if (object().compareTag("tank")) {
        HP = 500;
    } else {
        HP = 400;
    }
    checkonetime = true;
}

// Arms the object again when it is enabled, since show_damgaecar deactivates what it destroys; HP
// keeps its value.
void DamageManager::onEnable() {
    checkonetime = true;
}

void DamageManager::ApplyDamage(std::int32_t damage) {
    if (HP < 0) return;
    // Each factor is one over a full pool: 8000 * 0.000125, 400 * 0.0025 and 500 * 0.002 all give
    // 1. A hit of 800 on the player thus takes 0.1 off the fill.
    dmgvalue = damage * 0.000125;
    dmgvalue_all = damage * 0.0025;
    dmgvalue_tank = damage * 0.002;

    if (!HitSound.empty()) {
        const int pick = random().range(0, static_cast<int>(HitSound.size()));
        if (const auto& clip = HitSound[static_cast<std::size_t>(pick)].ptr)
            AudioSource::playClipAtPoint(engine(), clip, object().position());
    }

    if (object().compareTag("Player")) {
        Log::info("pl_Hitmm" + std::to_string(plHP));
        plHP -= damage;
        if (Object* bar = plbar.get()) {
            if (auto* fill = bar->getComponent<Image>())
                fill->fillAmount = std::clamp(fill->fillAmount - static_cast<float>(dmgvalue), 0.0f, 1.0f);
        }
    }
    if (taggedVehicleOrTarget(object())) {
        const double shrink = object().compareTag("tank") ? dmgvalue_tank : dmgvalue_all;
        if (Object* bar = heath_bar.get()) {
            Vec3 s = bar->localScale();
            s.x -= static_cast<float>(shrink);
            bar->setLocalScale(s);
        }
        HP -= damage;
    }

    // The shared pool is tested on every component: once it is spent, any armed object dies of a hit.
    if (plHP <= 0 && checkonetime) Dead();
    // Dead has cleared checkonetime if the test above killed a non-player, so one hit cannot kill
    // it twice. The player's HP is not reduced by hits; its death comes from the pool.
    if (HP <= 0 && checkonetime) Dead();
}

void DamageManager::Dead() {
    if (object().compareTag("Player")) {
        playerDied();
        return;
    }
    // Cleared before the handler is looked up, so the warning below is also given once per arming.
    checkonetime = false;
    Object* controls = engine().findWithTag("controls");
    auto* handler = controls ? controls->getComponent<RocketColisionChecker>() : nullptr;
    if (!handler) {
        Log::warning("DamageManager on " + object().path() +
                     ": no RocketColisionChecker on an object tagged controls; nothing blows up");
        return;
    }
    handler->show_damgaecar(&object());
}

void DamageManager::playerDied() {
    // The removal waits for its time and then looks again: a respawn in place meanwhile keeps the player.
    startRoutine(removeDeadPlayer(life_));
    Object* camera = engine().findWithTag("MainCamera");
    auto* dialogs = camera ? camera->getComponent<GameplayDialogs>() : nullptr;
    if (dialogs) {
        dialogs->Dia_Failed();
    } else {
        Log::warning("DamageManager on " + object().path() +
                     ": no GameDialogs_KT70 on an object tagged MainCamera; no failure dialog");
    }
    Log::info("attacked!!!");
}

// The parameter is a copy of life_ from the moment of death. If the player dies at life_ 0 and a
// fresh pool makes it 1 within the wait, 0 and 1 differ and the object stays, even if the new pool
// is spent by then.
Routine DamageManager::removeDeadPlayer(std::int32_t life) {
    co_await wait(kPlayerRemoval);
    if (life == life_ && plHP <= 0 && !object().destroying()) engine().destroy(&object());
}

}  // namespace cb
