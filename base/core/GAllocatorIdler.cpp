#include "base/core/GAllocatorIdler.h"

#include "base/core/GAllocator.h"

GAllocatorIdler::GAllocatorIdler() { Connect(100); }

void GAllocatorIdler::Receive(int32_t, const GEmptyMessage&) { GAllocator::GetInstance().CompactForIdle(); }
