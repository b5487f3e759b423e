#pragma once
// The character pack's AI controller. The mission handler tunes its five distances per mission.
#include "platform/engine/Engine.h"

namespace cb {

class AIController : public Component {
  public:
    // Within this distance, inside the field of view, the player can be seen.
    float SightDistance = 20;
    // Within this distance a player who is not crouching is noticed at once.
    float NoticeDistance = 6;
    // A hit on another soldier within this distance makes this one aware.
    float FriendHurtDistance = 12;
    // Nearer than this the soldier backs away; farther than the maximum it closes in.
    float MinStandDistance = 7;
    float MaxStandDistance = 10;

    static void describe(Type<AIController>& t);
};

}  // namespace cb
