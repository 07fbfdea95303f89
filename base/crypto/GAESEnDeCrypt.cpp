#include "base/crypto/GAESEnDeCrypt.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/crypto/GAESCipher.h"
#include "base/crypto/GSecureRandom.h"
#include "base/io/GStreamSteps.h"
#include "base/startup/GBaseLib.h"

namespace {

constexpr int32_t kBlock = 16;

[[noreturn]] void Fail(int32_t code) { throw GSimpleException(code); }

}  // namespace

struct GAESEnDeCrypt::Cipher {
    unsigned char key[32];
    int32_t keyLength = 0;
    GAESCipher aes;

    Cipher() = default;
    Cipher(const Cipher& other) : keyLength(other.keyLength), aes(other.aes) {
        std::memcpy(key, other.key, sizeof key);
    }
    ~Cipher() { OPENSSL_cleanse(key, sizeof key); }

    void Start(int32_t mode, int32_t direction, const GBuffer& vector) {
        const bool cbc = mode == kCBC;
        if (!aes.Start(key, keyLength, cbc ? GAESCipher::Mode::kCBC : GAESCipher::Mode::kECB,
                       direction == kEncrypt, reinterpret_cast<const uint8_t*>(vector.GetData()))) {
            Fail(GExceptionCode::kAESKeyLength);
        }
    }

    // count bytes, whole blocks; in and to may be the same.
    void Run(const char* in, char* to, int32_t count) {
        if (!aes.Run(in, to, static_cast<size_t>(count))) Fail(GExceptionCode::kGeneral);
    }
};

GAESEnDeCrypt::GAESEnDeCrypt(GInStream& src, const GBuffer& key, int32_t dir, int32_t m, const GBuffer& iv,
                             bool pad)
    : source(src) {
    Init(key, dir, m, iv, pad);
}

GAESEnDeCrypt::GAESEnDeCrypt(std::unique_ptr<GInStream> adopted, const GBuffer& key, int32_t dir, int32_t m,
                             const GBuffer& iv, bool pad)
    : source(GMaybeOwned<GInStream>(std::move(adopted))) {
    Init(key, dir, m, iv, pad);
}

GAESEnDeCrypt::GAESEnDeCrypt(const GAESEnDeCrypt& other, std::unique_ptr<GInStream> sourceClone)
    : GInStream(other),
      source(GMaybeOwned<GInStream>(std::move(sourceClone))),
      cipher(new Cipher(*other.cipher)),
      input(other.input),
      pending(other.pending),
      vector(other.vector),
      final(other.final),
      done(other.done),
      padding(other.padding),
      direction(other.direction),
      mode(other.mode) {}

GAESEnDeCrypt::~GAESEnDeCrypt() {
    // Plain text may sit in the buffers of an enciphering stream.
    if (input.GetLength() > 0)
        OPENSSL_cleanse(input.GetWritableData(), static_cast<size_t>(input.GetLength()));
}

void GAESEnDeCrypt::Init(const GBuffer& key, int32_t dir, int32_t m, const GBuffer& iv, bool pad) {
    const int32_t length = key.GetLength();
    if (length != 16 && length != 24 && length != 32) Fail(GExceptionCode::kAESKeyLength);
    if ((dir != kEncrypt && dir != kDecrypt) || (m != kECB && m != kCBC))
        Fail(GExceptionCode::kInvalidParameter);
    direction = dir;
    mode = m;
    padding = pad;
    cipher.reset(new Cipher());
    cipher->keyLength = length;
    std::memcpy(cipher->key, key.GetData(), static_cast<size_t>(length));
    vector = iv;
    SetUpChaining();
}

void GAESEnDeCrypt::SetUpChaining() {
    EmptyForRead(input);
    EmptyForRead(pending);
    final = false;
    done = false;
    if (mode == kCBC && direction == kDecrypt) {
        EmptyForRead(vector);
        const int32_t got = source ? GStreamSteps::AppendFull(*source, vector, kBlock) : 0;
        if (got > 0 && got < kBlock) Fail(GExceptionCode::kInvalidDecodeData);
        if (got == 0) {
            final = true;
            done = true;
            return;
        }
    } else if (mode == kCBC) {
        if (vector.GetLength() != 0 && vector.GetLength() != kBlock) Fail(GExceptionCode::kInvalidEncodeData);
        if (vector.GetLength() == 0) {
            vector.SetLength(kBlock);
            GSecureRandom::Fill(vector.GetWritableData(), kBlock);
        }
        pending = vector;
    } else {
        EmptyForRead(vector);
    }
    cipher->Start(mode, direction, vector);
}

