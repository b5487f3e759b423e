#include "app/FirstScene.h"

#include "platform/engine/SceneFile.h"

namespace cb {
namespace {
bool isNumber(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

int buildIndexOf(const Engine& engine, const std::string& name) {
    for (std::size_t i = 0; i < engine.buildList().size(); ++i) {
        if (engine.buildList()[i].name == name) return static_cast<int>(i);
    }
    return -1;
}
}  // namespace

bool loadFirstScene(Engine& engine, const std::string& scene) {
    if (scene.empty()) {
        const int consent = buildIndexOf(engine, kFirstScene);
        return engine.loadSceneNow(consent >= 0 ? consent : 0);
    }
    if (isNumber(scene)) return engine.loadSceneNow(std::stoi(scene));
    const bool looksLikeFile = scene.find('/') != std::string::npos || scene.ends_with(".json");
    if (looksLikeFile) return engine.loadSceneNow(sceneFromFile(scene));
    if (const int index = buildIndexOf(engine, scene); index >= 0) return engine.loadSceneNow(index);
    Log::error("no scene named " + scene + " in the build list");
    return false;
}

}  // namespace cb
