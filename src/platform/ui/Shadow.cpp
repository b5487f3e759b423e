/*
 * Registers the shadow's fields; buildUiDrawList reads them to draw the shadow.
 */
#include "platform/ui/Shadow.h"

namespace cb {

void Shadow::describe(Type<Shadow>& t) {
    t.field("effectColor", &Shadow::effectColor).field("effectDistance", &Shadow::effectDistance);
}

}  // namespace cb
