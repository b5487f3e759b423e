#pragma once
// Checked references. Every engine keeps a table of handle slots for its objects and components; a
// reference keeps a slot's index and the generation the slot had when the reference was taken. When the
// target is destroyed its slot is freed and the next use of the slot gets a new generation, so every old
// reference reads as empty. A zeroed reference is empty.
//
// A reference is two 32-bit numbers and holds no engine pointer: the top bits of the index number the
// table it came from, and a small process-wide directory maps that number to the open table (one per
// live engine). Resolving reads the directory entry, then the slot: one read more than a single table
// whose base a tight loop keeps in a register (BM_RefRead in bench/engine_bench.cpp); where calls come
// between, a single table's base is read each time too. A number given back by a closed table is taken again
// with generations above any it handed out, so a reference into an engine that is gone reads as empty, even
// once another engine has the number.
#include <array>
#include <cstdint>
#include <vector>

namespace cb {

class Handled;

struct HandleSlot {
    Handled* ptr = nullptr;
    std::uint32_t generation = 0;
};

// One entry per table number, read on every reference; written only by the table that holds the number.
struct HandleDirectoryEntry {
    const HandleSlot* slots = nullptr;
    std::uint32_t size = 0;
};

class HandleTable {
  public:
    static constexpr unsigned kSlotBits = 24;
    static constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
    static constexpr std::uint32_t kTables = 1u << (32 - kSlotBits);

    // Takes a free table number; throws std::length_error when every number is taken.
    HandleTable();
    ~HandleTable();
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    // Gives `h` a slot; returns its index (the table number in the top bits) and its generation.
    std::uint32_t add(Handled* h, std::uint32_t* generation);
    // Frees the slot of `index` if it still holds `h`.
    void remove(std::uint32_t index, const Handled* h);
    std::uint32_t number() const { return number_; }
    std::size_t live() const { return slots_.size() - 1 - free_.size(); }

    // The target of a reference, in whichever table its index names; null when it is gone.
    static Handled* lookup(std::uint32_t index, std::uint32_t generation);
    // Frees `h`'s slot in the table that gave it out (if that table is still open).
    static void release(std::uint32_t index, const Handled* h);

  private:
    void publish();

    // Who holds each number, and the highest generation each has handed out (kept when the table
    // closes, so the next holder starts above it). Apart from the directory: references never read it.
    struct Holder {
        HandleTable* table = nullptr;
        std::uint32_t highestGeneration = 0;
    };
    static std::array<Holder, kTables>& holders();

    std::uint32_t number_;
    std::uint32_t floor_;            // generations of this table start above this
    std::uint32_t highest_;          // the highest generation handed out so far
    std::vector<HandleSlot> slots_;  // slot 0 is never used: a zeroed reference is empty
    std::vector<std::uint32_t> free_;
};

// Constant-initialised, so reading a reference costs no start-up guard; 16-byte entries, so finding one
// is a shift.
inline constinit std::array<HandleDirectoryEntry, HandleTable::kTables> gHandleDirectory{};
static_assert(sizeof(HandleDirectoryEntry) == 16);

inline Handled* HandleTable::lookup(std::uint32_t index, std::uint32_t generation) {
    const HandleDirectoryEntry& e = gHandleDirectory[index >> kSlotBits];
    const std::uint32_t slot = index & kSlotMask;
    if (slot >= e.size) return nullptr;
    const HandleSlot& s = e.slots[slot];
    return s.generation == generation ? s.ptr : nullptr;
}

// Base of everything a reference can point at.
class Handled {
  public:
    Handled() = default;
    Handled(const Handled&) : Handled() {}
    Handled& operator=(const Handled&) { return *this; }
    virtual ~Handled() { releaseHandle(); }

    std::uint32_t handleIndex() const { return index_; }
    std::uint32_t handleGeneration() const { return generation_; }

  protected:
    void acquireHandle(HandleTable& table) {
        if (!index_) index_ = table.add(this, &generation_);
    }
    void releaseHandle() {
        if (index_) HandleTable::release(index_, this);
        index_ = generation_ = 0;
    }

  private:
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

// The untyped part of a reference; the scene loader and the registry set references through it.
struct RefBase {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    RefBase() = default;
    explicit RefBase(const Handled* h) { assign(h); }
    void assign(const Handled* h) {
        if (h && h->handleIndex()) {
            index = h->handleIndex();
            generation = h->handleGeneration();
        } else {
            index = generation = 0;
        }
    }
    Handled* target() const { return HandleTable::lookup(index, generation); }
    void reset() { index = generation = 0; }
    bool operator==(const RefBase& o) const { return index == o.index && generation == o.generation; }
};

template <class T>
class Ref : public RefBase {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* t) : RefBase(t) {}
    Ref& operator=(const T* t) {
        assign(t);
        return *this;
    }
    T* get() const { return static_cast<T*>(target()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* t) const { return get() == t; }
};

}  // namespace cb
