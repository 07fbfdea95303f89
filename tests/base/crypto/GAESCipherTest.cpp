#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/core/GBuffer.h"
#include "base/crypto/CryptoTestSupport.h"
#include "base/crypto/GAESCipher.h"
#include "support/FileTestSupport.h"

using namespace cryptotest;
using Mode = GAESCipher::Mode;

namespace {

// SP 800-38A appendix F: four blocks, the vector 00 01 ... 0f.
const std::string kPlain =
    Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52ef"
        "f69f2445df4f9b17ad2b417be66c3710");
const std::string kVector = Hex("000102030405060708090a0b0c0d0e0f");

std::string Crypt(const std::string& key, Mode mode, bool encrypt, const std::string& data, size_t piece) {
    GAESCipher cipher;
    EXPECT_TRUE(cipher.Start(U8(key), int32_t(key.size()), mode, encrypt, U8(kVector)));
    std::string out = data;
    for (size_t at = 0; at < out.size(); at += piece)
        EXPECT_TRUE(cipher.Run(out.data() + at, out.data() + at, std::min(piece, out.size() - at)));
    return out;
}

std::string Message(const std::string& key, const std::string& vector, bool encrypt, const std::string& data,
                    bool* ok = nullptr) {
    GBuffer out;
    const bool done = GAESCipher::CBCMessage(U8(key), int32_t(key.size()), U8(vector), encrypt, data.data(),
                                             data.size(), out);
    if (ok) *ok = done;
    return streamtest::Str(out);
}

}  // namespace

TEST(GAESCipher, SP800_38AVectorsWholeAndBlockByBlock) {
    struct Case {
        const char* key;
        Mode mode;
        const char* cipher;
    } cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", Mode::kECB,
         "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf43b1cd7f598ece23881b00e3ed030688"
         "7b0c785e27e8ad3f8223207104725dd4"},
        {"2b7e151628aed2a6abf7158809cf4f3c", Mode::kCBC,
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e22229516"
         "3ff1caa1681fac09120eca307586e1a7"},
        {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b", Mode::kCBC,
         "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a571b242012fb7ae07fa9baac3df102e0"
         "08b0e27988598881d920a9e64f5615cd"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", Mode::kCBC,
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461"
         "b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };
    for (const Case& c : cases) {
        const std::string key = Hex(c.key);
        for (size_t piece : {16u, 32u, 64u}) {
            EXPECT_EQ(ToHex(Crypt(key, c.mode, true, kPlain, piece)), c.cipher) << c.key << " " << piece;
            EXPECT_EQ(Crypt(key, c.mode, false, Hex(c.cipher), piece), kPlain) << c.key << " " << piece;
        }
    }
}

TEST(GAESCipher, RefusesBadKeysPartialBlocksAndUnkeyedRuns) {
    const std::string key = Pattern(32, 1);
    GAESCipher cipher;
    uint8_t block[16] = {};
    EXPECT_FALSE(cipher.Run(block, block, 16));
    for (int32_t length : {0, 8, 15, 17, 31, 33}) {
        EXPECT_FALSE(cipher.Start(U8(key), length, Mode::kECB, true, nullptr)) << length;
        EXPECT_FALSE(cipher.IsKeyed());
    }
    ASSERT_TRUE(cipher.Start(U8(key), 16, Mode::kECB, true, nullptr));
    EXPECT_TRUE(cipher.IsEncrypting());
    EXPECT_FALSE(cipher.Run(block, block, 15));
    EXPECT_TRUE(cipher.Run(block, block, 16));
}

// A copy taken between blocks continues the chaining where its original stood.
TEST(GAESCipher, CopiesContinueTheChain) {
    const std::string key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    GAESCipher first;
    ASSERT_TRUE(first.Start(U8(key), 16, Mode::kCBC, true, U8(kVector)));
    std::string head = kPlain.substr(0, 32);
    ASSERT_TRUE(first.Run(head.data(), head.data(), 32));
    GAESCipher second(first);
    std::string tail = kPlain.substr(32);
    ASSERT_TRUE(second.Run(tail.data(), tail.data(), 32));
    EXPECT_EQ(ToHex(head + tail), ToHex(Crypt(key, Mode::kCBC, true, kPlain, 64)));
}

TEST(GAESCipher, MessagesWithPaddingRoundTripAndRefuseDamage) {
    const std::string key = Pattern(24, 2);
    const std::string vector = Pattern(16, 3);
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 1000u}) {
        const std::string plain = Pattern(n, 4);
        const std::string coded = Message(key, vector, true, plain);
        EXPECT_EQ(coded.size(), n / 16 * 16 + 16) << n;
        EXPECT_EQ(Message(key, vector, false, coded), plain) << n;
    }
    bool ok = true;
    const std::string coded = Message(key, vector, true, "some text");
    EXPECT_EQ(Message(key, vector, false, coded.substr(0, 15), &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(Message(key, vector, false, "", &ok), "");
    EXPECT_FALSE(ok);
    // Another vector changes only the first block; another key breaks the padding.
    std::string wrongKey = key;
    wrongKey[0] = static_cast<char>(wrongKey[0] ^ 1);
    Message(wrongKey, vector, false, Message(key, vector, true, Pattern(32, 5)), &ok);
    EXPECT_FALSE(ok);
    Message(Pattern(20, 2), vector, true, "x", &ok);
    EXPECT_FALSE(ok);
}

TEST(GAESCipher, MessagesAgreeWithTheOpensslTool) {
    if (!tooltest::RequireTool("openssl")) TOOLTEST_ORACLE_UNAVAILABLE("openssl");
    const std::string plain = Pattern(777, 6);
    const std::string vector = Pattern(16, 7);
    filetest::TempFolder folder("/tmp", "vandrel-aes");
    const std::string file = folder.Native("plain");
    filetest::WriteFile(file, plain);
    for (size_t bits : {128u, 192u, 256u}) {
        const std::string key = Pattern(bits / 8, 8);
        std::string hex;
        ASSERT_TRUE(Openssl("enc -aes-" + std::to_string(bits) + "-cbc -K " + ToHex(key) + " -iv " +
                                ToHex(vector) + " -in " + file + " | od -An -v -tx1 | tr -d ' '",
                            hex));
        EXPECT_EQ(hex, ToHex(Message(key, vector, true, plain))) << bits;
    }
}
