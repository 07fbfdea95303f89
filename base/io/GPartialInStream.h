#pragma once

#include <cstdint>
#include <memory>

#include "base/io/GInStream.h"

// A window on another stream: length bytes from offset start of the source,
// or up to the source's end when length is -1. The window never asks its
// source for more than it has left, so a window over a filter decodes no
// further than its end.
class GPartialInStream : public GInStream {
public:
    // Reads a clone of source; throws GSimpleException 2450 when source cannot
    // be cloned.
    GPartialInStream(const GInStream& source, int64_t start, int64_t length);
    // Takes over a heap source; it is reset and advanced to start at once.
    GPartialInStream(std::unique_ptr<GInStream> adopted, int64_t start, int64_t length);
    ~GPartialInStream() override;

    // Null when the source cannot be cloned.
    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    int64_t Skip(int64_t n) override;
    void Reset() override;

    // A length of -1 is unbounded; never beyond the limit once one is set.
    void SetLength(int64_t length);
    // The most the window may ever cover (-1: no limit).
    void SetLimit(int64_t limit);

private:
    // How many of want bytes the window still allows (want when unbounded).
    int64_t Allowed(int64_t want) const;

    std::unique_ptr<GInStream> source;
    int64_t start;
    int64_t position;
    int64_t length;
    int64_t limit = -1;
};
