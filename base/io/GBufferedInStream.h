#pragma once

#include <cstdint>

#include "base/io/GInStream.h"

// An input stream that can step back over bytes it has delivered and return
// to a mark. Text readers look ahead with it and give back what they over-read.
class GBufferedInStream : public GInStream {
public:
    // Steps back by up to n delivered bytes; returns how far it went, less
    // than n when the stream keeps less history.
    virtual int32_t PutBack(int32_t n) = 0;
    // Remembers the current position; replaces an earlier mark.
    virtual void SetMark() = 0;
    // Steps back to the mark and clears it; returns the distance, or -1 when
    // no mark is set.
    virtual int32_t GotoMark() = 0;
};
