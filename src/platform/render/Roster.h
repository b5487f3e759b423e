#pragma once
// The enabled components of one type on one engine, in the order they were enabled; the list is part
// of the engine's context. Components join in onEnable and leave in onDisable, which the engine always
// calls before destroying them, so the list never holds a dead pointer. Walkers that run callbacks
// must copy the list first.
#include <algorithm>
#include <vector>

#include "platform/engine/Engine.h"

namespace cb {

template <class T>
class Roster {
  public:
    static std::vector<T*>& of(const Engine& engine) { return engine.context<Roster<T>>().items_; }
    static void add(T* c) {
        auto& list = of(c->engine());
        if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
    }
    static void remove(T* c) {
        auto& list = of(c->engine());
        list.erase(std::remove(list.begin(), list.end(), c), list.end());
    }

  private:
    std::vector<T*> items_;
};

}  // namespace cb
