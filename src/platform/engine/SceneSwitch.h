#pragma once
// Scene changes and quitting as operations a button can be bound to.
#include <string>

#include "platform/engine/Engine.h"

namespace cb {

class SceneSwitch : public Component {
  public:
    void Load(int buildIndex) { engine().loadScene(buildIndex); }
    void LoadByName(std::string name) { engine().loadScene(name); }
    void Reload() { engine().reloadScene(); }
    void Quit() { engine().quit(); }

    static void describe(Type<SceneSwitch>& t) {
        t.op("Load", &SceneSwitch::Load)
            .op("LoadByName", &SceneSwitch::LoadByName)
            .op("Reload", &SceneSwitch::Reload)
            .op("Quit", &SceneSwitch::Quit);
    }
};

}  // namespace cb
