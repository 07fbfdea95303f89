/*
 * Signs the same data with GPKCS7 for the combinations of key, digest and certificate chain, then
 * has two judges look at the result. The openssl command line verifies the DER file against the
 * right and a wrong anchor and prints its structure; GPKCS7 reads the DER back and verifies it
 * over the original and a changed copy. The signature does not contain the data, so both sides
 * must be handed the same bytes separately. Files pass between the steps through the fixture
 * folder, where sig.der is overwritten in each round.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/core/GArray.h"
#include "base/core/GString.h"
#include "base/io/GMemoryInStream.h"
#include "certification/EncryptionLayer/GCryptErrorCodes.h"
#include "certification/EncryptionLayer/GCryptException.h"
#include "certification/EncryptionLayer/GPKCS7.h"
#include "certification/EncryptionLayer/GPrivateKey.h"
#include "certification/EncryptionLayer/GTrustStore.h"
#include "certification/EncryptionLayer/GX509Certificate.h"
#include "certification/EncryptionLayer/PKeyTestSupport.h"

namespace {

using pkeytest::Buf;
using pkeytest::Fixtures;
using pkeytest::Str;

std::string Data() {
    std::string data;
    // 131 is odd, so the pattern runs through all 256 byte values before it repeats: 7, 138, 13
    // and so on. Zero bytes and line-end bytes therefore turn up throughout.
    for (int i = 0; i < 70000; ++i) data += static_cast<char>((i * 131 + 7) & 0xFF);
    // Line ends that a text-mode signer would rewrite.
    data += "line\r\nline\nline\r";
    return data;
}

// The first word after a label of a listing.
std::string AfterLabel(const std::string& listing, const std::string& label) {
    const size_t at = listing.find(label);
    if (at == std::string::npos) return "";
    // Skips spaces and line breaks, so a value on the next line is found too. With nothing after
    // the label, start is npos and the last line returns an empty string before substr could
    // throw.
    const size_t start = listing.find_first_not_of(" \n", at + label.size());
    const size_t end = listing.find_first_of(" \n", start);
    return start == std::string::npos ? "" : listing.substr(start, end - start);
}

GPrivateKey KeyOf(const std::string& name) {
    return GPrivateKey(GString(Fixtures::Get().Read(name + ".key").c_str()), GString());
}

GX509Certificate CertificateOf(const std::string& file) {
    return GX509Certificate(Buf(Fixtures::Get().Read(file)));
}

class PKCS7Test : public testing::Test {
protected:
    void SetUp() override {
        // The layer is a member, so it is up before this check and outlives the keys and
        // certificates made in a test body.
        ASSERT_TRUE(layer.ok);
        PKEYTEST_REQUIRE_FIXTURES();
    }
    pkeytest::LayerScope layer;
};

// Keys × digests × chains: each signature passes openssl's check against its
// anchor and fails against another CA; openssl's listing shows no signed
// attributes, the digest and the chain; ours verifies it over the data and
// not over a changed byte.
TEST_F(PKCS7Test, SignaturesVerifyInOpenssl) {
    struct Digest {
        const char* name;
        const char* oidName;  // as cms -print names the digest
    };
    const Digest digests[] = {{"SHA-1", "sha256"},
                              {"SHA-256", "sha256"},
                              {"SHA-384", "sha384"},
                              {"SHA-512", "sha512"},
                              {"RIPEMD-160", "ripemd160"}};
    const std::string data = Data();
    const GBuffer bytes = Buf(data);
    // openssl reads the content from this file while GPKCS7 reads it from memory.
    filetest::WriteFile(Fixtures::Get().Path("data.bin"), data);
    const GX509Certificate ca = CertificateOf("ca.pem");
    for (const char* const* keyName = Fixtures::KeyNames(); *keyName; ++keyName) {
        const std::string key = *keyName;
        // Matches at position 0 only, so a name such as ecdsa would not count as DSA.
        const bool dsa = key.rfind("dsa", 0) == 0;
        for (const Digest& digest : digests) {
            for (const bool chained : {false, true}) {
                SCOPED_TRACE(key + " " + digest.name + (chained ? " leaf and CA" : " self-signed"));
                // A chained round signs with a leaf certificate and sends the CA along; the other
                // signs with a self-signed certificate, which is then its own anchor.
                const GX509Certificate signer = CertificateOf(key + (chained ? ".leaf.pem" : ".self.pem"));
                GArray<GX509Certificate> further;
                if (chained) further.Append(ca);
                GMemoryInStream in(bytes);
                // A DSA key goes on to sign with two of the five digests; the other three must be
                // refused, with and without a chain.
                const bool unsupported =
                    dsa && std::string(digest.name) != "SHA-1" && std::string(digest.name) != "SHA-256";
                if (unsupported) {
                    // PKCS#7 has no DSA signature with these digests.
                    EXPECT_EQ(testsupport::CodeOf(
                                  [&] { GPKCS7(in, GString(digest.name), KeyOf(key), signer, further); }),
                              GCryptErrorCode::kUnsupportedAlgorithm);
                    continue;
                }
                const GPKCS7 signature(in, GString(digest.name), KeyOf(key), signer, further);
                const GBuffer der = signature.GetEncoded();
                ASSERT_GT(der.GetLength(), 0);
                filetest::WriteFile(Fixtures::Get().Path("sig.der"), Str(der));

                const std::string anchor = chained ? "ca.pem" : key + ".self.pem";
                std::string out;
                // The binary option keeps openssl from rewriting line ends, which would change the
                // digest. Purpose any keeps it from rejecting a certificate for its intended use,
                // so the result rests on the signature and the chain.
                EXPECT_TRUE(
                    Fixtures::Get().Run("cms -verify -binary -inform DER -in sig.der -content data.bin "
                                        "-CAfile " +
                                            anchor + " -purpose any -out /dev/null",
                                        &out))
                    << out;
                // The same signature with an unrelated CA must fail, which shows that the success
                // above depended on the anchor.
                EXPECT_FALSE(
                    Fixtures::Get().Run("cms -verify -binary -inform DER -in sig.der -content data.bin "
                                        "-CAfile other.pem -purpose any -out /dev/null"));
                ASSERT_TRUE(Fixtures::Get().Run("cms -cmsout -print -inform DER -in sig.der", &out));
                // Without signed attributes the signature covers the content digest directly.
                EXPECT_EQ(AfterLabel(out, "signedAttrs:"), "<ABSENT>");
                EXPECT_NE(out.find("algorithm: " + std::string(digest.oidName)), std::string::npos) << out;
                EXPECT_NE(out.find("eContent: <ABSENT>"), std::string::npos);
                // The CA's name must appear exactly when the chain was included; a self-signed
                // round must not mention it.
                EXPECT_EQ(out.find("CN=Test CA") != std::string::npos, chained);

                // Reading back uses a new stream over the same bytes, so it starts at the
                // beginning whatever the signing did with the first one.
                GMemoryInStream check(bytes);
                const GPKCS7 read(check, der);
                GTrustStore anchors;
                anchors.AddAnchor(chained ? ca : signer);
                const GPKCS7Verification answer = read.Verify(anchors);
                EXPECT_TRUE(answer.intact);
                EXPECT_TRUE(answer.trusted);
                std::string changed = data;
                // Flips the lowest bit of one byte and keeps the length. The data is 70016 bytes
                // long, so byte 35008 changes from 71 to 70.
                changed[data.size() / 2] ^= 1;
                const GBuffer changedBytes = Buf(changed);
                GMemoryInStream wrong(changedBytes);
                EXPECT_FALSE(GPKCS7(wrong, der).Verify(anchors).intact);
            }
        }
    }
}

}  // namespace
