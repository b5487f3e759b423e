#include "platform/engine/Template.h"

namespace cb {

Templates& Templates::get() {
    static Templates t;
    return t;
}

void Templates::add(const std::string& name, std::shared_ptr<Template> tpl) {
    tpl->name = name;
    byName_[name] = std::move(tpl);
}

std::shared_ptr<const Template> Templates::find(const std::string& name, std::string* error) {
    if (auto it = byName_.find(name); it != byName_.end()) return it->second;
    if (finder_) {
        std::string why;
        if (auto t = finder_(name, &why)) {
            byName_[name] = t;
            return t;
        }
        if (error) *error = why.empty() ? "no template named " + name : why;
        return nullptr;
    }
    if (error) *error = "no template named " + name;
    return nullptr;
}

}  // namespace cb
