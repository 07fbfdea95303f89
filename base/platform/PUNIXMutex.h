#pragma once

#include <pthread.h>

#include <cstdint>

#include "base/core/GRecursiveMutex.h"

// Operations on a recursive pthread mutex, the one behind GRecursiveMutex. Failures throw GSimpleException
// 40202 to 40204.
namespace PUNIXMutex {
void Init(pthread_mutex_t* mutex);
void Destroy(pthread_mutex_t* mutex);
void Lock(pthread_mutex_t* mutex);
void Unlock(pthread_mutex_t* mutex);
// True when the mutex is now held by the caller (also when it already was).
bool TryLock(pthread_mutex_t* mutex);
}  // namespace PUNIXMutex

// The calling thread's identity. The full pthread_t is kept: per-thread tables
// key on it, and a cut to 32 bits could let two threads share one record.
namespace PUNIXThread {
pthread_t GetCurrentID();
// True when the two identities name one thread.
bool Equal(pthread_t a, pthread_t b);
// A hash over the whole identity, equal for equal identities.
uint32_t Hash(pthread_t id);
}  // namespace PUNIXThread
