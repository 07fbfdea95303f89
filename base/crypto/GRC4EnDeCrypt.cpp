#include "base/crypto/GRC4EnDeCrypt.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/crypto/GRC4.h"
#include "base/io/GStreamSteps.h"
#include "base/startup/GBaseLib.h"

struct GRC4EnDeCrypt::State {
    // RC4 uses at most the first 256 key bytes.
    uint8_t key[256];
    size_t keyLength;
    GRC4 cipher;

    State(const char* bytes, size_t length)
        : keyLength(std::min<size_t>(length, 256)), cipher(reinterpret_cast<const uint8_t*>(bytes), length) {
        std::copy(bytes, bytes + keyLength, key);
    }
    State(const State& other) = default;
    ~State() { OPENSSL_cleanse(key, sizeof key); }

    void Rekey() { cipher = GRC4(key, keyLength); }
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
    state = std::make_unique<State>(key.GetData(), static_cast<size_t>(key.GetLength()));
}

std::unique_ptr<GInStream> GRC4EnDeCrypt::Clone() const {
    std::unique_ptr<GInStream> sourceClone;
    if (!GStreamSteps::CloneSource(source, sourceClone)) return nullptr;
    return std::unique_ptr<GInStream>(new GRC4EnDeCrypt(*this, std::move(sourceClone)));
}

int32_t GRC4EnDeCrypt::Read(GBuffer& out, int32_t max) {
    if (!source || max <= 0) {
        EmptyForRead(out);
        return -1;
    }
    const int32_t got = source->Read(out, max);
    if (got > 0) {
        auto* bytes = reinterpret_cast<uint8_t*>(out.GetWritableData());
        state->cipher.Process(bytes, static_cast<size_t>(got));
    }
    return got;
}

void GRC4EnDeCrypt::Reset() {
    if (source) source->Reset();
    state->Rekey();
}

bool GRC4EnDeCrypt::ModuleInit() { return GBaseLib::Initialize(); }

void GRC4EnDeCrypt::ModuleTerm() { GBaseLib::Terminate(); }
