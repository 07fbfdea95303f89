#include "core/fields/WinZipAes.h"

#include <cstring>
#include <vector>

#include "base/core/GSecretBuffer.h"
#include "base/crypto/GAESBlockCipher.h"
#include "base/crypto/GHmac.h"
#include "base/crypto/GKeyDerivation.h"

namespace {

constexpr size_t kIterations = 1000;

uint16_t Get16(const char* p) { return uint16_t(uint8_t(p[0]) | uint16_t(uint8_t(p[1])) << 8); }

}  // namespace

bool WinZipAes::FindRecord(const QByteArray& extra, Record& record) {
    qsizetype at = 0;
    while (at + 4 <= extra.size()) {
        const uint16_t tag = Get16(extra.constData() + at);
        const uint16_t length = Get16(extra.constData() + at + 2);
        at += 4;
        if (length > extra.size() - at) return false;
        if (tag == kExtraTag) {
            if (length < 7) return false;
            const char* p = extra.constData() + at;
            if (p[2] != 'A' || p[3] != 'E') return false;
            record.version = Get16(p);
            record.strength = uint8_t(p[4]);
            record.method = Get16(p + 5);
            return SaltSize(record.strength) > 0;
        }
        at += length;
    }
    return false;
}

QByteArray WinZipAes::MakeRecord(const Record& record) {
    const char bytes[11] = {char(kExtraTag & 0xFF),
                            char(kExtraTag >> 8),
                            7,
                            0,
                            char(record.version & 0xFF),
                            char(record.version >> 8),
                            'A',
                            'E',
                            char(record.strength),
                            char(record.method & 0xFF),
                            char(record.method >> 8)};
    return QByteArray(bytes, sizeof bytes);
}

int WinZipAes::SaltSize(int strength) { return strength >= 1 && strength <= 3 ? 4 + 4 * strength : 0; }

WinZipAes::WinZipAes() = default;
WinZipAes::~WinZipAes() = default;

bool WinZipAes::start(const QByteArray& password, int strength, const uint8_t* salt,
                      uint8_t check[kCheckSize]) {
    const int saltSize = SaltSize(strength);
    if (saltSize == 0) return false;
    const size_t keySize = size_t(saltSize) * 2;
    mCipher.reset();
    mMac.reset();
    try {
        GSecretBuffer keys;
        keys.bytes.SetLength(int32_t(keySize * 2 + kCheckSize));
        auto* bytes = reinterpret_cast<uint8_t*>(keys.bytes.GetWritableData());
        if (!GKeyDerivation::PBKDF2(GDigest::Kind::kSHA1, password.constData(), size_t(password.size()), salt,
                                    size_t(saltSize), kIterations, bytes, keySize * 2 + kCheckSize))
            return false;
        auto cipher = std::make_unique<GAESBlockCipher>();
        if (cipher->KeySetupEncrypt(bytes, int(keySize * 8)) == 0) return false;
        mMac = std::make_unique<GHmac>(GDigest::Kind::kSHA1, bytes + keySize, keySize);
        mCipher = std::move(cipher);
        std::memcpy(check, bytes + 2 * keySize, kCheckSize);
    } catch (...) {
        mCipher.reset();
        mMac.reset();
        return false;
    }
    std::memset(mCounter, 0, sizeof mCounter);
    mUsed = sizeof mStream;
    return true;
}

void WinZipAes::applyKeyStream(uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        if (mUsed == sizeof mStream) {
            for (uint8_t& byte : mCounter)
                if (++byte != 0) break;
            mCipher->EncryptBlock(mCounter, mStream);
            mUsed = 0;
        }
        data[i] ^= mStream[mUsed++];
    }
}

void WinZipAes::encrypt(uint8_t* data, size_t size) {
    if (!mCipher) return;
    applyKeyStream(data, size);
    mMac->Add(data, size);
}

void WinZipAes::decrypt(uint8_t* data, size_t size) {
    if (!mCipher) return;
    mMac->Add(data, size);
    applyKeyStream(data, size);
}

void WinZipAes::finish(uint8_t mac[kMacSize]) {
    if (!mMac) {
        std::memset(mac, 0, kMacSize);
        return;
    }
    uint8_t code[GDigest::kMaxSize];
    mMac->Finish(code);
    std::memcpy(mac, code, kMacSize);
}
