#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/crypto/CryptoTestSupport.h"
#include "base/crypto/GHmac.h"
#include "support/FileTestSupport.h"

using namespace cryptotest;
using Kind = GDigest::Kind;

namespace {

std::string Code(Kind kind, const std::string& key, const std::string& data, size_t piece = 0) {
    GHmac mac(kind, key.data(), key.size());
    if (piece == 0) piece = data.size() + 1;
    for (size_t at = 0; at < data.size(); at += piece)
        mac.Add(data.data() + at, std::min(piece, data.size() - at));
    uint8_t out[GDigest::kMaxSize];
    mac.Finish(out);
    return ToHex(Text(out, size_t(mac.GetSize())));
}

}  // namespace

// RFC 2202 (HMAC-SHA-1) and RFC 4231 (HMAC-SHA-2) test cases 2 and 6: a
// short key, and a key longer than the digest's block.
TEST(GHmac, KnownAnswers) {
    const std::string jefe = "Jefe";
    const std::string want = "what do ya want for nothing?";
    const std::string longKey(131, '\xaa');
    const std::string longData = "Test Using Larger Than Block-Size Key - Hash Key First";
    struct Case {
        Kind kind;
        const std::string* key;
        const std::string* data;
        const char* hex;
    } cases[] = {
        {Kind::kSHA1, &jefe, &want, "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {Kind::kSHA256, &jefe, &want, "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {Kind::kSHA384, &jefe, &want,
         "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649"},
        {Kind::kSHA512, &jefe, &want,
         "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fd"
         "caeab1a34d4a6b4b636e070a38bce737"},
        {Kind::kSHA256, &longKey, &longData,
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Code(c.kind, *c.key, *c.data), c.hex) << GDigest::NameOf(c.kind);
        EXPECT_EQ(Code(c.kind, *c.key, *c.data, 5), c.hex) << GDigest::NameOf(c.kind) << " in pieces";
    }
}

TEST(GHmac, AgreesWithTheOpensslTool) {
    if (!tooltest::RequireTool("openssl")) TOOLTEST_ORACLE_UNAVAILABLE("openssl");
    const std::string key = Pattern(20, 3);
    const std::string data = Pattern(3000, 4);
    filetest::TempFolder folder("/tmp", "vandrel-hmac");
    const std::string file = folder.Native("data");
    filetest::WriteFile(file, data);
    for (Kind kind : {Kind::kSHA1, Kind::kSHA256, Kind::kSHA512}) {
        std::string hex;
        ASSERT_TRUE(Openssl(std::string("mac -digest ") + GDigest::NameOf(kind) +
                                " -macopt hexkey:" + ToHex(key) + " -in " + file + " HMAC",
                            hex));
        EXPECT_EQ(hex, Code(kind, key, data, 1000)) << GDigest::NameOf(kind);
    }
}
