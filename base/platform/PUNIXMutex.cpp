#include "base/platform/PUNIXMutex.h"

#include <cerrno>
#include <new>
#include <type_traits>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"

namespace PUNIXMutex {

void Init(pthread_mutex_t* mutex) {
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0) throw GSimpleException(GExceptionCode::kMutexCreate);
    bool ok = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 &&
              pthread_mutex_init(mutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    if (!ok) throw GSimpleException(GExceptionCode::kMutexCreate);
}

void Destroy(pthread_mutex_t* mutex) { pthread_mutex_destroy(mutex); }

void Lock(pthread_mutex_t* mutex) {
    if (pthread_mutex_lock(mutex) != 0) throw GSimpleException(GExceptionCode::kMutexLock);
}

void Unlock(pthread_mutex_t* mutex) {
    if (pthread_mutex_unlock(mutex) != 0) throw GSimpleException(GExceptionCode::kMutexUnlock);
}

bool TryLock(pthread_mutex_t* mutex) {
    int rc = pthread_mutex_trylock(mutex);
    if (rc == 0) return true;
    if (rc == EBUSY) return false;
    throw GSimpleException(GExceptionCode::kMutexLock);
}

}  // namespace PUNIXMutex

pthread_t PUNIXThread::GetCurrentID() { return pthread_self(); }

bool PUNIXThread::Equal(pthread_t a, pthread_t b) { return pthread_equal(a, b) != 0; }

uint32_t PUNIXThread::Hash(pthread_t id) {
    static_assert(std::is_integral_v<pthread_t> || std::is_pointer_v<pthread_t>,
                  "pthread_t must be an integer or a pointer here");
    uint64_t v;
    if constexpr (std::is_pointer_v<pthread_t>) {
        v = reinterpret_cast<uintptr_t>(id);
    } else {
        v = static_cast<uint64_t>(id);
    }
    // Both halves: the handles are addresses whose high bits differ too.
    return static_cast<uint32_t>(v) ^ static_cast<uint32_t>(v >> 32);
}

static_assert(sizeof(pthread_mutex_t) <= sizeof(GRecursiveMutex), "GRecursiveMutex's storage is too small");
static_assert(alignof(pthread_mutex_t) <= alignof(GRecursiveMutex),
              "GRecursiveMutex's storage is misaligned");

namespace {

pthread_mutex_t* NativeOf(unsigned char* storage) {
    return std::launder(reinterpret_cast<pthread_mutex_t*>(storage));
}

}  // namespace

GRecursiveMutex::GRecursiveMutex() { PUNIXMutex::Init(new (storage) pthread_mutex_t); }

GRecursiveMutex::~GRecursiveMutex() { PUNIXMutex::Destroy(NativeOf(storage)); }

void GRecursiveMutex::Lock() { PUNIXMutex::Lock(NativeOf(storage)); }

void GRecursiveMutex::Unlock() { PUNIXMutex::Unlock(NativeOf(storage)); }

bool GRecursiveMutex::TryLock() { return PUNIXMutex::TryLock(NativeOf(storage)); }

static_assert(sizeof(pthread_t) <= sizeof(uint64_t), "a thread handle must fit GThreadKey");

namespace {

uint64_t BitsOf(pthread_t id) {
    if constexpr (std::is_pointer_v<pthread_t>) {
        return reinterpret_cast<uintptr_t>(id);
    } else {
        return static_cast<uint64_t>(id);
    }
}

pthread_t HandleOf(uint64_t bits) {
    if constexpr (std::is_pointer_v<pthread_t>) {
        return reinterpret_cast<pthread_t>(static_cast<uintptr_t>(bits));
    } else {
        return static_cast<pthread_t>(bits);
    }
}

}  // namespace

GThreadKey GThreadKey::Current() { return GThreadKey{BitsOf(PUNIXThread::GetCurrentID())}; }

bool GThreadKey::operator==(const GThreadKey& other) const {
    return PUNIXThread::Equal(HandleOf(id), HandleOf(other.id));
}

uint32_t GThreadKey::Hash() const noexcept { return PUNIXThread::Hash(HandleOf(id)); }
