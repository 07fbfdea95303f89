#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/provider.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GMemoryOutStream.h"
#include "base/io/GPathName.h"
#include "base/io/GStringFileManager.h"
#include "base/pki/GCryptErrorCodes.h"
#include "base/pki/GCryptException.h"
#include "base/pki/GCryptLib.h"
#include "base/pki/GEncryptionLayer.h"
#include "base/pki/GPKCS12Identity.h"
#include "base/pki/GPKCS7.h"
#include "base/pki/GPrivateKey.h"
#include "base/pki/GTrustStore.h"
#include "base/pki/GX509Certificate.h"
#include "base/pki/PKeyTestSupport.h"
#include "support/CryptoHostSupport.h"

namespace {

using pkeytest::Buf;
using pkeytest::Str;
using pkeytest::Utf8;

// The test program starts only the base library, so the layer's count
// starts at 0 here.
TEST(EncryptionLayerTest, StartsAreCounted) {
    ASSERT_EQ(GEncryptionLayer::GetStartCount(), 0);
    EXPECT_FALSE(GEncryptionLayer::HasBIOMethods());
    GMemoryOutStream nowhere(nullptr);
    EXPECT_EQ(testsupport::CodeOf([&] { GEncryptionLayer::NewOutStreamBIO(nowhere); }),
              GCryptErrorCode::kInvalidArgument);
    ASSERT_TRUE(GEncryptionLayer::Initialize());
    ASSERT_TRUE(GCryptLib::Initialize());
    EXPECT_EQ(GEncryptionLayer::GetStartCount(), 2);
    EXPECT_EQ(GCryptLib::GetStartCount(), 2);
    GEncryptionLayer::Terminate();
    EXPECT_TRUE(GEncryptionLayer::HasBIOMethods());
    EXPECT_EQ(Utf8(GStringFileManager::GetString(GCryptErrorCode::kUnsupportedAlgorithm)),
              "Unsupported algorithm");
    EXPECT_EQ(Utf8(GStringFileManager::GetString(GCryptErrorCode::kKeyFileNoCertificate)),
              "%1 did not contain a public key certificate");
    GCryptLib::Terminate();
    EXPECT_FALSE(GEncryptionLayer::HasBIOMethods());
    EXPECT_EQ(GEncryptionLayer::GetStartCount(), 0);
    // A stop without a start is ignored.
    GEncryptionLayer::Terminate();
    EXPECT_EQ(GEncryptionLayer::GetStartCount(), 0);
}

TEST(EncryptionLayerTest, ExceptionsCarryOpensslText) {
    pkeytest::LayerScope layer;
    const GCryptException plain(GCryptErrorCode::kUnsupportedAlgorithm);
    EXPECT_EQ(Utf8(plain.GetFullMessageText()), "Unsupported algorithm");
    const GCryptException detailed(GCryptErrorCode::kDecoding, Buf("error:1234:asn1::wrong tag"));
    EXPECT_EQ(Utf8(detailed.GetFullMessageText()), "Decoding error (error:1234:asn1::wrong tag)");
    EXPECT_EQ(Utf8(detailed.GetMessageText()), "Decoding error");
    // An empty queue gives no detail; a stale error is not reported later.
    EXPECT_EQ(GCryptException::TakeLibraryError().GetLength(), 0);
}

// The BIOs read and write the streams and leave them open.
TEST(EncryptionLayerTest, StreamBIOsReadAndWrite) {
    pkeytest::LayerScope layer;
    std::string data;
    for (int i = 0; i < 300000; ++i) data += static_cast<char>(i % 251);
    const GBuffer bytes = Buf(data);
    GMemoryInStream in(bytes);
    BIO* reader = GEncryptionLayer::NewInStreamBIO(in);
    std::string read;
    char chunk[7000];
    int n;
    while ((n = BIO_read(reader, chunk, sizeof chunk)) > 0) read.append(chunk, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(read, data);
    EXPECT_EQ(BIO_flush(reader), 1);
    EXPECT_EQ(BIO_ctrl(reader, BIO_CTRL_RESET, 0, nullptr), 0);
    BIO_free(reader);
    // The stream is still there and reads again after a reset.
    in.Reset();
    GBuffer first;
    EXPECT_EQ(in.Read(first, 4), 4);

    GBuffer target;
    GMemoryOutStream out(target);
    BIO* writer = GEncryptionLayer::NewOutStreamBIO(out);
    EXPECT_EQ(BIO_write(writer, "abc", 3), 3);
    EXPECT_EQ(BIO_puts(writer, "defg"), 4);
    EXPECT_EQ(BIO_write(writer, data.data(), static_cast<int>(data.size())), static_cast<int>(data.size()));
    EXPECT_EQ(BIO_flush(writer), 1);
    BIO_free(writer);
    EXPECT_EQ(Str(target), "abcdefg" + data);
}

// One user's round: the layer started, the key file of name loaded, data of
// its own signed with SHA-256 and with the key's default digest, each
// signature read back and verified against the file's certificate, a
// changed byte found, the key written with a password and read again.
// What failed, one line each; empty when nothing did.
std::string SignAndVerifyAs(const std::string& name, const std::string& data) {
    std::string failures;
    pkeytest::LayerScope layer;
    if (!layer.ok) return "the layer did not start\n";
    try {
        const pkeytest::Identities& files = pkeytest::Identities::Get();
        const GPKCS12Identity identity(GPathName(files.Path(name + ".p12").c_str()), Buf("test"));
        if (Str(identity.GetCertificate().GetEncoded()) != files.Read(name + ".pem"))
            failures += name + ": another certificate\n";
        GTrustStore store;
        store.AddAnchor(identity.GetCertificate());
        const GBuffer bytes = Buf(data);
        for (const char* digest : {"SHA-256", "SHA-1"}) {
            GMemoryInStream in(bytes);
            const GPKCS7 made(in, GString(digest), identity.GetPrivateKey(), identity.GetCertificate(), {});
            GMemoryInStream again(bytes);
            const GPKCS7 read(again, made.GetEncoded());
            if (!read.Verify(store).IsValid()) failures += name + " " + digest + ": does not verify\n";
            const GBuffer changed = Buf(data + "!");
            GMemoryInStream other(changed);
            if (GPKCS7(other, made.GetEncoded()).Verify(store).intact)
                failures += name + " " + digest + ": other data verify\n";
        }
        const GString pem = identity.GetPrivateKey().GetEncoded(GString("secret"));
        const GPrivateKey key(pem, GString("secret"));
        if (Utf8(key.GetEncoded(GString())) != files.Read(name + ".key"))
            failures += name + ": the key read again differs\n";
        const GX509Certificate copy = GX509Certificate::FromDER(identity.GetCertificate().GetDER());
        if (copy.GetFingerprint() != identity.GetCertificate().GetFingerprint())
            failures += name + ": the certificate read again differs\n";
    } catch (const GException& e) {
        failures += name + ": " + Utf8(e.GetFullMessageText()) + "\n";
    }
    return failures;
}

// The layer's start, key files old and new, signing, verifying and its stop
// leave the host's default context as they found it.
TEST(EncryptionLayerTest, LeavesTheDefaultContextAlone) {
    PKEYTEST_REQUIRE_IDENTITIES();
    const std::vector<std::string> before = cryptohost::DefaultProviders();
    const bool legacyBefore = OSSL_PROVIDER_available(nullptr, "legacy") == 1;
    for (const char* const* name = pkeytest::Identities::Names(); *name; ++name)
        EXPECT_EQ(SignAndVerifyAs(*name, std::string("data of ") + *name), "");
    EXPECT_EQ(cryptohost::DefaultProviders(), before);
    EXPECT_EQ(OSSL_PROVIDER_available(nullptr, "legacy") == 1, legacyBefore);
}

// A host whose default context offers nothing still gets every operation of
// the layer, a new key and its self-signed certificate too.
TEST(EncryptionLayerTest, ServesAHostWhoseDefaultContextOffersNothing) {
    PKEYTEST_REQUIRE_IDENTITIES();
    CRYPTOHOST_EXPECT_PASSES_WITH_EMPTY_DEFAULT_CONTEXT([] {
        std::string failures;
        for (const char* const* name = pkeytest::Identities::Names(); *name; ++name)
            failures += SignAndVerifyAs(*name, std::string("data of ") + *name);
        pkeytest::LayerScope layer;
        try {
            const GPrivateKey key(GPrivateKey::kRSA, 2048);
            const GX509Certificate self(GX509Name(GString("host"), GString(), GString(), GBuffer("DE")), key,
                                        1);
            GTrustStore store;
            store.AddAnchor(self);
            const GBuffer bytes = Buf("signed by a new key");
            GMemoryInStream in(bytes);
            const GPKCS7 made(in, GString("SHA-512"), key, self, {});
            GMemoryInStream again(bytes);
            if (!GPKCS7(again, made.GetEncoded()).Verify(store).IsValid())
                failures += "a new key's signature\n";
        } catch (const GException& e) {
            failures += Utf8(e.GetFullMessageText()) + "\n";
        }
        return failures;
    });
}

// Users start the layer, load their key files and sign and verify, all at
// once, each with a key and data of its own.
TEST(EncryptionLayerTest, ConcurrentUsersSignAndVerify) {
    PKEYTEST_REQUIRE_IDENTITIES();
    std::vector<std::string> names;
    for (const char* const* name = pkeytest::Identities::Names(); *name; ++name) names.push_back(*name);
    constexpr int kRounds = 3;
    std::latch start(static_cast<std::ptrdiff_t>(names.size()));
    std::vector<std::string> failures(names.size());
    std::vector<std::thread> threads;
    for (size_t t = 0; t < names.size(); ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round)
                failures[t] += SignAndVerifyAs(names[t], names[t] + " round " + std::to_string(round));
        });
    for (std::thread& thread : threads) thread.join();
    for (size_t t = 0; t < names.size(); ++t) EXPECT_EQ(failures[t], "") << names[t];
    EXPECT_EQ(GEncryptionLayer::GetStartCount(), 0);
}

}  // namespace
