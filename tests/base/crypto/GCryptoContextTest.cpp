#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GException.h"
#include "base/crypto/CryptoTestSupport.h"
#include "base/crypto/GAESCipher.h"
#include "base/crypto/GCryptoContext.h"
#include "base/crypto/GDigest.h"
#include "base/crypto/GHmac.h"
#include "base/crypto/GKeyDerivation.h"
#include "base/crypto/GSecureRandom.h"
#include "support/CryptoHostSupport.h"

namespace {

using cryptotest::Hex;
using cryptotest::ToHex;
using cryptotest::U8;

// Each algorithm of the layer once, against published answers (FIPS 180-4,
// RFC 4231 case 2, FIPS-197 appendix C.1, RFC 6070); what differs, one line
// each, empty when nothing does.
std::string UseEveryAlgorithm() {
    std::string failures;
    auto expect = [&](const char* what, const std::string& got, const char* hex) {
        if (ToHex(got) != hex) failures += std::string(what) + ": " + ToHex(got) + "\n";
    };
    try {
        uint8_t out[GDigest::kMaxSize];
        GDigest::Of(GDigest::Kind::kSHA256, "abc", 3, out);
        expect("SHA-256", std::string(reinterpret_cast<char*>(out), 32),
               "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

        GHmac hmac(GDigest::Kind::kSHA256, "Jefe", 4);
        const std::string data = "what do ya want for nothing?";
        hmac.Add(data.data(), data.size());
        hmac.Finish(out);
        expect("HMAC-SHA-256", std::string(reinterpret_cast<char*>(out), 32),
               "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");

        const std::string key = Hex("000102030405060708090a0b0c0d0e0f");
        const std::string plain = Hex("00112233445566778899aabbccddeeff");
        GAESCipher aes;
        uint8_t block[GAESCipher::kBlock];
        if (!aes.Start(U8(key), 16, GAESCipher::Mode::kECB, true, nullptr) ||
            !aes.Run(plain.data(), block, sizeof block))
            failures += "AES-128 refused\n";
        expect("AES-128", std::string(reinterpret_cast<char*>(block), sizeof block),
               "69c4e0d86a7b0430d8cdb78070b4c55a");

        uint8_t derived[20];
        if (!GKeyDerivation::PBKDF2(GDigest::Kind::kSHA1, "password", 8, "salt", 4, 1, derived,
                                    sizeof derived))
            failures += "PBKDF2 refused\n";
        expect("PBKDF2", std::string(reinterpret_cast<char*>(derived), sizeof derived),
               "0c60c80f961f0e71f3a9b524af6012062fe037a6");
        if (!GKeyDerivation::KDF2(GDigest::Kind::kSHA256, "secret", 6, "", 0, derived, sizeof derived))
            failures += "KDF2 refused\n";

        uint8_t random[32] = {};
        GSecureRandom::Fill(random, sizeof random);
    } catch (const GException& e) {
        failures += "exception " + std::to_string(e.GetCode()) + "\n";
    }
    return failures;
}

TEST(GCryptoContextTest, IsOneContextWithBothProviders) {
    OSSL_LIB_CTX* context = GCryptoContext::Get();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(GCryptoContext::Get(), context);
    EXPECT_NE(context, OSSL_LIB_CTX_get0_global_default());
    EXPECT_TRUE(GCryptoContext::HasLegacy());
    // RC4 lives in the legacy provider only: in this context, not in the host's.
    EVP_CIPHER* rc4 = EVP_CIPHER_fetch(context, "RC4", nullptr);
    EXPECT_NE(rc4, nullptr);
    EVP_CIPHER_free(rc4);
}

TEST(GCryptoContextTest, TheDefaultContextStaysAsItWas) {
    const std::vector<std::string> before = cryptohost::DefaultProviders();
    const bool legacyBefore = OSSL_PROVIDER_available(nullptr, "legacy") == 1;
    EXPECT_EQ(UseEveryAlgorithm(), "");
    EXPECT_EQ(cryptohost::DefaultProviders(), before);
    EXPECT_EQ(OSSL_PROVIDER_available(nullptr, "legacy") == 1, legacyBefore);
}

// A host whose default context offers nothing still gets every algorithm.
TEST(GCryptoContextTest, ServesAHostWhoseDefaultContextOffersNothing) {
    CRYPTOHOST_EXPECT_PASSES_WITH_EMPTY_DEFAULT_CONTEXT(UseEveryAlgorithm);
}

// Threads that make the context at their first use at once all get the one
// context, and all their answers are right.
TEST(GCryptoContextTest, ConcurrentFirstUses) {
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<std::string> failures(kThreads);
    std::vector<OSSL_LIB_CTX*> contexts(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            contexts[t] = GCryptoContext::Get();
            for (int round = 0; round < 3; ++round) failures[t] += UseEveryAlgorithm();
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], "") << "thread " << t;
        EXPECT_EQ(contexts[t], contexts[0]);
    }
}

}  // namespace
