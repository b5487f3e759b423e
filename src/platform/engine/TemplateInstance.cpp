#include "platform/engine/TemplateInstance.h"

namespace cb {

void TemplateInstance::describe(Type<TemplateInstance>& t) {
    t.field("template", &TemplateInstance::templateRef).op("Send", &TemplateInstance::Send);
}

void TemplateInstance::onCreate() {
    if (done_ || !templateRef) return;
    done_ = true;
    Object* copy = engine().instantiate(*templateRef.tpl, &object());
    if (!copy) return;
    constexpr std::string_view kClone = "(Clone)";
    if (std::string name = copy->name(); name.ends_with(kClone)) {
        name.resize(name.size() - kClone.size());
        copy->setName(std::move(name));
    }
    builtName_ = copy->name();
}

Object* TemplateInstance::piece() const {
    // Found by name among the children, so a copy of this object finds its own copy of the piece.
    for (Object* child : object().children()) {
        if (!child->destroying() && child->name() == builtName_) return child;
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
