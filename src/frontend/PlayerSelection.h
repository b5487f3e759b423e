#pragma once
// In the gameplay scene: shows the one character model that the saved look selects and tells the
// minimap and the gameplay manager which character is the player.
#include <vector>

#include "platform/engine/Engine.h"

namespace cb {

class PlayerSelection : public Component {
  public:
    static inline Ref<PlayerSelection> Instance;

    // The character models, one per CurrPlayer value.
    std::vector<Ref<Object>> Players;
    // Carries the minimap.
    Ref<Object> MiniMap;
    // Carries the gameplay manager.
    Ref<Object> UICanvas;
    Ref<Object> MainCamera;

    static void describe(Type<PlayerSelection>& t);
    void onCreate() override;

    // Makes the selected model the mission controller's player.
    void SetPlayer();

  private:
    Object* selected() const;
};

}  // namespace cb
