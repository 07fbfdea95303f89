#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/crypto/CryptoTestSupport.h"
#include "base/crypto/GRC4.h"

using namespace cryptotest;

namespace {

std::string KeyStream(const std::string& key, size_t length, size_t piece) {
    GRC4 rc4(U8(key), key.size());
    std::string out(length, '\0');
    for (size_t at = 0; at < length; at += piece)
        rc4.Process(reinterpret_cast<uint8_t*>(out.data()) + at, std::min(piece, length - at));
    return out;
}

}  // namespace

// RFC 6229: the first 32 key-stream bytes of the 40-bit key 01 02 03 04 05
// and the first 16 of the 128-bit key 01 ... 10, read in pieces of any size.
TEST(GRC4, RFC6229KeyStreams) {
    for (size_t piece : {1u, 3u, 16u, 32u}) {
        EXPECT_EQ(ToHex(KeyStream(Hex("0102030405"), 32, piece)),
                  "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919");
        EXPECT_EQ(ToHex(KeyStream(Hex("0102030405060708090a0b0c0d0e0f10"), 16, piece)),
                  "9ac7cc9a609d1ef7b2932899cde41b97");
    }
}

// Only the first 256 key bytes count; a copy continues the key stream.
TEST(GRC4, LongKeysAndCopies) {
    const std::string key = Pattern(300, 1);
    EXPECT_EQ(KeyStream(key, 100, 100), KeyStream(key.substr(0, 256), 100, 100));
    GRC4 first(U8(key), 16);
    uint8_t head[10] = {};
    first.Process(head, sizeof head);
    GRC4 second(first);
    uint8_t a[20] = {}, b[20] = {};
    first.Process(a, sizeof a);
    second.Process(b, sizeof b);
    EXPECT_EQ(Text(a, 20), Text(b, 20));
    EXPECT_EQ(Text(head, 10) + Text(a, 20), KeyStream(key.substr(0, 16), 30, 30));
}
