#pragma once

struct ossl_lib_ctx_st;

// libcrypto's library context of the library's own. Every digest, cipher,
// MAC, key derivation, random byte, key and certificate of the library comes
// from it, so the host's default context is never written to: no provider
// is loaded there, no property set, no configuration read. It holds the
// "default" provider and, where the system has it, the "legacy" one (RC2-40
// and DES of old PKCS#12 key files), the default one preferred where both
// offer an algorithm.
//
// Made once, at the first Get on whichever thread; any number of threads may
// use it at once. It lives until exit, when it goes before libcrypto's own
// clean-up; what a user of it keeps fetched (GDigest's algorithms) is made
// after it and so goes before it.
class GCryptoContext {
public:
    // The context; throws GSimpleException 2450 when libcrypto could not make
    // it or load its default provider. Never null.
    static ossl_lib_ctx_st* Get();
    // Whether the legacy provider is in it.
    static bool HasLegacy();

    // Makes the context the calling thread's default while it lives, for the
    // few libcrypto calls that take none (PKCS12_parse); the thread's previous
    // default comes back at its end. What such a call makes with no context
    // of its own (a certificate) must be made again in the library's before
    // the scope ends, or it falls back on the host's.
    class ThreadScope {
    public:
        ThreadScope();
        ~ThreadScope();
        ThreadScope(const ThreadScope&) = delete;
        ThreadScope& operator=(const ThreadScope&) = delete;

    private:
        ossl_lib_ctx_st* previous;
    };
};
