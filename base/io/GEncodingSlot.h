#pragma once

#include <atomic>

#include "base/core/GRef.h"

// A process-wide slot for one shared encoding: holds one counted reference
// and gives it back at process exit.
template <class Encoding>
class GEncodingSlot {
public:
    GEncodingSlot() = default;
    ~GEncodingSlot() { Set(nullptr); }
    GEncodingSlot(const GEncodingSlot&) = delete;
    GEncodingSlot& operator=(const GEncodingSlot&) = delete;

    Encoding* Get() const { return encoding.load(std::memory_order_acquire); }

    void Set(Encoding* e) {
        // The reference to the new one comes first, so that setting the
        // encoding already held never frees it.
        GRef<Encoding> held(e);
        GRef<Encoding> released =
            GRef<Encoding>::Adopt(encoding.exchange(held.Leak(), std::memory_order_acq_rel));
    }

private:
    std::atomic<Encoding*> encoding{nullptr};
};
