/*
 * Reads from the source straight into the caller's buffer and unscrambles it in place, one byte at
 * a time, so a read may stop at any byte.
 */
#include "base/io/GDecryptInStream.h"

#include "base/core/GBuffer.h"
#include "base/io/GEncryptOutStream.h"

GDecryptInStream::GDecryptInStream(GInStream& src) : source(src) {}

GDecryptInStream::GDecryptInStream(std::unique_ptr<GInStream> adopted) : source(std::move(adopted)) {}

GDecryptInStream::~GDecryptInStream() = default;

std::unique_ptr<GInStream> GDecryptInStream::Clone() const { return nullptr; }

void GDecryptInStream::Reset() {}

int32_t GDecryptInStream::Read(GBuffer& out, int32_t max) {
    int32_t got = source->Read(out, max);
    // A zero or negative result skips the loop and is returned unchanged.
    if (got > 0) {
        auto* p = reinterpret_cast<uint8_t*>(out.GetWritableData());
        for (int32_t i = 0; i < got; ++i) {
            p[i] = GScramble::Unscramble(p[i]);
        }
    }
    return got;
}
