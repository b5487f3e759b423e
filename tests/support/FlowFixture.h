#pragma once
// The gameplay scene of GameFixture.h with what the mission flow needs besides: the fade image, the
// objective message panel, an animator on every player character, and helpers to author objectives.
#include <string>
#include <vector>

#include "GameFixture.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace cbtest {

// An associated object placed in the scene (no template), inactive until its objective shows it.
inline cb::AssociatedObject placed(cb::Engine& e, const std::string& name, bool disableOnNext = true) {
    cb::AssociatedObject a;
    a.DisableOnNext = disableOnNext;
    cb::Object* o = e.createObject(name);
    o->setActive(false);
    a.AObject = o;
    return a;
}

// An associated object spawned from a template at an inactive anchor; a soldier carries an AI controller.
inline cb::AssociatedObject spawned(cb::Engine& e, const std::string& name, bool soldier = true,
                                    bool disableOnNext = true, cb::Vec3 at = {}) {
    cb::AssociatedObject a;
    a.DisableOnNext = disableOnNext;
    a.Prefab = templateRef(name, soldier);
    cb::Object* anchor = e.createObject(name + "Anchor");
    anchor->setPosition(at);
    anchor->setActive(false);
    a.AObject = anchor;
    return a;
}

inline cb::Objective objective(cb::ObjectiveTypes type, std::vector<cb::AssociatedObject> objects = {}) {
    cb::Objective o;
    o.type = type;
    o.AsociatedObjects = std::move(objects);
    return o;
}

// Builds the flow objects, then lets the test author its missions.
inline GameplaySetup flowSpec(int missions, std::function<void(cb::Engine&, cb::ObjectiveHandler&)> author) {
    GameplaySetup setup;
    setup.missions = missions;
    setup.order.clear();
    for (int m = 0; m < missions; ++m) setup.order.push_back(m);
    setup.author = [author, missions](cb::Engine& e, cb::ObjectiveHandler& h) {
        using namespace cb;
        Object* ui = e.findIncludingInactive("UICanvas");
        Object* fade = e.createObject("FadeImage", ui);
        auto* image = fade->addComponent<Image>();
        image->color = {0, 0, 0, 0};
        fade->setActive(false);
        h.toFade = image;
        Object* panel = e.createObject("ObjectivePanel", ui);
        Object* label = e.createObject("Label", panel);
        h.lastcheckpointtext = label->addComponent<Text>();
        panel->setActive(false);
        for (int i = 0; i < 4; ++i) {
            if (Object* p = e.findIncludingInactive("Player" + std::to_string(i)))
                p->addComponent<Animator>();
        }
        if (author) author(e, h);
        while (static_cast<int>(h.AllObjectives.size()) < missions)
            h.AllObjectives.push_back(plainMission("M"));
    };
    return setup;
}

class FlowTest : public GameTest {
  protected:
    // Loads the scene with `missions` missions in authored order, mission `level` to be played.
    void loadFlow(int level, int missions, std::function<void(cb::Engine&, cb::ObjectiveHandler&)> author) {
        cb::GlobalScripts::CurrLevelIndex = level;
        loadGameplay(flowSpec(missions, std::move(author)));
        engine().frame(1.0 / 60);
    }
    // The objective set up as the intro's end would.
    void startObjectives() { handler().InitObjeiveMech(); }

    cb::Image& fade() { return *handler().toFade.get(); }
    bool panelOpen() { return active("/UICanvas/ObjectivePanel"); }
    std::string panelText() { return handler().lastcheckpointtext->text; }
    cb::Object& player() { return *controller().Player.get(); }
    cb::CharacterMotor& motor() { return *player().getComponent<cb::CharacterMotor>(); }
    bool carrying() { return player().getComponent<cb::Animator>()->getBool("Carry"); }
    cb::Objective& objectiveOf(int level, int index) {
        return handler().AllObjectives[static_cast<std::size_t>(level)].All[static_cast<std::size_t>(index)];
    }
    // Frames at a fixed frame time until the fade is over (bounded, so a stuck fade fails the test).
    void finishFade(double frameSeconds = 0.25) {
        for (int i = 0; i < 1000 && handler().fading; ++i) engine().frame(frameSeconds);
        ASSERT_FALSE(handler().fading);
    }
};

}  // namespace cbtest
