#include "base/crypto/GDigest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "base/core/GBuffer.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/crypto/GCryptoContext.h"

namespace {

constexpr int kKinds = 5;

int IndexOf(GDigest::Kind kind) { return static_cast<int>(kind); }

// Each algorithm fetched once from the library's context: an implicit
// fetch at every start would look it up again each time. Freed at exit,
// before the context (which was made first).
struct Algorithms {
    EVP_MD* md[kKinds] = {};
    Algorithms() {
        OSSL_LIB_CTX* context = GCryptoContext::Get();
        for (int i = 0; i < kKinds; ++i)
            md[i] = EVP_MD_fetch(context, GDigest::NameOf(static_cast<GDigest::Kind>(i)), nullptr);
    }
    ~Algorithms() {
        for (EVP_MD* one : md) EVP_MD_free(one);
    }
    Algorithms(const Algorithms&) = delete;
    Algorithms& operator=(const Algorithms&) = delete;
};

const EVP_MD* Algorithm(GDigest::Kind kind) {
    static const Algorithms algorithms;
    const EVP_MD* md = algorithms.md[IndexOf(kind)];
    if (!md) throw GSimpleException(GExceptionCode::kGeneral);
    return md;
}

EVP_MD_CTX* NewContext() {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (!context) throw GMemoryException();
    return context;
}

}  // namespace

GDigest::GDigest(Kind kind) : kind(kind), context(NewContext()) {
    try {
        Reset();
    } catch (...) {
        EVP_MD_CTX_free(context);
        throw;
    }
}

GDigest::GDigest(const GDigest& other) : kind(other.kind), context(NewContext()) {
    if (EVP_MD_CTX_copy_ex(context, other.context) != 1) {
        EVP_MD_CTX_free(context);
        throw GMemoryException();
    }
}

GDigest& GDigest::operator=(const GDigest& other) {
    if (this != &other) {
        if (EVP_MD_CTX_copy_ex(context, other.context) != 1) throw GMemoryException();
        kind = other.kind;
    }
    return *this;
}

// Freeing the context clears the state of the message.
GDigest::~GDigest() { EVP_MD_CTX_free(context); }

void GDigest::Reset() {
    if (EVP_DigestInit_ex2(context, Algorithm(kind), nullptr) != 1)
        throw GSimpleException(GExceptionCode::kGeneral);
}

void GDigest::Add(const void* bytes, size_t length) {
    if (length == 0) return;
    if (EVP_DigestUpdate(context, bytes, length) != 1) throw GSimpleException(GExceptionCode::kGeneral);
}

void GDigest::Add(const GBuffer& bytes) { Add(bytes.GetData(), static_cast<size_t>(bytes.GetLength())); }

void GDigest::Finish(uint8_t* digest) {
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest, &length) != 1) throw GSimpleException(GExceptionCode::kGeneral);
    Reset();
}

void GDigest::Finish(GBuffer& out) {
    uint8_t digest[kMaxSize];
    Finish(digest);
    out.Assign(digest, GetSize());
    OPENSSL_cleanse(digest, sizeof digest);
}

void GDigest::Of(Kind kind, const void* bytes, size_t length, uint8_t* digest) {
    unsigned int written = 0;
    if (EVP_Digest(bytes, length, digest, &written, Algorithm(kind), nullptr) != 1)
        throw GSimpleException(GExceptionCode::kGeneral);
}

void GDigest::Of(Kind kind, const GBuffer& bytes, GBuffer& out) {
    uint8_t digest[kMaxSize];
    Of(kind, bytes.GetData(), static_cast<size_t>(bytes.GetLength()), digest);
    out.Assign(digest, SizeOf(kind));
    OPENSSL_cleanse(digest, sizeof digest);
}

int32_t GDigest::SizeOf(Kind kind) {
    static constexpr int32_t kSizes[kKinds] = {16, 20, 32, 48, 64};
    return kSizes[IndexOf(kind)];
}

const char* GDigest::NameOf(Kind kind) {
    static const char* const kNames[kKinds] = {"MD5", "SHA1", "SHA2-256", "SHA2-384", "SHA2-512"};
    return kNames[IndexOf(kind)];
}
