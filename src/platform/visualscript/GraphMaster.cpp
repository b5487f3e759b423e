#include "platform/visualscript/GraphMaster.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace cb {

void GraphMaster::describe(Type<GraphMaster>& t) {
    t.field("breakpoints", &GraphMaster::breakpoints)
        .field("currentBreakpoint", &GraphMaster::currentBreakpoint)
        .field("editorPauses", &GraphMaster::editorPauses);
}

GraphMaster* GraphMaster::of(const Engine& engine) {
    return engine.findObjectOfType<GraphMaster>();
}

bool GraphMaster::hasBreakpoint(std::string_view guid) const {
    return std::find(breakpoints.begin(), breakpoints.end(), guid) != breakpoints.end();
}

void GraphMaster::setValue(std::string_view key, std::string_view text) {
    if (auto it = values_.find(key); it != values_.end()) {
        it->second.assign(text);
        return;
    }
    values_.emplace(std::string(key), std::string(text));
}

const std::string* GraphMaster::value(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

}  // namespace cb
