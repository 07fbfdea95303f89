#pragma once

// Leaves the calling thread's free small blocks full of a non-zero byte, so
// that a buffer made next reads that byte, not a lucky zero, past its
// content.

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/core/GAllocator.h"

namespace testsupport {

// Every pooled size up to maxSize, count blocks of each: allocated, filled
// and freed again, the last one freed first in line for the next allocation
// of its size (the thread cache hands blocks out last in, first out). The
// default fill continues no name, number or token, so a read past the
// content shows in the answer.
inline void DirtyPooledBlocks(char fill = '!', int32_t maxSize = 256, int32_t count = 64) {
    GAllocator& allocator = GAllocator::GetInstance();
    std::vector<void*> blocks(static_cast<size_t>(count));
    for (int32_t size = 8; size <= maxSize; size += 8) {
        for (void*& block : blocks) {
            block = allocator.Allocate(static_cast<uint64_t>(size));
            std::memset(block, fill, static_cast<size_t>(size));
        }
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
            allocator.Free(*it, static_cast<uint64_t>(size));
    }
}

}  // namespace testsupport
