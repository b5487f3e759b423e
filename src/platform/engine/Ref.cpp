/*
 * Hands out and takes back the numbered slots through which references find their targets. A table
 * claims a number when it is made and publishes its slot array in the directory; add() and
 * remove() then work on its own slots. Giving up the number clears the directory entry but leaves
 * the highest generation behind for the next holder.
 */
#include "platform/engine/Ref.h"

#include <mutex>
#include <stdexcept>

namespace cb {
namespace {
// Engines may be made on any thread; only taking and giving back a number needs the lock.
std::mutex& directoryMutex() {
    static std::mutex m;
    return m;
}
}  // namespace

std::array<HandleTable::Holder, HandleTable::kTables>& HandleTable::holders() {
    static std::array<Holder, kTables> h{};
    return h;
}

HandleTable::HandleTable() {
    std::lock_guard lock(directoryMutex());
    auto& held = holders();
    std::uint32_t n = 0;
    while (n < kTables && held[n].table) ++n;
    if (n == kTables) throw std::length_error("more than 256 engines at once");
    number_ = n;
    // If the last holder reached generation 7, new slots here start at 8, which no older reference
    // carries.
    floor_ = highest_ = held[n].highestGeneration;
    slots_.push_back({});
    held[n].table = this;
    publish();
}

HandleTable::~HandleTable() {
    std::lock_guard lock(directoryMutex());
    gHandleDirectory[number_] = {};
    holders()[number_] = {nullptr, highest_};
}

// Must follow every growth of slots_, since growing may move the array and leave the directory
// pointing at freed memory.
void HandleTable::publish() {
    HandleDirectoryEntry& e = gHandleDirectory[number_];
    e.slots = slots_.data();
    e.size = static_cast<std::uint32_t>(slots_.size());
}

std::uint32_t HandleTable::add(Handled* h, std::uint32_t* generation) {
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
        HandleSlot& s = slots_[slot];
        // On wrap-around generation 0 is skipped, as it belongs to empty references.
        if (++s.generation == 0) s.generation = 1;
    } else {
        if (slots_.size() > kSlotMask) throw std::length_error("more than 16 million live handles");
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({nullptr, floor_ + 1 == 0 ? 1 : floor_ + 1});
        publish();
    }
    HandleSlot& s = slots_[slot];
    s.ptr = h;
    if (s.generation > highest_) highest_ = s.generation;
    *generation = s.generation;
    // Table 2, slot 5 gives 0x02000005. Slots start at 1, so even table 0 never returns index 0,
    // which Handled reads as "no handle".
    return number_ << kSlotBits | slot;
}

void HandleTable::remove(std::uint32_t index, const Handled* h) {
    const std::uint32_t slot = index & kSlotMask;
    if ((index >> kSlotBits) != number_ || slot == 0 || slot >= slots_.size()) return;
    HandleSlot& s = slots_[slot];
    // A slot already freed or reused by another target is left alone, so it cannot enter free_
    // twice. The generation changes only on reuse; until then the null pointer makes old
    // references read as empty.
    if (s.ptr != h) return;
    s.ptr = nullptr;
    free_.push_back(slot);
}

void HandleTable::release(std::uint32_t index, const Handled* h) {
    // Does nothing once the table has closed and its number is unclaimed.
    if (HandleTable* t = holders()[index >> kSlotBits].table) t->remove(index, h);
}

}  // namespace cb
