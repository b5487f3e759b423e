#include "platform/engine/TemplateInstance.h"

namespace cb {

void TemplateInstance::describe(Type<TemplateInstance>& t) {
    t.field("template", &TemplateInstance::piece);
}

void TemplateInstance::onCreate() {
    if (done_ || !piece) return;
    done_ = true;
    Object* copy = engine().instantiate(*piece.tpl, &object());
    if (!copy) return;
    constexpr std::string_view kClone = "(Clone)";
    if (std::string name = copy->name(); name.ends_with(kClone)) {
        name.resize(name.size() - kClone.size());
        copy->setName(std::move(name));
    }
}

}  // namespace cb
