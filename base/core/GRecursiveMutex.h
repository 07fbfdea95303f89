#pragma once

#include <cstdint>

// A recursive mutex; every lock of the base library is one of these. The
// platform's mutex lives in storage of its own here, so users need no system
// header. Failures throw GSimpleException 40202 to 40204.
class GRecursiveMutex {
public:
    GRecursiveMutex();
    ~GRecursiveMutex();
    GRecursiveMutex(const GRecursiveMutex&) = delete;
    GRecursiveMutex& operator=(const GRecursiveMutex&) = delete;

    void Lock();
    void Unlock();
    // True when the mutex is now held by the caller (also when it already was).
    bool TryLock();

private:
    // Room for the platform's mutex (40 bytes on x86-64, 48 on AArch64); the
    // platform layer checks that it fits.
    alignas(8) unsigned char storage[48];
};

// Scope lock over a GRecursiveMutex.
class GMutexLocker {
public:
    explicit GMutexLocker(GRecursiveMutex& m) : mutex(m) { mutex.Lock(); }
    ~GMutexLocker() { mutex.Unlock(); }
    GMutexLocker(const GMutexLocker&) = delete;
    GMutexLocker& operator=(const GMutexLocker&) = delete;

private:
    GRecursiveMutex& mutex;
};

// A thread's identity: every bit of the platform's thread handle, so that
// per-thread tables keyed on it never let two live threads share a record.
struct GThreadKey {
    uint64_t id;

    static GThreadKey Current();
    // Compared as the system compares thread identities.
    bool operator==(const GThreadKey& other) const;
    // A hash over the whole identity, equal for equal identities.
    uint32_t Hash() const noexcept;
};
