#include "core/GameplayManager.h"

namespace cb {
namespace {

// The engine's serving manager: the component, to know it is gone, and its face.
struct ServingManager {
    RefBase component;
    GameplayManager* manager = nullptr;
};

}  // namespace

GameplayManager* GameplayManager::of(const Engine& engine) {
    const ServingManager& serving = engine.context<ServingManager>();
    return serving.component.target() ? serving.manager : nullptr;
}

void GameplayManager::serve(Component& self) {
    ServingManager& serving = self.engine().context<ServingManager>();
    serving.component.assign(&self);
    serving.manager = this;
}

}  // namespace cb
