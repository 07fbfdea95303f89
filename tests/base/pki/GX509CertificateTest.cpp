#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "base/core/GString.h"
#include "base/io/GMemoryInStream.h"
#include "base/pki/GCryptErrorCodes.h"
#include "base/pki/GCryptException.h"
#include "base/pki/GPrivateKey.h"
#include "base/pki/GX509Certificate.h"
#include "base/pki/PKeyTestSupport.h"

namespace {

using pkeytest::Buf;
using pkeytest::Fixtures;
using pkeytest::Str;
using pkeytest::Utf8;

// A "notBefore=Dec 30 06:27:48 2026 GMT" line of openssl x509 -dates.
time_t DateOf(const std::string& listing, const std::string& label) {
    const size_t at = listing.find(label + "=");
    if (at == std::string::npos) return 0;
    const std::string text =
        listing.substr(at + label.size() + 1, listing.find('\n', at) - at - label.size() - 1);
    std::tm parts{};
    if (!strptime(text.c_str(), "%b %d %H:%M:%S %Y GMT", &parts)) return 0;
    return timegm(&parts);
}

class X509CertificateTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(layer.ok);
        PKEYTEST_REQUIRE_FIXTURES();
    }
    pkeytest::LayerScope layer;
};

// Our keys and self-signed certificates, as openssl reads them.
TEST_F(X509CertificateTest, SelfSignedCertificatesAndKeysPassOpenssl) {
    struct Case {
        int32_t kind;
        int32_t bits;
        int32_t days;
        const char* algorithm;
    };
    const Case cases[] = {
        {GPrivateKey::kRSA, 2048, 365, "sha256WithRSAEncryption"},
        {GPrivateKey::kRSA, 3072, 1, "sha256WithRSAEncryption"},
        {GPrivateKey::kDSA, 2048, 30, "dsa_with_SHA256"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.bits));
        const GPrivateKey key(c.kind, c.bits);
        const GX509Name name(GString::FromUTF8("Signer Zoë"), GString("Vandrel"), GString("QA"), Buf("DE"));
        const time_t before = time(nullptr);
        const GX509Certificate certificate(name, key, c.days);
        filetest::WriteFile(Fixtures::Get().Path("ours.pem"), Str(certificate.GetEncoded()));
        filetest::WriteFile(Fixtures::Get().Path("ours.key"), Utf8(key.GetEncoded(GString())));
        std::string text;
        ASSERT_TRUE(Fixtures::Get().Run("x509 -in ours.pem -noout -text -nameopt RFC2253,-esc_msb", &text))
            << text;
        EXPECT_NE(text.find("Version: 3 (0x2)"), std::string::npos) << text;
        EXPECT_NE(text.find("Signature Algorithm: " + std::string(c.algorithm)), std::string::npos) << text;
        EXPECT_NE(text.find("Issuer: C=DE,OU=QA,O=Vandrel,CN=Signer Zoë"), std::string::npos) << text;
        EXPECT_NE(text.find("Subject: C=DE,OU=QA,O=Vandrel,CN=Signer Zoë"), std::string::npos) << text;
        std::string serial;
        ASSERT_TRUE(Fixtures::Get().Run("x509 -in ours.pem -noout -serial", &serial));
        // "serial=" and sixteen hex digits, the first at least 8.
        ASSERT_EQ(serial.size(), 7u + 16u + 1u) << serial;
        EXPECT_GE(std::stoi(serial.substr(7, 1), nullptr, 16), 8) << serial;
        std::string dates;
        ASSERT_TRUE(Fixtures::Get().Run("x509 -in ours.pem -noout -dates", &dates));
        const time_t notBefore = DateOf(dates, "notBefore");
        const time_t notAfter = DateOf(dates, "notAfter");
        EXPECT_EQ(notAfter - notBefore, static_cast<time_t>(c.days) * 86400) << dates;
        EXPECT_GE(notBefore, before);
        EXPECT_LE(notBefore, time(nullptr));
        std::string check;
        EXPECT_TRUE(Fixtures::Get().Run("pkey -in ours.key -noout -check", &check)) << check;
        EXPECT_TRUE(Fixtures::Get().Run(
            "x509 -in ours.pem -noout -pubkey > ours.pub && openssl pkey -in ours.key -pubout "
            "| cmp - ours.pub"));
        // The certificate signs what its key signs.
        EXPECT_TRUE(
            Fixtures::Get().Run("verify -check_ss_sig -partial_chain -trusted ours.pem ours.pem", &check))
            << check;

        const GX509Name read = certificate.GetIssuerName();
        EXPECT_EQ(Utf8(read.GetCommonName()), "Signer Zoë");
        EXPECT_EQ(Utf8(read.GetOrganization()), "Vandrel");
        EXPECT_EQ(Utf8(read.GetOrganizationalUnit()), "QA");
        EXPECT_EQ(Str(read.GetCountry()), "DE");
        EXPECT_EQ(Utf8(certificate.GetSubjectName().GetCommonName()), "Signer Zoë");
    }
    // Two certificates of one key have different serials.
    const GPrivateKey key(GPrivateKey::kRSA, 2048);
    const GX509Name name(GString("n"), GString(), GString(), GBuffer());
    EXPECT_NE(Str(GX509Certificate(name, key, 1).GetDER()), Str(GX509Certificate(name, key, 1).GetDER()));
}

