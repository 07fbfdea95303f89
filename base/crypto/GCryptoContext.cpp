#include "base/crypto/GCryptoContext.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"

namespace {

struct Context {
    OSSL_LIB_CTX* context = nullptr;
    OSSL_PROVIDER* standard = nullptr;
    OSSL_PROVIDER* legacy = nullptr;

    Context() {
        // libcrypto's clean-up at exit is registered here, before this
        // object's destructor, which therefore runs first. The host's
        // configuration stays the host's: only the error texts are asked for.
        if (OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr) != 1) return;
        context = OSSL_LIB_CTX_new();
        if (!context) return;
        standard = OSSL_PROVIDER_load(context, "default");
        if (!standard) return;
        // Systems may ship libcrypto without the legacy module; then only
        // old key files fail.
        legacy = OSSL_PROVIDER_load(context, "legacy");
        if (!legacy || EVP_set_default_properties(context, "?provider=default") != 1) ERR_clear_error();
    }
    ~Context() {
        if (legacy) OSSL_PROVIDER_unload(legacy);
        if (standard) OSSL_PROVIDER_unload(standard);
        OSSL_LIB_CTX_free(context);
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    bool IsReady() const { return context && standard; }
};

const Context& Made() {
    static const Context made;
    return made;
}

}  // namespace

OSSL_LIB_CTX* GCryptoContext::Get() {
    const Context& made = Made();
    if (!made.IsReady()) throw GSimpleException(GExceptionCode::kGeneral);
    return made.context;
}

bool GCryptoContext::HasLegacy() {
    const Context& made = Made();
    return made.IsReady() && made.legacy;
}

GCryptoContext::ThreadScope::ThreadScope() : previous(OSSL_LIB_CTX_set0_default(Get())) {}

GCryptoContext::ThreadScope::~ThreadScope() { OSSL_LIB_CTX_set0_default(previous); }
