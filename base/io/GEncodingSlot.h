#pragma once

#include <atomic>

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
        if (e) e->AddRef();
        Encoding* old = encoding.exchange(e, std::memory_order_acq_rel);
        if (old) old->Release();
    }

private:
    std::atomic<Encoding*> encoding{nullptr};
};
