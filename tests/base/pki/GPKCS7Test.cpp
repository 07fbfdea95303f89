#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/core/GArray.h"
#include "base/core/GString.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"
#include "base/pki/GCryptErrorCodes.h"
#include "base/pki/GCryptException.h"
#include "base/pki/GPKCS7.h"
#include "base/pki/GPrivateKey.h"
#include "base/pki/GTrustStore.h"
#include "base/pki/GX509Certificate.h"
#include "base/pki/PKeyTestSupport.h"

namespace {

using pkeytest::Buf;
using pkeytest::Fixtures;
using pkeytest::Str;

std::string Data() {
    std::string data;
    for (int i = 0; i < 70000; ++i) data += static_cast<char>((i * 131 + 7) & 0xFF);
    // Line ends that a text-mode signer would rewrite.
    data += "line\r\nline\nline\r";
    return data;
}

// The first word after a label of a listing.
std::string AfterLabel(const std::string& listing, const std::string& label) {
    const size_t at = listing.find(label);
    if (at == std::string::npos) return "";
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
    filetest::WriteFile(Fixtures::Get().Path("data.bin"), data);
    const GX509Certificate ca = CertificateOf("ca.pem");
    for (const char* const* keyName = Fixtures::KeyNames(); *keyName; ++keyName) {
        const std::string key = *keyName;
        const bool dsa = key.rfind("dsa", 0) == 0;
        const bool ec = key.rfind("ec", 0) == 0;
        for (const Digest& digest : digests) {
            for (const bool chained : {false, true}) {
                SCOPED_TRACE(key + " " + digest.name + (chained ? " leaf and CA" : " self-signed"));
                const GX509Certificate signer = CertificateOf(key + (chained ? ".leaf.pem" : ".self.pem"));
                GArray<GX509Certificate> further;
                if (chained) further.Append(ca);
                GMemoryInStream in(bytes);
                const std::string name = digest.name;
                // PKCS#7 has no DSA signature with the longer digests, and
                // no ECDSA one with RIPEMD-160.
                const bool unsupported =
                    (dsa && name != "SHA-1" && name != "SHA-256") || (ec && name == "RIPEMD-160");
                if (unsupported) {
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
                EXPECT_TRUE(
                    Fixtures::Get().Run("cms -verify -binary -inform DER -in sig.der -content data.bin "
                                        "-CAfile " +
                                            anchor + " -purpose any -out /dev/null",
                                        &out))
                    << out;
                EXPECT_FALSE(
                    Fixtures::Get().Run("cms -verify -binary -inform DER -in sig.der -content data.bin "
                                        "-CAfile other.pem -purpose any -out /dev/null"));
                ASSERT_TRUE(Fixtures::Get().Run("cms -cmsout -print -inform DER -in sig.der", &out));
                EXPECT_EQ(AfterLabel(out, "signedAttrs:"), "<ABSENT>");
                EXPECT_NE(out.find("algorithm: " + std::string(digest.oidName)), std::string::npos) << out;
                EXPECT_NE(out.find("eContent: <ABSENT>"), std::string::npos);
                EXPECT_EQ(out.find("CN=Test CA") != std::string::npos, chained);

                GMemoryInStream check(bytes);
                const GPKCS7 read(check, der);
                GTrustStore anchors;
                anchors.AddAnchor(chained ? ca : signer);
                const GPKCS7Verification answer = read.Verify(anchors);
                EXPECT_TRUE(answer.intact);
                EXPECT_TRUE(answer.trusted);
                std::string changed = data;
                changed[data.size() / 2] ^= 1;
                const GBuffer changedBytes = Buf(changed);
                GMemoryInStream wrong(changedBytes);
                EXPECT_FALSE(GPKCS7(wrong, der).Verify(anchors).intact);
            }
        }
    }
}

}  // namespace

namespace {

class ThrowingStream : public GInStream {
public:
    // good bytes, then the end or, with fail set, a failure.
    ThrowingStream(int32_t good, bool fail) : good(good), fail(fail) {}
    std::unique_ptr<GInStream> Clone() const override { return nullptr; }
    int32_t Read(GBuffer& out, int32_t max) override {
        EmptyForRead(out);
        if (given >= good) {
            if (fail) throw GSimpleException(2466);
            return -1;
        }
        const int32_t n = std::min(max, good - given);
        out.SetLength(n);
        for (int32_t i = 0; i < n; ++i) out.GetWritableData()[i] = 'x';
        given += n;
        return n;
    }
    void Reset() override { given = 0; }

private:
    int32_t good;
    bool fail;
    int32_t given = 0;
};

TEST_F(PKCS7Test, OpensslSignaturesVerifyWithPaddingAndTheirCertificates) {
    const std::string data = Data();
    const GBuffer bytes = Buf(data);
    filetest::WriteFile(Fixtures::Get().Path("data.bin"), data);
    filetest::WriteFile(Fixtures::Get().Path("cas.pem"),
                        Fixtures::Get().Read("ca.pem") + Fixtures::Get().Read("other.pem"));
    const GX509Certificate ca = CertificateOf("ca.pem");
    struct Case {
        const char* key;
        const char* certificate;
        const char* md;
        const char* certfile;
        int further;
    };
    const Case cases[] = {
        {"rsa2048", "rsa2048.self.pem", "sha1", "", 0},
        {"rsa2048", "rsa2048.self.pem", "sha256", "", 0},
        {"rsa3072", "rsa3072.leaf.pem", "sha384", "ca.pem", 1},
        {"rsa2048", "rsa2048.leaf.pem", "sha512", "cas.pem", 2},
        {"rsa3072", "rsa3072.self.pem", "ripemd160", "", 0},
        {"dsa2048", "dsa2048.leaf.pem", "sha256", "ca.pem", 1},
        {"dsa2048", "dsa2048.self.pem", "sha1", "", 0},
        {"ec256", "ec256.leaf.pem", "sha384", "ca.pem", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.md + " " + c.certfile);
        const std::string certfile = *c.certfile ? std::string(" -certfile ") + c.certfile : "";
        std::string out;
        ASSERT_TRUE(
            Fixtures::Get().Run(std::string("smime -sign -binary -noattr -nosmimecap -outform DER -in "
                                            "data.bin -out theirs.der -signer ") +
                                    c.certificate + " -inkey " + c.key + ".key -md " + c.md + certfile,
                                &out))
            << out;
        const std::string theirs = Fixtures::Get().Read("theirs.der");
        for (const size_t padding : {size_t(0), size_t(3000)}) {
            const GBuffer stored = Buf(theirs + std::string(padding, '\0'));
            GMemoryInStream in(bytes);
            const GPKCS7 signature(in, stored);
            EXPECT_EQ(Str(signature.GetEncoded()), Str(stored));
            GTrustStore store;
            store.AddAnchor(*c.certfile ? ca : CertificateOf(c.certificate));
            const GPKCS7Verification answer = signature.Verify(store);
            EXPECT_TRUE(answer.intact);
            EXPECT_TRUE(answer.trusted);
            EXPECT_EQ(Str(signature.GetSignerCertificate().GetDER()),
                      Str(CertificateOf(c.certificate).GetDER()));
            EXPECT_EQ(signature.GetCertificates().GetCount(), c.further);
        }
    }
}

// Trust is answered apart from integrity: a signature that verifies is
// trusted only through an anchor or a pin.
TEST_F(PKCS7Test, TrustIsASeparateAnswer) {
    const std::string data = Data();
    const GBuffer bytes = Buf(data);
    const GX509Certificate self = CertificateOf("rsa2048.self.pem");
    const GX509Certificate leaf = CertificateOf("rsa2048.leaf.pem");
    const GX509Certificate ca = CertificateOf("ca.pem");
    const GX509Certificate other = CertificateOf("other.pem");
    GMemoryInStream in(bytes);
    const GBuffer bySelf = GPKCS7(in, GString("SHA-256"), KeyOf("rsa2048"), self, {}).GetEncoded();
    GArray<GX509Certificate> chain;
    chain.Append(ca);
    const GBuffer byLeaf = GPKCS7(in, GString("SHA-256"), KeyOf("rsa2048"), leaf, chain).GetEncoded();
    // The same leaf without its CA in the signature.
    const GBuffer byBareLeaf = GPKCS7(in, GString("SHA-256"), KeyOf("rsa2048"), leaf, {}).GetEncoded();

    GTrustStore nobody;
    GTrustStore otherCA;
    otherCA.AddAnchor(other);
    GTrustStore theCA;
    theCA.AddAnchor(ca);
    GTrustStore pinned;
    pinned.AddPinnedFingerprint(self.GetFingerprint());
    GTrustStore pinnedLeaf;
    pinnedLeaf.AddPinnedFingerprint(leaf.GetFingerprint());
    GTrustStore leafAnchor;
    leafAnchor.AddAnchor(leaf);
    struct Case {
        const char* what;
        const GBuffer& signature;
        const GTrustStore& store;
        bool trusted;
    };
    const Case cases[] = {
        {"unknown self-signed key, no store", bySelf, nobody, false},
        {"unknown self-signed key, another anchor", bySelf, otherCA, false},
        {"self-signed key, pinned", bySelf, pinned, true},
        {"self-signed key, pin of another", bySelf, pinnedLeaf, false},
        {"leaf and CA, the CA", byLeaf, theCA, true},
        {"leaf and CA, another CA", byLeaf, otherCA, false},
        {"leaf and CA, no store", byLeaf, nobody, false},
        {"leaf without CA, the CA", byBareLeaf, theCA, true},
        {"leaf, pinned", byBareLeaf, pinnedLeaf, true},
        {"leaf as the anchor", byBareLeaf, leafAnchor, true},
    };
    std::string changed = data;
    changed[5] ^= 0x40;
    const GBuffer changedBytes = Buf(changed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GMemoryInStream check(bytes);
        const GPKCS7Verification answer = GPKCS7(check, c.signature).Verify(c.store);
        EXPECT_TRUE(answer.intact);
        EXPECT_EQ(answer.trusted, c.trusted);
        EXPECT_EQ(answer.IsValid(), c.trusted);
        GMemoryInStream wrong(changedBytes);
        const GPKCS7Verification broken = GPKCS7(wrong, c.signature).Verify(c.store);
        EXPECT_FALSE(broken.intact);
        EXPECT_FALSE(broken.IsValid());
    }
    EXPECT_FALSE(nobody.IsConfigured());
    EXPECT_TRUE(pinned.IsConfigured());
    EXPECT_EQ(testsupport::CodeOf([&] { nobody.AddPinnedFingerprint(Buf("short")); }),
              GCryptErrorCode::kInvalidArgument);
    EXPECT_EQ(testsupport::CodeOf([&] { nobody.AddAnchor(GX509Certificate()); }),
              GCryptErrorCode::kInvalidArgument);
}

TEST_F(PKCS7Test, VerifyResetsTheDataFirst) {
    const GBuffer bytes = Buf(Data());
    GMemoryInStream in(bytes);
    const GPKCS7 signed_(in, GString("SHA-256"), KeyOf("rsa2048"), CertificateOf("rsa2048.self.pem"), {});
    GBuffer some;
    in.Read(some, 1000);
    EXPECT_TRUE(signed_.Verify(GTrustStore()).intact);
    GMemoryInStream check(bytes);
    const GPKCS7 read(check, signed_.GetEncoded());
    EXPECT_TRUE(read.Verify(GTrustStore()).intact);
    check.Read(some, 5000);
    EXPECT_TRUE(read.Verify(GTrustStore()).intact);
}

// No failure gives an empty signature: each throws, with OpenSSL's text
// where OpenSSL failed.
TEST_F(PKCS7Test, FailuresThrowTheirCodes) {
    const GBuffer bytes = Buf(Data());
    const GX509Certificate self = CertificateOf("rsa2048.self.pem");
    const GPrivateKey key = KeyOf("rsa2048");
    struct Case {
        const char* digest;
        const char* key;
        bool emptyCertificate;
        int32_t code;
        bool detail;
    };
    const Case cases[] = {
        {"SHA-224", "rsa2048", false, GCryptErrorCode::kUnsupportedAlgorithm, false},
        {"sha-256", "rsa2048", false, GCryptErrorCode::kUnsupportedAlgorithm, false},
        {"SHA256", "rsa2048", false, GCryptErrorCode::kUnsupportedAlgorithm, false},
        {"", "rsa2048", false, GCryptErrorCode::kUnsupportedAlgorithm, false},
        {"SHA-256 ", "rsa2048", false, GCryptErrorCode::kUnsupportedAlgorithm, false},
        {"SHA-256", "rsa3072", false, GCryptErrorCode::kInvalidArgument, true},
        {"SHA-1", "rsa3072", false, GCryptErrorCode::kInvalidArgument, true},
        {"SHA-256", "", false, GCryptErrorCode::kInvalidArgument, true},
        {"SHA-256", "rsa2048", true, GCryptErrorCode::kInvalidArgument, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.digest) + " / " + c.key);
        GMemoryInStream in(bytes);
        const GPrivateKey signer = *c.key ? KeyOf(c.key) : GPrivateKey();
        try {
            GPKCS7(in, GString(c.digest), signer, c.emptyCertificate ? GX509Certificate() : self, {});
            ADD_FAILURE() << "signed";
        } catch (const GCryptException& e) {
            EXPECT_EQ(e.GetCode(), c.code);
            EXPECT_EQ(e.GetDetail().GetLength() > 0, c.detail) << Str(e.GetDetail());
        }
    }

