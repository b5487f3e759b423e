#pragma once
// The gameplay scene's per-mission switchboard: picks the player character, brings the per-mission lists
// into play order, shows the mission statement and intro, and switches the mission's enemies on.
#include <cstdint>
#include <string>
#include <vector>

#include "missions/ObjectiveHandler.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"

namespace cb {

class MissionController : public Component {
  public:
    static inline Ref<MissionController> instance;

    // One per selectable character; index = CurrPlayer.
    std::vector<Ref<Object>> Players;
    // Carries the minimap whose followed target is set here.
    Ref<Object> MiniMap;
    // Carries the gameplay manager.
    Ref<Object> UICanvas;
    Ref<Object> MainCamera;
    Ref<ObjectiveHandler> MH;
    // Per mission (play number): the enemy group switched on when play begins.
    std::vector<Ref<Object>> EnemyinLevels;
    // Per mission: the intro object.
    std::vector<Ref<Object>> IntroLevels;
    // The selected player character.
    Ref<Object> Player;
    // Per mission: the mission statement.
    std::vector<std::string> Levels;
    // Shows the current mission statement.
    Ref<Text> missionstatement;
    Ref<Object> position;
    Ref<Object> sound_On;
    Ref<Object> sound_Off;

    static void describe(Type<MissionController>& t);

    void onCreate() override;
    void onStart() override;

    void selectlevelstart();
    void selectlevelIntro();
    void selectlevel();
    void musicBtnOn();
    void musicBtnOff();
    // The praise of the success dialog; the mission number is not used.
    std::string GetMissionText(std::int32_t Mission);

  private:
    // A per-mission list as the file gave it, and where each played entry came from (PlayOrder.h).
    template <class T>
    struct Authored {
        std::vector<T> entries;
        std::vector<std::int32_t> from;
    };

    template <class T>
    void bringIntoPlayOrder(std::vector<T>& list, bool logSteps, Authored<T>& authored);
    // The per-mission lists back in the order of the file, for writing the scene.
    void putBackAsAuthored();
    template <class T>
    T* entry(std::vector<T>& list, std::int32_t index, const char* listName);

    Authored<Ref<Object>> authoredEnemies_, authoredIntros_;
    Authored<std::string> authoredLevels_;
};

}  // namespace cb
