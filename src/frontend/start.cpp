/*
 * Instantiates the prefebnew template from onStart; when the template is unset, it logs a warning
 * and places nothing.
 */
#include "frontend/start.h"

namespace cb {

void start::describe(Type<start>& t) {
    t.field("prefebnew", &start::prefebnew);
}

void start::onStart() {
    const Template* tpl = prefebnew.get();
    if (!tpl) {
        Log::warning("start: no template to place at " + object().path());
        return;
    }
    engine().instantiate(*tpl, object().position(), object().rotation());
}

}  // namespace cb
