#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/crypto/CryptoTestSupport.h"
#include "base/crypto/GKeyDerivation.h"

using namespace cryptotest;
using Kind = GDigest::Kind;

namespace {

std::string Pbkdf2(Kind kind, const std::string& password, const std::string& salt, uint32_t iterations,
                   size_t length) {
    std::vector<uint8_t> out(length);
    EXPECT_TRUE(GKeyDerivation::PBKDF2(kind, password.data(), password.size(), salt.data(), salt.size(),
                                       iterations, out.data(), length));
    return ToHex(Text(out.data(), length));
}

std::string Kdf2(Kind kind, const std::string& secret, const std::string& info, size_t length) {
    std::vector<uint8_t> out(length);
    EXPECT_TRUE(GKeyDerivation::KDF2(kind, secret.data(), secret.size(), info.data(), info.size(), out.data(),
                                     length));
    return ToHex(Text(out.data(), length));
}

// The 48-byte master secret of the cases below: 1, 8, 15, ...
std::string Secret() {
    std::string s;
    for (int i = 0; i < 48; ++i) s += static_cast<char>(i * 7 + 1);
    return s;
}

}  // namespace

// RFC 6070 (PBKDF2-HMAC-SHA-1) and RFC 7914 section 11 (PBKDF2-HMAC-SHA-256).
TEST(GKeyDerivation, PBKDF2KnownAnswers) {
    struct Case {
        Kind kind;
        const char* password;
        const char* salt;
        uint32_t iterations;
        size_t length;
        const char* hex;
    } cases[] = {
        {Kind::kSHA1, "password", "salt", 1, 20, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
        {Kind::kSHA1, "password", "salt", 2, 20, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
        {Kind::kSHA1, "password", "salt", 4096, 20, "4b007901b765489abead49d926f721d065a429c1"},
        {Kind::kSHA1, "passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {Kind::kSHA256, "passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef31"
         "7c71b845b1e30bd509112041d3a19783"},
    };
    for (const Case& c : cases) EXPECT_EQ(Pbkdf2(c.kind, c.password, c.salt, c.iterations, c.length), c.hex);
    uint8_t out[4] = {1, 2, 3, 4};
    EXPECT_FALSE(GKeyDerivation::PBKDF2(Kind::kSHA1, "p", 1, "s", 1, 0, out, sizeof out));
    EXPECT_EQ(ToHex(Text(out, 4)), "00000000");
}

// The string cipher's derivations: its master secret from PBKDF2-HMAC-SHA-256
// and its key and vector from KDF2-SHA-1, byte for byte as Botan's
// "PBKDF2(SHA-256)" and "KDF2(SHA-1)" made them for it before.
TEST(GKeyDerivation, TheStringCipherDerivationsAsBefore) {
    std::string salt;
    for (int i = 0; i < 16; ++i) salt += static_cast<char>(0xa0 + i);
    EXPECT_EQ(
        Pbkdf2(Kind::kSHA256, "pass phrase", salt, 4096, 48),
        "83e41d78ff8f97ae452f61612bfbdb50d0a421e861e3979d209ac1216ae68543d4f5bf4fa649de0dfa11219097d776ba");
    EXPECT_EQ(Kdf2(Kind::kSHA1, Secret(), "KEY", 32),
              "f1289f1f3c3c992d49ae82b3f903a77d501fb7146f4a9e17b690cbf0732624e7");
    EXPECT_EQ(Kdf2(Kind::kSHA1, Secret(), "IV", 16), "6ad666110353a80d2a279034ebdb9800");
    // Three blocks of SHA-1, the last one cut.
    EXPECT_EQ(Kdf2(Kind::kSHA1, Secret(), "", 45),
              "9163116ba89050f32c4b512b1645d5c573e67b64c086e0546842e8d3424eee5d8af49e6f6967b1455226787836");
}

TEST(GKeyDerivation, AgreesWithTheOpensslTool) {
    if (!tooltest::RequireTool("openssl")) TOOLTEST_ORACLE_UNAVAILABLE("openssl");
    const std::string password = Pattern(13, 7);
    const std::string salt = Pattern(8, 8);
    for (Kind kind : {Kind::kSHA1, Kind::kSHA256, Kind::kSHA512}) {
        std::string hex;
        ASSERT_TRUE(Openssl(std::string("kdf -keylen 70 -kdfopt digest:") + GDigest::NameOf(kind) +
                                " -kdfopt hexpass:" + ToHex(password) + " -kdfopt hexsalt:" + ToHex(salt) +
                                " -kdfopt iter:1000 PBKDF2",
                            hex));
        EXPECT_EQ(hex, Pbkdf2(kind, password, salt, 1000, 70)) << GDigest::NameOf(kind);
        ASSERT_TRUE(Openssl(std::string("kdf -keylen 50 -kdfopt digest:") + GDigest::NameOf(kind) +
                                " -kdfopt hexkey:" + ToHex(password) + " -kdfopt hexinfo:" + ToHex(salt) +
                                " X963KDF",
                            hex));
        EXPECT_EQ(hex, Kdf2(kind, password, salt, 50)) << GDigest::NameOf(kind);
    }
}
