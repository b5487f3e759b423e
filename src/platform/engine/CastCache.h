#pragma once
// Whether the components of one registered type are also of another C++ type, found once by a
// dynamic_cast and kept with the type: a look-up by type (getComponent<T>, findObjectsOfType<T>) then
// reads one byte per component instead of walking the class hierarchy, which compares type names.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace cb {

class CastCache {
  public:
    // Types looked up beyond this many fall back to a plain dynamic_cast every time.
    static constexpr std::size_t kSlots = 256;
    enum : std::uint8_t { Unknown = 0, Is = 1, IsNot = 2 };

    std::uint8_t known(std::size_t slot) const { return slots_[slot].load(std::memory_order_relaxed); }
    // Engines on other threads may find the same answer at once; they write the same byte.
    void remember(std::size_t slot, bool is) const {
        slots_[slot].store(is ? Is : IsNot, std::memory_order_relaxed);
    }

  private:
    mutable std::array<std::atomic<std::uint8_t>, kSlots> slots_{};
};

namespace detail {
std::size_t newCastSlot();
// A number per C++ type looked up, the same for every engine.
template <class T>
std::size_t castSlot() {
    static const std::size_t slot = newCastSlot();
    return slot;
}
}  // namespace detail

}  // namespace cb
