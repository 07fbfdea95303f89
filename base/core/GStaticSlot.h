#pragma once

#include <atomic>

// A process-wide slot that owns one object: the public static through which a
// host installs its object (Slot = new HostObject) or the library keeps one it
// made on first use. It offers the operations of std::atomic<T*> that hosts
// use; a store or an exchange never deletes what it replaces, exchange hands
// that back. What the slot holds when the slot ends is deleted then, through
// its virtual destructor, and the slot reads as null from then on.
//
// Order: slots end as static objects do, in the reverse order in which they
// were built. A slot at namespace scope (a class's public static) is built
// when the library loads, so its object goes after every slot built later; a
// slot inside a function is built when its declaration first completes, so of
// the objects made on first use the one made last goes first.
template <class T>
class GStaticSlot {
public:
    // Constant: the slot is empty before any code of the library runs.
    constexpr GStaticSlot() noexcept = default;
    explicit GStaticSlot(T* object) noexcept : pointer(object) {}
    ~GStaticSlot() { delete pointer.exchange(nullptr); }
    GStaticSlot(const GStaticSlot&) = delete;
    GStaticSlot& operator=(const GStaticSlot&) = delete;

    T* operator=(T* object) noexcept {
        pointer.store(object);
        return object;
    }
    operator T*() const noexcept { return pointer.load(); }

    T* load(std::memory_order order = std::memory_order_seq_cst) const noexcept {
        return pointer.load(order);
    }
    void store(T* object, std::memory_order order = std::memory_order_seq_cst) noexcept {
        pointer.store(object, order);
    }
    T* exchange(T* object, std::memory_order order = std::memory_order_seq_cst) noexcept {
        return pointer.exchange(object, order);
    }
    bool compare_exchange_strong(T*& expected, T* desired) noexcept {
        return pointer.compare_exchange_strong(expected, desired);
    }

private:
    std::atomic<T*> pointer{nullptr};
};