TEST_F(X509CertificateTest, ReadsNamesOfOpensslCertificates) {
    const GX509Certificate self(Buf(Fixtures::Get().Read("rsa2048.self.pem")));
    GX509Name name = self.GetIssuerName();
    EXPECT_EQ(Utf8(name.GetCommonName()), "rsa2048 self");
    EXPECT_EQ(Utf8(name.GetOrganization()), "Vandrel Tests");
    EXPECT_TRUE(name.GetOrganizationalUnit().IsEmpty());
    EXPECT_EQ(Str(name.GetCountry()), "DE");
    name = self.GetIssuerName();
    EXPECT_EQ(Utf8(name.GetCommonName()), "rsa2048 self");

    const GBuffer pem = Buf(Fixtures::Get().Read("rsa2048.leaf.pem"));
    GMemoryInStream in(pem);
    const GX509Certificate leaf(in);
    EXPECT_EQ(Utf8(leaf.GetIssuerName().GetCommonName()), "Test CA");
    EXPECT_EQ(Utf8(leaf.GetSubjectName().GetCommonName()), "rsa2048 leaf");
    // PEM and DER forms read back to the same certificate.
    EXPECT_EQ(Str(GX509Certificate(leaf.GetEncoded()).GetDER()), Str(leaf.GetDER()));
    EXPECT_EQ(Str(GX509Certificate::FromDER(leaf.GetDER()).GetDER()), Str(leaf.GetDER()));
    std::string fingerprint;
    ASSERT_TRUE(Fixtures::Get().Run("x509 -in rsa2048.leaf.pem -noout -fingerprint -sha256", &fingerprint));
    std::string hex;
    for (unsigned char c : Str(leaf.GetFingerprint())) {
        static const char digits[] = "0123456789ABCDEF";
        if (!hex.empty()) hex += ':';
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    EXPECT_NE(fingerprint.find(hex), std::string::npos) << fingerprint;
}

// An unreadable certificate throws, and no operation runs on an empty one.
TEST_F(X509CertificateTest, UnreadableAndEmptyCertificatesThrow) {
    const char* const texts[] = {"", "garbage",
                                 "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n"};
    for (const char* text : texts) {
        try {
            GX509Certificate certificate{Buf(text)};
            ADD_FAILURE() << "read " << text;
        } catch (const GCryptException& e) {
            EXPECT_EQ(e.GetCode(), GCryptErrorCode::kDecoding);
            EXPECT_GT(e.GetDetail().GetLength(), 0);
        }
    }
    EXPECT_EQ(testsupport::CodeOf([] { GX509Certificate::FromDER(Buf("\x30\x03\x02\x01")); }),
              GCryptErrorCode::kDecoding);
    const GX509Certificate empty;
    EXPECT_EQ(testsupport::CodeOf([&] { empty.GetEncoded(); }), GCryptErrorCode::kInvalidArgument);
    EXPECT_EQ(testsupport::CodeOf([&] { empty.GetIssuerName(); }), GCryptErrorCode::kInvalidArgument);
    EXPECT_EQ(testsupport::CodeOf([&] { empty.GetFingerprint(); }), GCryptErrorCode::kInvalidArgument);
    EXPECT_EQ(testsupport::CodeOf([] { GX509Certificate(GX509Name(), GPrivateKey(), 1); }),
              GCryptErrorCode::kInvalidArgument);
}

}  // namespace