std::unique_ptr<GInStream> GAESEnDeCrypt::Clone() const {
    std::unique_ptr<GInStream> sourceClone;
    if (!GStreamSteps::CloneSource(source, sourceClone)) return nullptr;
    return std::unique_ptr<GInStream>(new GAESEnDeCrypt(*this, std::move(sourceClone)));
}

void GAESEnDeCrypt::Reset() {
    if (source) source->Reset();
    SetUpChaining();
}

void GAESEnDeCrypt::GetInitializationVector(GBuffer& out) const { out = vector; }

bool GAESEnDeCrypt::Step(GBuffer& out, int32_t max) {
    const int64_t want = std::max<int64_t>(1, int64_t{max} - out.GetLength());
    const int32_t blocks = static_cast<int32_t>(std::min<int64_t>((want + kBlock - 1) / kBlock, kMaxBlocks));
    if (!final && input.GetLength() == kBlock && source) {
        // Bytes the source lends are processed where they lie: the look-ahead
        // first, then the lent blocks but the last 1 to 16 bytes, which become
        // the new look-ahead.
        const char* view = nullptr;
        const int32_t lent = source->ReadView(view, blocks * kBlock);
        if (lent > 0) {
            const int32_t keep = lent % kBlock == 0 ? kBlock : lent % kBlock;
            const int32_t start = out.GetLength();
            const int32_t count = kBlock + lent - keep;
            char* to = GStreamSteps::Grow(out, int64_t{start} + count, int64_t{start} + count) + start;
            cipher->Run(input.GetData(), to, kBlock);
            cipher->Run(view, to + kBlock, lent - keep);
            out.SetLength(start + count);
            input.Assign(view + lent - keep, keep);
            return true;
        }
    }
    if (!final) {
        // One block more than is processed now stays behind as the look-ahead.
        const int32_t target = (blocks + 1) * kBlock;
        if (source) GStreamSteps::AppendFull(*source, input, target - input.GetLength());
        if (input.GetLength() < target) final = true;
    }
    int32_t count = final ? input.GetLength() : input.GetLength() - kBlock;
    const bool enciphering = direction == kEncrypt;
    bool last = false;
    if (final) {
        const int32_t rest = count % kBlock;
        if (enciphering && padding) {
            // PKCS#7: 1 to 16 bytes of their own count, a whole block at a boundary.
            const char pad = static_cast<char>(kBlock - rest);
            for (int32_t i = 0; i < kBlock - rest; ++i) input += pad;
            count = input.GetLength();
            last = true;
        } else if (rest != 0) {
            count -= rest;
            if (count == 0)
                Fail(enciphering ? GExceptionCode::kInvalidEncodeData : GExceptionCode::kUnexpectedEnd);
        } else {
            last = true;
        }
        if (count == 0) {
            done = true;
            return false;
        }
    }
    const int32_t start = out.GetLength();
    char* to = GStreamSteps::Grow(out, int64_t{start} + count, int64_t{start} + count) + start;
    cipher->Run(input.GetData(), to, count);
    input.Remove(0, count);
    int32_t produced = count;
    if (last && padding && !enciphering) {
        // The whole last block is compared whatever the pad byte says, and
        // decided once at the end.
        const auto* block = reinterpret_cast<const uint8_t*>(to + count - kBlock);
        const uint8_t p = block[kBlock - 1];
        uint32_t bad = static_cast<uint32_t>(p == 0) | static_cast<uint32_t>(p > kBlock);
        for (int32_t i = 0; i < kBlock; ++i) {
            const uint32_t inPad = static_cast<uint32_t>(kBlock - i <= p);
            bad |= inPad & static_cast<uint32_t>(block[i] != p);
        }
        if (bad) Fail(GExceptionCode::kInvalidDecodeData);
        produced -= p;
    }
    out.SetLength(start + produced);
    if (last) done = true;
    return !done;
}

int32_t GAESEnDeCrypt::Read(GBuffer& out, int32_t max) {
    if (max <= 0) {
        EmptyForRead(out);
        return -1;
    }
    GStreamSteps::TakePending(pending, out);
    while (out.GetLength() < max && !done && Step(out, max)) {
    }
    return GStreamSteps::HoldBack(out, max, pending);
}

bool GAESEnDeCrypt::ModuleInit() { return GBaseLib::Initialize(); }

void GAESEnDeCrypt::ModuleTerm() { GBaseLib::Terminate(); }
