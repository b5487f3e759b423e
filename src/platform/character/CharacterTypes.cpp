#include "platform/character/CharacterTypes.h"

#include "platform/character/AIController.h"
#include "platform/character/CharacterHealth.h"
#include "platform/character/CharacterMotor.h"
#include "platform/character/PlayerController.h"

namespace cb {

void registerCharacterTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = registry();
    r.add<CharacterMotor>("CharacterMotor");
    r.add<PlayerController>("PlayerController");
    r.add<CharacterHealth>("CharacterHealth");
    r.add<AIController>("AIController");
}

}  // namespace cb
