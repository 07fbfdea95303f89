#pragma once

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "core/runtime/services/BaseInstancesFactory.h"

namespace MXCore {

// The installed factory; when none is, the default one is installed, with a
// warning, so that a service can still be made.
BaseInstancesFactory& FactoryForFirstUse();

// The one process-wide service of type T, made on first use by the factory's
// create operation. Concurrent first calls wait for the one that creates;
// a create that throws leaves nothing behind, so the next call tries again.
// At process exit the service is deleted (the most recently made first) and
// the accessor gives null from then on.
template <class T, T* (BaseInstancesFactory::*Create)()>
T* ServiceInstance() {
    static std::atomic<T*> service{nullptr};
    static std::once_flag once;
    std::call_once(once, [] {
        service.store((FactoryForFirstUse().*Create)(), std::memory_order_release);
        std::atexit([] { delete service.exchange(nullptr); });
    });
    return service.load(std::memory_order_acquire);
}

}  // namespace MXCore
