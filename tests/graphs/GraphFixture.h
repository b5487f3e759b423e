#pragma once
// The world fixture with the graphs' types, a player to ride with, and lifts of both kinds built as
// their graphs expect them.
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "graphs/GraphTypes.h"
#include "graphs/lift_make_your_lift_Component.h"
#include "graphs/lift_module_Component.h"
#include "platform/anim/AnimTypes.h"
#include "platform/visualscript/VisualScriptTypes.h"

namespace cbtest {

// A lift_make_your_lift lift at the origin: floor k's car spot is 3.2 k up; its ride zone sits there
// (the rider stands in it on the car) and its call zone too, with its volume on the landing in front.
struct Tower {
    cb::Object* root = nullptr;
    cb::Object* car = nullptr;
    std::vector<cb::Object*> floors, ride, call;
};

// A lift_module lift: its root on the ground, the car, the call zones of both levels on their landings,
// and the ride zones of both levels in the car's path.
struct Module {
    cb::Object* root = nullptr;
    cb::Object* car = nullptr;
    cb::Object *call1 = nullptr, *call2 = nullptr, *ride1 = nullptr, *ride2 = nullptr;
};

class GraphTest : public WorldTest {
  public:
    void registerTypes() override {
        cb::registerAnimTypes();
        cb::registerVisualScriptTypes();
        cb::registerGraphTypes();
    }

    // The rider: a controller named as the lift graphs look it up, tagged Player.
    cb::Object* rider(cb::Vec3 at = {20, 1, 20}) {
        cb::Object* o = make("First Person Controller", at);
        o->setTag("Player");
        auto* cc = o->addComponent<cb::CharacterController>();
        cc->height = 1.6f;
        cc->radius = 0.3f;
        return o;
    }

    cb::Object* zone(const std::string& name, cb::Object* parent, cb::Vec3 at, cb::Vec3 volumeCenter) {
        cb::Object* o = make(name, at, parent);
        auto* c = o->addComponent<cb::BoxCollider>();
        c->size = {1.6f, 1.6f, 1.6f};
        c->center = volumeCenter;
        c->isTrigger = true;
        return o;
    }

    // Floors 0 .. floors-1: the lowest rides with "detect_lift_1st", the top with "detect_lift_last".
    Tower tower(int floors, int carAtFloor = 0, cb::Vec3 at = {}) {
        Tower t;
        t.root = make("LiftTower", at);
        t.car = make("lift_active", at + cb::Vec3{0, 3.2f * static_cast<float>(carAtFloor), 0}, t.root);
        for (int k = 0; k < floors; ++k) {
            const cb::Vec3 spot = at + cb::Vec3{0, 3.2f * static_cast<float>(k), 0};
            cb::Object* floor = make("Floor" + std::to_string(k), spot, t.root);
            const char* ride = k == 0            ? "detect_lift_1st"
                               : k == floors - 1 ? "detect_lift_last"
                                                 : "detect_lift_middle";
            t.floors.push_back(floor);
            t.ride.push_back(zone(ride, floor, spot, {0, 1, 0}));
            t.call.push_back(zone("detect_floor", floor, spot, {0, 1, 3}));
        }
        return t;
    }

    Module module(cb::Vec3 at = {10, 0, 0}) {
        Module m;
        m.root = make("LiftModule", at);
        m.car = make("lift_active", at, m.root);
        m.call1 = zone("detect_01", m.root, at, {0, 1, 3});
        m.call2 = zone("detect_02", m.root, at + cb::Vec3{0, 3.2f, 0}, {0, 1, 3});
        m.ride1 = zone("detect_lift_01", m.root, at + cb::Vec3{0, 0, 6}, {0, 1, 0});
        m.ride2 = zone("detect_lift_02", m.root, at + cb::Vec3{0, 3.2f, 6}, {0, 1, 0});
        return m;
    }

    // Where to stand to be inside a zone's volume.
    static cb::Vec3 inside(cb::Object* zone) {
        return zone->transformPoint(zone->getComponent<cb::BoxCollider>()->center);
    }
    static cb::Vec3 away() { return {40, 1, 40}; }

    cb::lift_make_your_lift_Component* liftGraph(cb::Key bottom = cb::Key::PageDown,
                                                 cb::Key top = cb::Key::PageUp) {
        auto* c = make("LiftGraph", {})->addComponent<cb::lift_make_your_lift_Component>();
        c->BOTTOM(bottom);
        c->TOP(top);
        return c;
    }
    cb::lift_module_Component* moduleGraph() {
        return make("ModuleGraph", {})->addComponent<cb::lift_module_Component>();
    }
};

}  // namespace cbtest