    // Undecodable bytes, and a PKCS#7 object that is data, not signed data.
    GMemoryInStream in(bytes);
    try {
        GPKCS7(in, Buf("not a signature"));
        ADD_FAILURE() << "decoded";
    } catch (const GCryptException& e) {
        EXPECT_EQ(e.GetCode(), GCryptErrorCode::kDecoding);
        EXPECT_GT(e.GetDetail().GetLength(), 0);
        EXPECT_NE(pkeytest::Utf8(e.GetFullMessageText()).find("Decoding error ("), std::string::npos);
    }
    const std::string data =
        std::string("\x30\x11\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x07\x01\xa0\x04\x04\x02hi", 19);
    EXPECT_EQ(testsupport::CodeOf([&] { GPKCS7(in, Buf(data)); }), GCryptErrorCode::kUnsupportedPKCS7);
    EXPECT_EQ(testsupport::CodeOf([&] { GPKCS7().GetEncoded(); }), GCryptErrorCode::kInvalidArgument);

    // A data stream that fails mid-way fails the signing, not a signature
    // over the bytes read so far.
    ThrowingStream failing(100000, true);
    EXPECT_EQ(testsupport::CodeOf([&] { GPKCS7(failing, GString("SHA-256"), key, self, {}); }), 2466);
    ThrowingStream good(100000, false);
    const GBuffer der = GPKCS7(good, GString("SHA-256"), key, self, {}).GetEncoded();
    ThrowingStream shorter(50000, true);
    const GPKCS7 read(shorter, der);
    EXPECT_EQ(testsupport::CodeOf([&] { read.Verify(GTrustStore()); }), 2466);
}

// The placeholder size is never less than a signature needs, and close to it.
TEST_F(PKCS7Test, SignatureSizeBoundsTheSignature) {
    const GBuffer bytes = Buf(Data());
    const GX509Certificate ca = CertificateOf("ca.pem");
    for (const char* const* keyName = Fixtures::KeyNames(); *keyName; ++keyName) {
        for (const bool chained : {false, true}) {
            const std::string key = *keyName;
            SCOPED_TRACE(key + (chained ? " chained" : ""));
            const GX509Certificate signer = CertificateOf(key + (chained ? ".leaf.pem" : ".self.pem"));
            GArray<GX509Certificate> further;
            if (chained) further.Append(ca);
            const int32_t size = GPKCS7::GetSignatureSize(GString("SHA-256"), KeyOf(key), signer, further);
            int32_t largest = 0;
            for (int i = 0; i < 20; ++i) {
                GMemoryInStream in(bytes);
                largest = std::max(
                    largest,
                    GPKCS7(in, GString("SHA-256"), KeyOf(key), signer, further).GetEncoded().GetLength());
            }
            EXPECT_GE(size, largest);
            EXPECT_LE(size, largest + 16);
        }
    }
    EXPECT_EQ(testsupport::CodeOf([&] {
                  GPKCS7::GetSignatureSize(GString("SHA-224"), KeyOf("rsa2048"),
                                           CertificateOf("rsa2048.self.pem"), {});
              }),
              GCryptErrorCode::kUnsupportedAlgorithm);
}

}  // namespace
