#include <gtest/gtest.h>

#include <string>

#include "base/core/GString.h"
#include "base/io/GMemoryInStream.h"
#include "base/pki/GCryptErrorCodes.h"
#include "base/pki/GCryptException.h"
#include "base/pki/GPrivateKey.h"
#include "base/pki/PKeyTestSupport.h"

namespace {

using pkeytest::Buf;
using pkeytest::Fixtures;
using pkeytest::Utf8;

class PrivateKeyTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(layer.ok);
        PKEYTEST_REQUIRE_FIXTURES();
    }
    pkeytest::LayerScope layer;
};

// A key exported with a password is encrypted PKCS#8 that openssl opens
// with that password only; without one it is the plain form.
TEST_F(PrivateKeyTest, ExportEncryptsWithAPassword) {
    const GPrivateKey key(GString(Fixtures::Get().Read("rsa2048.key").c_str()), GString());
    const std::string encrypted = Utf8(key.GetEncoded(GString("pw")));
    EXPECT_EQ(encrypted.rfind("-----BEGIN ENCRYPTED PRIVATE KEY-----\n", 0), 0u) << encrypted;
    filetest::WriteFile(Fixtures::Get().Path("enc.pem"), encrypted);
    std::string out;
    EXPECT_TRUE(Fixtures::Get().Run("pkey -in enc.pem -passin pass:pw -noout -check", &out)) << out;
    EXPECT_TRUE(Fixtures::Get().Run("pkcs8 -in enc.pem -passin pass:pw -topk8 -nocrypt | cmp - rsa2048.key"));
    EXPECT_FALSE(Fixtures::Get().Run("pkey -in enc.pem -passin pass:wrong -noout"));
    EXPECT_TRUE(Fixtures::Get().Run("asn1parse -in enc.pem | grep -q aes-256-cbc"));

    const std::string plain = Utf8(key.GetEncoded(GString()));
    EXPECT_EQ(plain, Fixtures::Get().Read("rsa2048.key"));

    // Our encrypted form reads back with its password only; no prompt is
    // made for a missing one.
    EXPECT_EQ(Utf8(GPrivateKey(GString(encrypted.c_str()), GString("pw")).GetEncoded(GString())), plain);
    for (const char* wrong : {"", "PW", "pw "}) {
        try {
            GPrivateKey(GString(encrypted.c_str()), GString(wrong));
            ADD_FAILURE() << "read with '" << wrong << "'";
        } catch (const GCryptException& e) {
            EXPECT_EQ(e.GetCode(), GCryptErrorCode::kUnsupportedKey);
            EXPECT_GT(e.GetDetail().GetLength(), 0);
        }
    }
}

// Every PEM form of a key that openssl writes reads, from text and stream.
TEST_F(PrivateKeyTest, ReadsOpensslKeyForms) {
    ASSERT_TRUE(Fixtures::Get().Run("pkey -in rsa2048.key -aes256 -passout pass:secret -out rsa.aes.pem"));
    ASSERT_TRUE(Fixtures::Get().Run("rsa -in rsa2048.key -traditional -out rsa.trad.pem"));
    ASSERT_TRUE(
        Fixtures::Get().Run("rsa -in rsa2048.key -traditional -des3 -passout pass:secret -out rsa.des.pem"));
    ASSERT_TRUE(Fixtures::Get().Run("dsa -in dsa2048.key -out dsa.trad.pem"));
    struct Case {
        const char* file;
        const char* password;
        const char* same;
    };
    const Case cases[] = {
        {"rsa2048.key", "", "rsa2048.key"},  {"rsa.aes.pem", "secret", "rsa2048.key"},
        {"rsa.trad.pem", "", "rsa2048.key"}, {"rsa.des.pem", "secret", "rsa2048.key"},
        {"dsa.trad.pem", "", "dsa2048.key"}, {"dsa2048.key", "", "dsa2048.key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string pem = Fixtures::Get().Read(c.file);
        const GPrivateKey fromText(GString(pem.c_str()), GString(c.password));
        EXPECT_EQ(Utf8(fromText.GetEncoded(GString())), Fixtures::Get().Read(c.same));
        const GBuffer bytes = Buf(pem);
        GMemoryInStream in(bytes);
        const GPrivateKey fromStream(in, GString(c.password));
        EXPECT_EQ(Utf8(fromStream.GetEncoded(GString())), Fixtures::Get().Read(c.same));
    }
}

TEST_F(PrivateKeyTest, FailuresThrow) {
    for (const char* text :
         {"", "garbage", "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n"}) {
        try {
            GPrivateKey(GString(text), GString());
            ADD_FAILURE() << "read " << text;
        } catch (const GCryptException& e) {
            EXPECT_EQ(e.GetCode(), GCryptErrorCode::kUnsupportedKey);
        }
    }
    // An unknown kind, and sizes OpenSSL refuses to make.
    EXPECT_EQ(testsupport::CodeOf([] { GPrivateKey(2, 2048); }), GCryptErrorCode::kInvalidArgument);
    EXPECT_EQ(testsupport::CodeOf([] { GPrivateKey(-1, 2048); }), GCryptErrorCode::kInvalidArgument);
    try {
        GPrivateKey(GPrivateKey::kRSA, 16);
        ADD_FAILURE() << "made a 16-bit key";
    } catch (const GCryptException& e) {
        EXPECT_EQ(e.GetCode(), GCryptErrorCode::kCryptFailure);
        EXPECT_GT(e.GetDetail().GetLength(), 0);
    }
    EXPECT_EQ(testsupport::CodeOf([] { GPrivateKey(GPrivateKey::kDSA, 0); }), GCryptErrorCode::kCryptFailure);
    EXPECT_EQ(testsupport::CodeOf([] { GPrivateKey().GetEncoded(GString()); }),
              GCryptErrorCode::kInvalidArgument);
    EXPECT_TRUE(GPrivateKey().IsEmpty());
}

}  // namespace
