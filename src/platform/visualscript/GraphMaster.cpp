#include "platform/visualscript/GraphMaster.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace cb {
namespace {
// Every relay asks for the master: the engine keeps it at hand rather than have graphs search.
struct CurrentMaster {
    Ref<GraphMaster> master;
};
}  // namespace

void GraphMaster::describe(Type<GraphMaster>& t) {
    t.field("breakpoints", &GraphMaster::breakpoints)
        .field("currentBreakpoint", &GraphMaster::currentBreakpoint)
        .field("editorPauses", &GraphMaster::editorPauses);
}

GraphMaster* GraphMaster::of(const Engine& engine) {
    return engine.context<CurrentMaster>().master.get();
}

void GraphMaster::onEnable() {
    engine().context<CurrentMaster>().master = this;
}

void GraphMaster::onDisable() {
    Ref<GraphMaster>& current = engine().context<CurrentMaster>().master;
    if (current.get() != this) return;
    current = nullptr;
    // Another master of the scene, if there is one, takes over.
    for (GraphMaster* m : engine().findObjectsOfType<GraphMaster>()) {
        if (m != this && m->isActiveAndEnabled()) current = m;
    }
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
