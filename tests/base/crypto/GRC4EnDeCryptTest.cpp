#include <gtest/gtest.h>

#include <memory>

#include "base/core/GException.h"
#include "base/crypto/GRC4EnDeCrypt.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/StreamTestSupport.h"
#include "support/ToolTestSupport.h"

using namespace streamtest;

namespace {

std::string Crypt(const std::string& data, const std::string& key, int32_t max = 4096) {
    GBuffer input = Bytes(data);
    GMemoryInStream source(input);
    GRC4EnDeCrypt stream(source, Bytes(key));
    return Drain(stream, max);
}

}  // namespace

TEST(GRC4EnDeCrypt, KnownVectorAndInverse) {
    // The classic "Key" / "Plaintext" vector.
    EXPECT_EQ(ToHex(Crypt("Plaintext", "Key")), "bbf316e8d940af0ad3");
    const std::string plain = Pattern(10000, 4);
    EXPECT_EQ(Crypt(Crypt(plain, "secret key"), "secret key"), plain);
    EXPECT_EQ(Crypt("", "k"), "");
    GBuffer input("x");
    EXPECT_THROW(GRC4EnDeCrypt(std::make_unique<GMemoryInStream>(input), GBuffer()), GException);
}

TEST(GRC4EnDeCrypt, UnevenChunksCloneAndReset) {
    const std::string plain = Pattern(30000, 5);
    const std::string key = Pattern(16, 6);
    const std::string whole = Crypt(plain, key);
    ChoppyInStream source(plain, {1, 7, 300, 2, 4096});
    GRC4EnDeCrypt stream(source, Bytes(key));
    const std::string head = streamtest::ReadN(stream, 11111);
    std::unique_ptr<GInStream> clone(stream.Clone());
    EXPECT_EQ(head + Drain(*clone, 3), whole);
    EXPECT_EQ(head + Drain(stream, 999), whole);
    stream.Reset();
    EXPECT_EQ(Drain(stream, 64), whole);
}

// The same key stream as python's own RC4 for keys of 40 to 256 bits.
TEST(GRC4EnDeCrypt, MatchesPythonCryptography) {
    if (!tooltest::RequireTool("python3")) GTEST_SKIP() << "python3 missing";
    const std::string plain = Pattern(5000, 8);
    for (int32_t keyLength : {5, 7, 16, 32}) {
        const std::string key = Pattern(keyLength, 9);
        const std::string script =
            "import sys, warnings\n"
            "warnings.simplefilter(\"ignore\")\n"
            "from cryptography.hazmat.primitives.ciphers import Cipher, algorithms\n"
            "k, p = (bytes.fromhex(a) for a in sys.argv[1:3])\n"
            "print(Cipher(algorithms.ARC4(k), None).encryptor().update(p).hex())\n";
        std::string out;
        ASSERT_TRUE(tooltest::RunTool("python3 -c '" + script + "' " + ToHex(key) + " " + ToHex(plain), out));
        while (!out.empty() && out.back() == '\n') out.pop_back();
        ChoppyInStream source(plain, {3, 1, 1000});
        GRC4EnDeCrypt stream(source, Bytes(key));
        EXPECT_EQ(ToHex(Drain(stream, 77)), out) << keyLength;
    }
}
