#include "platform/character/AIController.h"

namespace cb {

void AIController::describe(Type<AIController>& t) {
    t.field("SightDistance", &AIController::SightDistance)
        .field("NoticeDistance", &AIController::NoticeDistance)
        .field("FriendHurtDistance", &AIController::FriendHurtDistance)
        .field("MinStandDistance", &AIController::MinStandDistance)
        .field("MaxStandDistance", &AIController::MaxStandDistance);
}

}  // namespace cb
