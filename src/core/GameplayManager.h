#pragma once
// The gameplay manager as the floors under it see it: the pause gate, the player it follows, the ends
// of a mission and the rating prompt's answer. The manager stands above missions and combat, which only
// ever reach it through this face, the one of their own engine.
#include "core/GameStates.h"
#include "platform/engine/Engine.h"

namespace cb {

class GameplayManager {
  public:
    // The manager that this engine created last, while it lives; null in a scene without one.
    static GameplayManager* of(const Engine& engine);

    virtual GameStates state() const = 0;
    // The active player character.
    virtual void setPlayer(Object* player) = 0;
    // The button that starts play; may be unset.
    virtual Object* playButton() const = 0;

    virtual void StartPlay() = 0;
    virtual void OnFailAfter(float time) = 0;
    virtual void OnSuccessAfter() = 0;
    // NoNext: the completed mission is the last one.
    virtual void OnSuccessAfter(bool NoNext) = 0;
    // The in-game rating prompt's two answers.
    virtual void OnRated() = 0;
    virtual void OnLater() = 0;

  protected:
    virtual ~GameplayManager() = default;
    // From the manager's created call: it serves its engine from then on, until it is destroyed or
    // another manager serves instead.
    void serve(Component& self);
};

}  // namespace cb
