#pragma once

#include "base/core/GSignal.h"

// Compacts the allocator a little on every idle tick (message id 100). The
// base library's start makes one; its last stop deletes it.
class GAllocatorIdler : public GReceiver<GEmptyMessage> {
public:
    GAllocatorIdler();
    void Receive(int32_t id, const GEmptyMessage& message) override;
};
