#pragma once
// The gameplay scene of FlowFixture.h on an engine with physics, and what combat adds to it: the
// destructible-target handlers on the objects tagged "controls" and "control", the explosion sound's
// source on the UI object, and short ways to make targets, soldiers and the player's damage.
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "combat/DamageManager.h"
#include "combat/RocketColisionChecker.h"
#include "platform/audio/AudioSource.h"
#include "platform/character/AIController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace cbtest {

// A copy source whose copies are named after it and carry nothing.
inline cb::TemplateRef plainTemplate(const std::string& name) {
    auto tpl = std::make_shared<cb::CodeTemplate>(
        [name](cb::Engine& e, cb::Object* parent) { return e.createObject(name, parent); });
    tpl->name = name;
    cb::TemplateRef ref;
    ref.name = name;
    ref.tpl = tpl;
    return ref;
}

class CombatTest : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        cb::installPhysics(engine());
    }

    // The scene with mission `level` of `missions`, the destructible-target handlers in place.
    void loadCombat(int level = 0, int missions = 5,
                    std::function<void(cb::Engine&, cb::ObjectiveHandler&)> author = {}) {
        loadFlow(level, missions, [author](cb::Engine& e, cb::ObjectiveHandler& h) {
            using namespace cb;
            Object* ui = e.findIncludingInactive("UICanvas");
            ui->addComponent<AudioSource>();
            for (const char* tag : {"controls", "control"}) {
                Object* o = e.createObject(std::string("Handler-") + tag);
                o->setTag(tag);
                auto* handler = o->addComponent<RocketColisionChecker>();
                handler->bulletCarExplosion = plainTemplate("Explosion");
                handler->expsound = clip("boom");
            }
            if (author) author(e, h);
        });
    }
    cb::RocketColisionChecker& handlerOn(const std::string& tag) {
        return *engine().findWithTag(tag)->getComponent<cb::RocketColisionChecker>();
    }
    // Explosions spawned so far (copies of the handlers' explosion template).
    int explosions() {
        int n = 0;
        for (cb::Object* o : engine().objects()) n += o->name() == "Explosion(Clone)" && !o->destroying();
        return n;
    }
    int soundsOf(const std::string& name) {
        int n = 0;
        for (const std::string& s : sounds()) n += s == name;
        return n;
    }

    // An object of `tag` with a DamageManager, its bar a child at scale 1, started by a frame.
    cb::DamageManager* damageable(const std::string& name, const std::string& tag) {
        cb::Object* o = engine().createObject(name);
        o->setTag(tag);
        auto* d = o->addComponent<cb::DamageManager>();
        d->HitSound = {clip("hit1"), clip("hit2")};
        d->heath_bar = engine().createObject(name + "Bar", o);
        cb::Object* bar = engine().createObject(name + "PlayerBar");
        bar->addComponent<cb::Image>();
        d->plbar = bar;
        engine().frame(1.0 / 60);
        return d;
    }
    float barX(const cb::DamageManager& d) { return d.heath_bar->localScale().x; }
    float fill(const cb::DamageManager& d) { return d.plbar->getComponent<cb::Image>()->fillAmount; }
};

}  // namespace cbtest
