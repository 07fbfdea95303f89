#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <exception>
#include <type_traits>

#include "../../fuzz/SmallStack.h"

namespace testsupport {

// Runs f on a thread with the small stack (512 KB; more under
// ThreadSanitizer).
template <class F>
void OnSmallStack(F&& f) {
    struct Call {
        std::remove_reference_t<F>* f;
        std::exception_ptr error;
    } call{&f, nullptr};
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, vandrelfuzz::kSmallStackBytes), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* p) -> void* {
                      auto* c = static_cast<Call*>(p);
                      try {
                          (*c->f)();
                      } catch (...) {
                          c->error = std::current_exception();
                      }
                      return nullptr;
                  },
                  &call),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    if (call.error) std::rethrow_exception(call.error);
}

}  // namespace testsupport
