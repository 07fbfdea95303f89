#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GOutStream.h"

// Collects small writes and passes them to its sink in larger pieces.
class GBufferedOutStreamDecorator : public GOutStream {
public:
    // Borrows the sink; the caller keeps it alive.
    GBufferedOutStreamDecorator(GOutStream& sink, int32_t bufferSize);
    // Takes over a heap sink; deleted with this decorator.
    GBufferedOutStreamDecorator(std::unique_ptr<GOutStream> adopted, int32_t bufferSize);
    // Writes what is pending and flushes the sink; a GException raised there
    // is dropped, since it cannot leave a destructor.
    ~GBufferedOutStreamDecorator() override;

    int32_t Write(const GBuffer& data) override;
    void Flush() override;

private:
    int32_t bufferSize;
    GMaybeOwned<GOutStream> sink;
    GBuffer pending;
};
