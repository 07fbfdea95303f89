#include "pdf/filters/GRC4EnDeCrypt.h"

// The stream keys and runs libcrypto's RC4 directly: the cipher is only
// reached through the legacy provider by way of EVP.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/rc4.h>

#include <algorithm>

#include "base/core/GException.h"
#include "base/startup/GBaseLib.h"
#include "pdf/filters/GFilterSupport.h"

struct GRC4EnDeCrypt::State {
    RC4_KEY cipher;
    // RC4 uses at most the first 256 key bytes.
    unsigned char key[256];
    int keyLength;

    ~State() { OPENSSL_cleanse(this, sizeof *this); }
};

GRC4EnDeCrypt::GRC4EnDeCrypt(GInStream& src, const GBuffer& key) : source(src) { Init(key); }

GRC4EnDeCrypt::GRC4EnDeCrypt(std::unique_ptr<GInStream> adopted, const GBuffer& key)
    : source(GMaybeOwned<GInStream>(std::move(adopted))) {
    Init(key);
}

GRC4EnDeCrypt::GRC4EnDeCrypt(const GRC4EnDeCrypt& other, std::unique_ptr<GInStream> sourceClone)
    : GInStream(other),
      source(GMaybeOwned<GInStream>(std::move(sourceClone))),
      state(new State(*other.state)) {}

GRC4EnDeCrypt::~GRC4EnDeCrypt() = default;

void GRC4EnDeCrypt::Init(const GBuffer& key) {
    if (key.GetLength() <= 0) throw GSimpleException(GExceptionCode::kInvalidParameter);
    state.reset(new State());
    state->keyLength = std::min(key.GetLength(), 256);
    std::copy(key.GetData(), key.GetData() + state->keyLength, state->key);
    RC4_set_key(&state->cipher, state->keyLength, state->key);
}

std::unique_ptr<GInStream> GRC4EnDeCrypt::Clone() const {
    std::unique_ptr<GInStream> sourceClone;
    if (!GFilterSupport::CloneSource(source, sourceClone)) return nullptr;
    return std::unique_ptr<GInStream>(new GRC4EnDeCrypt(*this, std::move(sourceClone)));
}

int32_t GRC4EnDeCrypt::Read(GBuffer& out, int32_t max) {
    if (!source || max <= 0) {
        EmptyForRead(out);
        return -1;
    }
    const int32_t got = source->Read(out, max);
    if (got > 0) {
        auto* bytes = reinterpret_cast<unsigned char*>(out.GetWritableData());
        RC4(&state->cipher, static_cast<size_t>(got), bytes, bytes);
    }
    return got;
}

void GRC4EnDeCrypt::Reset() {
    if (source) source->Reset();
    RC4_set_key(&state->cipher, state->keyLength, state->key);
}

bool GRC4EnDeCrypt::ModuleInit() { return GBaseLib::Initialize(); }

void GRC4EnDeCrypt::ModuleTerm() { GBaseLib::Terminate(); }
