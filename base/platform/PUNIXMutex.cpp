#include "base/platform/PUNIXMutex.h"

#include <cerrno>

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
