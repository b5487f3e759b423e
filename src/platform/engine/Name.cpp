/*
 * Keeps one process-wide table that turns names into small integers and back. intern() and
 * findName() hash the text once and probe the slots with it; only intern() goes on to add a
 * missing name. Nothing is ever removed, so an id stays valid for the rest of the run, and
 * nameOf() is a plain index into the stored strings.
 */
#include "platform/engine/Name.h"

#include <deque>
#include <vector>

namespace cb {
namespace {
// Open addressing over a power-of-two table: a name look-up is one short hash and usually one compare,
// which matters because every message and scheduled call by name does one.
struct Names {
    struct Slot {
        std::uint64_t hash = 0;
        const std::string* text = nullptr;
        NameId id = kNoName;
    };
    // Must stay a deque: slots keep pointers to these strings and nameOf() returns references, and
    // a deque leaves its elements in place when it grows at the end. Entry 0 answers for kNoName,
    // so real ids start at 1.
    std::deque<std::string> byId{std::string()};
    std::vector<Slot> slots = std::vector<Slot>(1024);
    std::size_t used = 0;

    static std::uint64_t hashOf(std::string_view s) {
        std::uint64_t h = 1469598103934665603ull;
        for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h | 1;  // never 0, which marks an empty slot
    }
    NameId find(std::string_view name, std::uint64_t h) const {
        const std::size_t mask = slots.size() - 1;
        // Ends only at a match or an empty slot, so it relies on add() keeping the table at least
        // half empty.
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot& s = slots[i];
            if (s.hash == 0) return kNoName;
            if (s.hash == h && s.text->size() == name.size() &&
                std::char_traits<char>::compare(s.text->data(), name.data(), name.size()) == 0) {
                return s.id;
            }
        }
    }
    void place(std::uint64_t h, NameId id) {
        const std::size_t mask = slots.size() - 1;
        std::size_t i = h & mask;
        while (slots[i].hash != 0) i = (i + 1) & mask;
        slots[i] = {h, &byId[id], id};
    }
    NameId add(std::string_view name, std::uint64_t h) {
        // With 1024 slots the 513th name triggers doubling. The mask changes with the size, so
        // each old entry is placed again from its stored hash.
        if ((used + 1) * 2 > slots.size()) {
            std::vector<Slot> old = std::move(slots);
            slots.assign(old.size() * 2, Slot{});
            for (const Slot& s : old) {
                if (s.hash) place(s.hash, s.id);
            }
        }
        // The string has to be stored before place(), which takes its address.
        byId.emplace_back(name);
        const auto id = static_cast<NameId>(byId.size() - 1);
        place(h, id);
        ++used;
        return id;
    }
};
Names& names() {
    static Names n;
    return n;
}
}  // namespace

NameId intern(std::string_view name) {
    Names& n = names();
    const std::uint64_t h = Names::hashOf(name);
    const NameId found = n.find(name, h);
    return found != kNoName ? found : n.add(name, h);
}

NameId findName(std::string_view name) {
    return names().find(name, Names::hashOf(name));
}

const std::string& nameOf(NameId id) {
    const Names& n = names();
    // An unknown id yields entry 0 rather than failing.
    return id < n.byId.size() ? n.byId[id] : n.byId[0];
}

}  // namespace cb
