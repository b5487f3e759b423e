#include "platform/engine/TemplateInstance.h"

namespace cb {

void TemplateInstance::describe(Type<TemplateInstance>& t) {
    t.field("template", &TemplateInstance::templateRef).op("Send", &TemplateInstance::Send);
}

void TemplateInstance::onCreate() {
    if (done_ || !templateRef) return;
    done_ = true;
    // A scene written back from a live one (the inspector's) holds the piece already.
    if (piece()) return;
    Object* copy = engine().instantiate(*templateRef.tpl, &object());
    if (copy) copy->setName(templateRef.name);
}

Object* TemplateInstance::piece() const {
    // Found by name among the children, so a copy of this object finds its own copy of the piece.
    for (Object* child : object().children()) {
        if (!child->destroying() && child->name() == templateRef.name) return child;
    }
    return nullptr;
}

void TemplateInstance::Send(std::string op) {
    Object* built = piece();
    if (!built || engine().broadcastMessage(built, op) == 0)
        Log::warning("TemplateInstance on " + object().path() + ": nothing in " +
                     (built ? built->path() : std::string("its piece")) + " answers " + op);
}

}  // namespace cb
