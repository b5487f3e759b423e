#pragma once
// An event of the node library: handlers added under an owner (the graph that listens) and removed by
// that owner. A handler may add or remove handlers, its own included, while the event is being raised:
// one added then waits for the next raise, one removed is not called again.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace cb {

template <class... A>
class GraphEvent {
  public:
    using Handler = std::function<void(A...)>;

    GraphEvent() = default;
    // Handlers belong to the listeners of one event; a copied component starts without any.
    GraphEvent(const GraphEvent&) {}
    GraphEvent& operator=(const GraphEvent&) { return *this; }

    void add(const void* owner, Handler handler) {
        (raising_ ? added_ : entries_).push_back({owner, std::move(handler), false});
    }
    // Every handler of that owner.
    void remove(const void* owner) {
        for (Entry& e : entries_) e.removed = e.removed || e.owner == owner;
        std::erase_if(added_, [owner](const Entry& e) { return e.owner == owner; });
        if (!raising_) compact();
    }
    void raise(A... args) {
        ++raising_;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (!entries_[i].removed) entries_[i].fn(args...);
        }
        if (--raising_ == 0) {
            compact();
            for (Entry& e : added_) entries_.push_back(std::move(e));
            added_.clear();
        }
    }
    std::size_t size() const {
        std::size_t n = added_.size();
        for (const Entry& e : entries_) n += !e.removed;
        return n;
    }
    bool has(const void* owner) const {
        for (const Entry& e : entries_) {
            if (e.owner == owner && !e.removed) return true;
        }
        for (const Entry& e : added_) {
            if (e.owner == owner) return true;
        }
        return false;
    }

  private:
    struct Entry {
        const void* owner;
        Handler fn;
        bool removed;
    };
    void compact() {
        std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    }
    // Entries never move while they are being called: additions wait in added_.
    std::vector<Entry> entries_, added_;
    int raising_ = 0;
};

}  // namespace cb
