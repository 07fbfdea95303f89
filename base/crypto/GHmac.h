#pragma once

#include <cstddef>
#include <cstdint>

#include "base/crypto/GDigest.h"

struct evp_mac_ctx_st;

// HMAC (RFC 2104) over a digest, through libcrypto's EVP_MAC: bytes go in in
// pieces; Finish writes the code, GetSize() bytes. The key and the state are
// cleared when freed. libcrypto failing throws GMemoryException or
// GSimpleException 2450.
class GHmac {
public:
    GHmac(GDigest::Kind digest, const void* key, size_t keyLength);
    GHmac(const GHmac&) = delete;
    GHmac& operator=(const GHmac&) = delete;
    ~GHmac();

    int32_t GetSize() const { return GDigest::SizeOf(digest); }
    void Add(const void* bytes, size_t length);
    void Finish(uint8_t* code);

private:
    GDigest::Kind digest;
    evp_mac_ctx_st* context = nullptr;
};
