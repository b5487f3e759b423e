#pragma once
#include <string>
#include <vector>

#include "missions/Objective.h"

namespace cb {

// One mission as authored: its objectives in play order.
struct Level {
    bool SwitchPlayer = false;  // authored, not read
    Ref<Object> PositionRef;    // authored, not read
    std::string Name;           // the mission's label for authors
    std::vector<Objective> All;

    static void describe(Type<Level>& t);
};

}  // namespace cb
