#pragma once

#include <cstddef>
#include <cstdint>

class GBuffer;
struct evp_md_ctx_st;

// A message digest over libcrypto's EVP: MD5 (RFC 1321), SHA-1 and SHA-2
// (FIPS 180-4). Bytes go in in pieces of any length; Finish writes the digest
// and starts a new message of the same kind. A digest belongs to one user at
// a time; copies continue from the same point. libcrypto failing to make or
// run one (no memory, or a provider without the algorithm) throws
// GMemoryException or GSimpleException 2450.
class GDigest {
public:
    enum class Kind { kMD5, kSHA1, kSHA256, kSHA384, kSHA512 };

    explicit GDigest(Kind kind);
    GDigest(const GDigest& other);
    GDigest& operator=(const GDigest& other);
    ~GDigest();

    Kind GetKind() const { return kind; }
    // The digest's length in bytes: 16, 20, 32, 48 or 64.
    int32_t GetSize() const { return SizeOf(kind); }

    // Drops the message so far.
    void Reset();
    void Add(const void* bytes, size_t length);
    void Add(const GBuffer& bytes);
    // Writes GetSize() bytes; the state of the message is cleared.
    void Finish(uint8_t* digest);
    // out is replaced by the digest.
    void Finish(GBuffer& out);

    // The digest of one message.
    static void Of(Kind kind, const void* bytes, size_t length, uint8_t* digest);
    static void Of(Kind kind, const GBuffer& bytes, GBuffer& out);
    static int32_t SizeOf(Kind kind);
    // The largest digest, for buffers of any kind.
    static constexpr int32_t kMaxSize = 64;
    // libcrypto's name of the algorithm ("SHA2-256", ...).
    static const char* NameOf(Kind kind);

private:
    Kind kind;
    evp_md_ctx_st* context;
};
