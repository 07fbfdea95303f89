#pragma once

// The body of the string cipher's fuzz target, shared with the test that
// replays its seeds. It answers false when an invariant breaks.

#include <QString>
#include <cstddef>
#include <cstdint>

#include "SmallStack.h"
#include "core/fields/StringCipher.h"

namespace vandrelfuzz {

// Seeds are enciphered with this pass phrase and one iteration, so that they
// read alike in every build folder and each input runs fast.
constexpr const char* kCipherFuzzPassPhrase = "fuzzing pass phrase";
constexpr int kCipherFuzzIterations = 1;

inline void UseCipherFuzzSecrets() {
    StringCipher::Secrets secrets = StringCipher::GetSecrets();
    if (secrets.passPhrase == kCipherFuzzPassPhrase) return;
    secrets.passPhrase = kCipherFuzzPassPhrase;
    StringCipher::SetSecrets(secrets);
}

// Any text as an enciphered value: without "#" a null text; a failure an
// empty text; what deciphers enciphers again to a value that deciphers to
// the same text. The raw bytes also go through the byte-level decryption.
inline bool FuzzDecipherValueBody(const uint8_t* data, size_t size) {
    UseCipherFuzzSecrets();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(bytes);
    bool ok = true;
    const QString plain = StringCipher::DecipherValue(text, kCipherFuzzIterations, &ok);
    if (!text.startsWith('#')) return plain.isNull() && !ok;
    if (plain.isNull()) return false;
    if (!ok) return plain.isEmpty();
    bool again = false;
    const QString sealed = StringCipher::EncipherValue(plain, kCipherFuzzIterations, &again);
    if (!again || StringCipher::DecipherValue(sealed, kCipherFuzzIterations) != plain) return false;

    const QByteArray opened =
        StringCipher::DecryptWithPassPhrase(bytes, kCipherFuzzPassPhrase, kCipherFuzzIterations, &ok);
    return ok || opened.isEmpty();
}

struct CipherFuzzRun {
    const uint8_t* data;
    size_t size;
    bool result;
};

inline void* DecipherValueFuzzThread(void* argument) {
    auto* run = static_cast<CipherFuzzRun*>(argument);
    run->result = FuzzDecipherValueBody(run->data, run->size);
    return nullptr;
}

inline bool FuzzDecipherValue(const uint8_t* data, size_t size) {
    CipherFuzzRun run{data, size, false};
    return RunOnSmallStack(DecipherValueFuzzThread, &run) && run.result;
}

}  // namespace vandrelfuzz
