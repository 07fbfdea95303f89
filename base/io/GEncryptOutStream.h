#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GOutStream.h"

// The byte scramble of protected preference values.
//
// This is obfuscation, not protection: the transform is fixed, keyless and
// compiled in, so anyone with the code (or a few samples) can undo it. It is
// kept only because preference values already stored by earlier versions were
// written with it; the two constants must never change, or those values become
// unreadable. Keep real secrets out of anything scrambled this way.
namespace GScramble {
constexpr uint8_t kCombine = 0xA7;
constexpr uint8_t kAddend = 0x3D;

inline uint8_t Scramble(uint8_t b) { return static_cast<uint8_t>((b ^ kCombine) + kAddend); }
inline uint8_t Unscramble(uint8_t b) {
    return static_cast<uint8_t>(static_cast<uint8_t>(b - kAddend) ^ kCombine);
}
}  // namespace GScramble

// Scrambles every byte written before passing it to the sink; see GScramble.
// Each byte is treated on its own, so data may arrive in pieces of any size.
class GEncryptOutStream : public GOutStream {
public:
    // Borrows the sink; the caller keeps it alive.
    explicit GEncryptOutStream(GOutStream& sink);
    // Takes over a heap sink; deleted with this stream.
    explicit GEncryptOutStream(std::unique_ptr<GOutStream> adopted);
    ~GEncryptOutStream() override;

    // Writes a scrambled copy; the caller's buffer is left as it is. Returns
    // the sink's result. Flush is not passed on.
    int32_t Write(const GBuffer& data) override;

private:
    GMaybeOwned<GOutStream> sink;
    GBuffer copy;
};
