#pragma once

#include <pthread.h>

#include <cstddef>

namespace vandrelfuzz {

// The stack that readers of outside bytes must fit in. ThreadSanitizer's
// instrumentation roughly doubles frames, so its builds get more; the
// bound itself is held in the other builds.
#if defined(__SANITIZE_THREAD__)
constexpr size_t kSmallStackBytes = 2048 * 1024;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr size_t kSmallStackBytes = 2048 * 1024;
#else
constexpr size_t kSmallStackBytes = 512 * 1024;
#endif
#else
constexpr size_t kSmallStackBytes = 512 * 1024;
#endif

// Runs body(argument) on a thread with the small stack and waits for it;
// false when no such thread could be started.
inline bool RunOnSmallStack(void* (*body)(void*), void* argument) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_t thread;
    const bool started = pthread_attr_setstacksize(&attributes, kSmallStackBytes) == 0 &&
                         pthread_create(&thread, &attributes, body, argument) == 0;
    pthread_attr_destroy(&attributes);
    if (started) pthread_join(thread, nullptr);
    return started;
}

}  // namespace vandrelfuzz
