#include "base/core/GSecretBuffer.h"

#include <string.h>

void GWipeBuffer(GBuffer& bytes) {
    if (bytes.OwnsStorage() && bytes.GetLength() > 0)
        ::explicit_bzero(bytes.GetWritableData(), static_cast<size_t>(bytes.GetLength()));
    bytes.Assign(nullptr, 0);
}

GSecretBuffer::GSecretBuffer(const GBuffer& value) { *this = value; }

GSecretBuffer::GSecretBuffer(const GSecretBuffer& other) { *this = other.bytes; }

GSecretBuffer& GSecretBuffer::operator=(const GSecretBuffer& other) {
    if (this != &other) *this = other.bytes;
    return *this;
}

GSecretBuffer& GSecretBuffer::operator=(const GBuffer& value) {
    if (&value == &bytes) return *this;
    Wipe();
    bytes.Assign(value.GetData(), value.GetLength());
    return *this;
}

GSecretBuffer::~GSecretBuffer() { Wipe(); }
