#pragma once

#include "base/core/GStaticSlot.h"
#include "core/runtime/services/BaseInstancesFactory.h"

namespace MXCore {

// The installed factory; when none is, the default one is installed, with a
// warning, so that a service can still be made.
BaseInstancesFactory& FactoryForFirstUse();

// The one process-wide service of type T, made on first use by the factory's
// create operation. Concurrent first calls wait for the one that creates;
// a create that throws leaves nothing behind, so the next call tries again.
// Its slot is built once the create returns, so the services end before the
// factory, the most recently made first, and the accessor gives null from
// then on.
template <class T, T* (BaseInstancesFactory::*Create)()>
T* ServiceInstance() {
    static GStaticSlot<T> service((FactoryForFirstUse().*Create)());
    return service.load(std::memory_order_acquire);
}

}  // namespace MXCore
