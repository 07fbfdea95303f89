#pragma once

#include "base/core/GBuffer.h"

// Overwrites a buffer's own bytes and empties it (a buffer that borrows its
// bytes is only emptied).
void GWipeBuffer(GBuffer& bytes);

// The bytes of a password or a key. A copy is deep and owned, and every
// copy is overwritten when it is replaced or goes.
struct GSecretBuffer {
    GSecretBuffer() = default;
    explicit GSecretBuffer(const GBuffer& value);
    GSecretBuffer(const GSecretBuffer& other);
    GSecretBuffer& operator=(const GSecretBuffer& other);
    GSecretBuffer& operator=(const GBuffer& value);
    ~GSecretBuffer();

    void Wipe() { GWipeBuffer(bytes); }

    GBuffer bytes;
};
