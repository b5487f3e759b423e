/*
 * Searches the build list for kFirstScene by name; the first match wins.
 */
#include "app/FirstScene.h"

namespace cb {

int firstSceneIndex(const Engine& engine) {
    for (std::size_t i = 0; i < engine.buildList().size(); ++i) {
        if (engine.buildList()[i].name == kFirstScene) return static_cast<int>(i);
    }
    return 0;
}

}  // namespace cb
