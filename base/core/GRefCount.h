#pragma once

#include <atomic>
#include <cstdint>

// Intrusive reference count for objects that stay on one thread. An object
// starts with count 0; its first holder calls AddRef. The release that brings
// the count to 0 deletes the object through its virtual destructor.
class GRefCount {
public:
    GRefCount() : count(0) {}
    // A copy is a new object: it starts unowned.
    GRefCount(const GRefCount&) : count(0) {}
    GRefCount& operator=(const GRefCount&) { return *this; }
    virtual ~GRefCount();

    void AddRef() const { ++count; }
    void Release() const {
        if (--count == 0) delete this;
    }
    int32_t GetRefCount() const { return count; }

private:
    mutable int32_t count;
};

// The same count for objects shared between threads: every change is an
// atomic read-modify-write, and the thread whose release reaches 0 deletes.
class GThreadSafeRefCount {
public:
    GThreadSafeRefCount() : count(0) {}
    GThreadSafeRefCount(const GThreadSafeRefCount&) : count(0) {}
    GThreadSafeRefCount& operator=(const GThreadSafeRefCount&) { return *this; }
    virtual ~GThreadSafeRefCount();

    void AddRef() const { count.fetch_add(1, std::memory_order_relaxed); }
    void Release() const {
        if (count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    int32_t GetRefCount() const { return count.load(std::memory_order_acquire); }

private:
    mutable std::atomic<int32_t> count;
};
