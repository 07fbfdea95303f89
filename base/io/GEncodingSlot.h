#pragma once

#include <atomic>

#include "base/core/GRecursiveMutex.h"
#include "base/core/GRef.h"

// A process-wide slot for one shared encoding: holds one counted reference
// and gives it back at process exit. An armed slot makes its encoding at the
// first Get (once, under a lock); Set disarms it.
template <class Encoding>
class GEncodingSlot {
public:
    GEncodingSlot() = default;
    ~GEncodingSlot() { Set(nullptr); }
    GEncodingSlot(const GEncodingSlot&) = delete;
    GEncodingSlot& operator=(const GEncodingSlot&) = delete;

    Encoding* Get() {
        if (Encoding* e = encoding.load(std::memory_order_acquire)) return e;
        if (maker.load(std::memory_order_acquire) == nullptr) return nullptr;
        GMutexLocker hold(lock);
        if (Encoding* e = encoding.load(std::memory_order_acquire)) return e;
        Encoding* (*make)() = maker.load(std::memory_order_relaxed);
        if (make == nullptr) return nullptr;
        GRef<Encoding> made(make());
        encoding.store(made.Leak(), std::memory_order_release);
        return encoding.load(std::memory_order_relaxed);
    }

    // Empties the slot; Get makes the encoding when it is next asked.
    void Arm(Encoding* (*make)()) {
        GMutexLocker hold(lock);
        Replace(nullptr);
        maker.store(make, std::memory_order_release);
    }

    void Set(Encoding* e) {
        GMutexLocker hold(lock);
        maker.store(nullptr, std::memory_order_release);
        Replace(e);
    }

private:
    void Replace(Encoding* e) {
        // The reference to the new one comes first, so that setting the
        // encoding already held never frees it.
        GRef<Encoding> held(e);
        GRef<Encoding> released =
            GRef<Encoding>::Adopt(encoding.exchange(held.Leak(), std::memory_order_acq_rel));
    }

    std::atomic<Encoding*> encoding{nullptr};
    std::atomic<Encoding* (*)()> maker{nullptr};
    GRecursiveMutex lock;
};
