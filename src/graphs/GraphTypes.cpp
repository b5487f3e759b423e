/*
 * Puts the four graph components into the type registry under their own class names; the static
 * flag makes a second call return before anything is added again.
 */
#include "graphs/GraphTypes.h"

#include "graphs/active_anim_Component.h"
#include "graphs/lift_make_your_lift_Component.h"
#include "graphs/lift_module_Component.h"
#include "graphs/push_Component.h"

namespace cb {

void registerGraphTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = registry();
    r.add<lift_make_your_lift_Component>("lift_make_your_lift_Component");
    r.add<lift_module_Component>("lift_module_Component");
    r.add<push_Component>("push_Component");
    r.add<active_anim_Component>("active_anim_Component");
}

}  // namespace cb
