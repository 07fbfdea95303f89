#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"

// Delivers several input streams one after another as one stream, without
// separators; one read may span several of them. The source's end is
// recognised by a short read, as the stream contract promises.
class GInStreamConnector : public GInStream {
public:
    // Borrows the streams, in order; the caller keeps them alive.
    explicit GInStreamConnector(const GArray<GInStream*>& borrowed);
    // Takes over heap streams; the list is emptied.
    explicit GInStreamConnector(std::vector<std::unique_ptr<GInStream>>& adopted);
    ~GInStreamConnector() override;

    // A connector owning clones of every stream; null when one of them cannot
    // be cloned.
    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

private:
    GInStreamConnector() = default;

    std::vector<GMaybeOwned<GInStream>> streams;
    int32_t current = 0;
    GBuffer scratch;
};
