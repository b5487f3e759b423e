#include "platform/engine/Name.h"

#include <deque>
#include <unordered_map>

namespace cb {
namespace {
struct Names {
    std::deque<std::string> byId{std::string()};
    std::unordered_map<std::string_view, NameId> ids;
};
Names& names() {
    static Names n;
    return n;
}
}  // namespace

NameId intern(std::string_view name) {
    Names& n = names();
    if (auto it = n.ids.find(name); it != n.ids.end()) return it->second;
    n.byId.emplace_back(name);
    const NameId id = static_cast<NameId>(n.byId.size() - 1);
    n.ids.emplace(n.byId.back(), id);
    return id;
}

NameId findName(std::string_view name) {
    const Names& n = names();
    auto it = n.ids.find(name);
    return it == n.ids.end() ? kNoName : it->second;
}

const std::string& nameOf(NameId id) {
    const Names& n = names();
    return id < n.byId.size() ? n.byId[id] : n.byId[0];
}

}  // namespace cb
