#pragma once
// Checked references. Objects and components own a slot in one process-wide table; a reference keeps
// the slot index and its generation. When the target is destroyed the slot's generation moves on and
// every old reference reads as empty. A zeroed reference is empty.
#include <cstdint>
#include <vector>

namespace cb {

class Handled;

class HandleTable {
  public:
    struct Slot {
        Handled* ptr = nullptr;
        std::uint32_t generation = 0;
    };
    static HandleTable& get();
    constexpr HandleTable() = default;

    // Returns the index; the generation to pair with it is slot(index).generation.
    std::uint32_t add(Handled* h);
    void remove(std::uint32_t index);
    Handled* lookup(std::uint32_t index, std::uint32_t generation) const {
        if (index == 0 || index >= slots_.size()) return nullptr;
        const Slot& s = slots_[index];
        return s.generation == generation ? s.ptr : nullptr;
    }
    std::uint32_t generation(std::uint32_t index) const { return slots_[index].generation; }

  private:
    std::vector<Slot> slots_;  // slot 0 is never used: a zeroed reference is empty
    std::vector<std::uint32_t> free_;
};

// Constant-initialised, so reading a reference costs no start-up guard.
inline constinit HandleTable gHandleTable{};
inline HandleTable& HandleTable::get() {
    return gHandleTable;
}

// Base of everything a reference can point at.
class Handled {
  public:
    Handled() = default;
    Handled(const Handled&) : Handled() {}
    Handled& operator=(const Handled&) { return *this; }
    virtual ~Handled() { releaseHandle(); }

    std::uint32_t handleIndex() const { return index_; }
    std::uint32_t handleGeneration() const { return index_ ? HandleTable::get().generation(index_) : 0; }

  protected:
    void acquireHandle() {
        if (!index_) index_ = HandleTable::get().add(this);
    }
    void releaseHandle() {
        if (index_) HandleTable::get().remove(index_);
        index_ = 0;
    }

  private:
    std::uint32_t index_ = 0;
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
    Handled* target() const { return HandleTable::get().lookup(index, generation); }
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
