#pragma once

#include <cstdint>

class GInStream;
class GOutStream;
struct bio_st;

// The start of the public-key layer and its BIOs over the engine's streams.
//
// Counted: only the first Initialize and the last Terminate do work, under
// the count's lock. The first start keeps the base library started, makes
// sure of the library's own libcrypto context (GCryptoContext, with the
// "legacy" provider that reads old PKCS#12 key files: RC2-40, 3DES), makes
// the two BIO methods and registers the layer's English messages. The last
// stop frees the BIO methods and stops the base library; the context stays
// until exit. The host's default libcrypto context is never touched.
class GEncryptionLayer {
public:
    static bool Initialize();
    static void Terminate();
    static int32_t GetStartCount();

    // A new BIO that reads from (or writes to) the stream, which it neither
    // owns nor closes; the stream must outlive the BIO. BIO_free releases
    // it. Outside a start these throw GCryptException 10006.
    static bio_st* NewInStreamBIO(GInStream& stream);
    static bio_st* NewOutStreamBIO(GOutStream& stream);
    // OpenSSL reads a failed read as the end of the data; after an operation
    // over a BIO of NewInStreamBIO this rethrows what the stream threw.
    static void CheckInStreamBIO(bio_st* bio);

    // Whether the BIO methods exist (between the first start and last stop).
    static bool HasBIOMethods();
};
