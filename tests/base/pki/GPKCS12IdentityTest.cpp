#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/io/GLocalizedString.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GPathName.h"
#include "base/pki/GCryptErrorCodes.h"
#include "base/pki/GPKCS12Identity.h"
#include "base/pki/GPKCS7.h"
#include "base/pki/GTrustStore.h"
#include "base/pki/PKeyTestSupport.h"

namespace {

using pkeytest::Buf;
using pkeytest::Fixtures;
using pkeytest::Str;
using pkeytest::Utf8;

std::string LoaderText(int32_t id, const std::string& path) {
    GLocalizedString message(id);
    message.AddStringArgument(GString(path.c_str()));
    return Utf8(message.GetText());
}

class PKCS12IdentityTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(layer.ok);
        PKEYTEST_REQUIRE_FIXTURES();
    }
    pkeytest::LayerScope layer;
};

// Modern and legacy key files load, and what they hold signs: openssl
// verifies the signature against the file's certificate.
TEST_F(PKCS12IdentityTest, ModernAndLegacyFilesLoad) {
    struct Case {
        const char* file;
        const char* options;
        const char* key;
        const char* certificate;
    };
    const Case cases[] = {
        {"modern.p12", "", "rsa2048", "rsa2048.self.pem"},
        {"legacy.p12", "-legacy", "rsa2048", "rsa2048.self.pem"},
        {"des.p12", "-keypbe PBE-SHA1-3DES -certpbe PBE-SHA1-3DES -macalg sha1", "rsa3072",
         "rsa3072.leaf.pem"},
        {"dsa.p12", "-certfile ca.pem", "dsa2048", "dsa2048.leaf.pem"},
    };
    const std::string data = "signed by a key file";
    const GBuffer bytes = Buf(data);
    filetest::WriteFile(Fixtures::Get().Path("p12data.bin"), data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string out;
        ASSERT_TRUE(Fixtures::Get().Run(std::string("pkcs12 -export -in ") + c.certificate + " -inkey " +
                                            c.key + ".key -out " + c.file + " -passout pass:test " +
                                            c.options,
                                        &out))
            << out;
        const GPKCS12Identity identity(GPathName(Fixtures::Get().Path(c.file).c_str()), Buf("test"));
        EXPECT_EQ(Str(identity.GetCertificate().GetEncoded()), Fixtures::Get().Read(c.certificate));
        EXPECT_EQ(Utf8(identity.GetPrivateKey().GetEncoded(GString())),
                  Fixtures::Get().Read(std::string(c.key) + ".key"));
        GMemoryInStream in(bytes);
        const GPKCS7 signature(in, GString("SHA-256"), identity.GetPrivateKey(), identity.GetCertificate(),
                               {});
        filetest::WriteFile(Fixtures::Get().Path("p12sig.der"), Str(signature.GetEncoded()));
        EXPECT_TRUE(Fixtures::Get().Run(std::string("cms -verify -binary -inform DER -in p12sig.der -content "
                                                    "p12data.bin -noverify -certfile ") +
                                            c.certificate + " -out /dev/null",
                                        &out))
            << out;
    }
}

// Each failure names the file, with its own text.
TEST_F(PKCS12IdentityTest, FailuresNameTheFile) {
    ASSERT_TRUE(Fixtures::Get().Run(
        "pkcs12 -export -in rsa2048.self.pem -nokeys -out nokeys.p12 -passout pass:test"));
    ASSERT_TRUE(Fixtures::Get().Run(
        "pkcs12 -export -inkey rsa2048.key -nocerts -out nocerts.p12 -passout pass:test"));
    ASSERT_TRUE(Fixtures::Get().Run(
        "pkcs12 -export -in rsa2048.self.pem -inkey rsa2048.key -out whole.p12 -passout pass:test"));
    const std::string whole = Fixtures::Get().Read("whole.p12");
    filetest::WriteFile(Fixtures::Get().Path("truncated.p12"), whole.substr(0, whole.size() / 2));
    filetest::WriteFile(Fixtures::Get().Path("empty.p12"), "");
    std::filesystem::create_directories(Fixtures::Get().Path("folder.p12"));
    struct Case {
        const char* file;
        const char* password;
        int32_t text;
        bool libraryText;
    };
    const Case cases[] = {
        {"nokeys.p12", "test", GCryptErrorCode::kKeyFileNoKey, false},
        {"nocerts.p12", "test", GCryptErrorCode::kKeyFileNoCertificate, false},
        {"truncated.p12", "test", GCryptErrorCode::kKeyFileNotPKCS12, false},
        {"empty.p12", "test", GCryptErrorCode::kKeyFileNotPKCS12, false},
        {"rsa2048.key", "test", GCryptErrorCode::kKeyFileNotPKCS12, false},
        {"whole.p12", "wrong", GCryptErrorCode::kKeyFileParse, true},
        {"whole.p12", "", GCryptErrorCode::kKeyFileParse, true},
        {"missing.p12", "test", GCryptErrorCode::kKeyFileOpen, false},
        {"folder.p12", "test", GCryptErrorCode::kKeyFileOpen, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + c.password);
        const std::string path = Fixtures::Get().Path(c.file);
        try {
            GPKCS12Identity identity(GPathName(path.c_str()), Buf(c.password));
            ADD_FAILURE() << "loaded";
        } catch (const GCustomException& e) {
            EXPECT_EQ(e.GetCode(), 2450);
            const std::string text = Utf8(e.GetMessageText());
            const std::string expected = LoaderText(c.text, path);
            if (c.libraryText) {
                EXPECT_EQ(text.rfind(expected + " : ", 0), 0u) << text;
                EXPECT_GT(text.size(), expected.size() + 3);
            } else {
                EXPECT_EQ(text, expected);
            }
        }
    }
    EXPECT_EQ(LoaderText(GCryptErrorCode::kKeyFileParse, "/k.p12"), "error while parsing /k.p12");
    EXPECT_EQ(LoaderText(GCryptErrorCode::kKeyFileOpen, "/k.p12"), "could not open /k.p12");
}

TEST_F(PKCS12IdentityTest, LoadsFromBytes) {
    ASSERT_TRUE(Fixtures::Get().Run(
        "pkcs12 -export -in rsa2048.self.pem -inkey rsa2048.key -out bytes.p12 -passout pass:"));
    const GPKCS12Identity identity =
        GPKCS12Identity::FromBytes(Buf(Fixtures::Get().Read("bytes.p12")), GBuffer(), GString("bytes"));
    EXPECT_EQ(Str(identity.GetCertificate().GetEncoded()), Fixtures::Get().Read("rsa2048.self.pem"));
    try {
        GPKCS12Identity::FromBytes(Buf("junk"), GBuffer(), GString("junk"));
        ADD_FAILURE() << "loaded";
    } catch (const GCustomException& e) {
        EXPECT_EQ(Utf8(e.GetMessageText()), "junk did not contain a valid pkcs12 structure");
    }
}

}  // namespace
