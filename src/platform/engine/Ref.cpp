#include "platform/engine/Ref.h"

namespace cb {

std::uint32_t HandleTable::add(Handled* h) {
    if (slots_.empty()) slots_.push_back({});
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({nullptr, 1});
    }
    slots_[index].ptr = h;
    return index;
}

void HandleTable::remove(std::uint32_t index) {
    Slot& s = slots_[index];
    s.ptr = nullptr;
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    free_.push_back(index);
}

}  // namespace cb
