#include <gtest/gtest.h>

#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GMD4.h"
#include "base/io/GMemoryInStream.h"

namespace {

std::string Hex(const uint8_t digest[16]) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 16; ++i) {
        s += kDigits[digest[i] >> 4];
        s += kDigits[digest[i] & 15];
    }
    return s;
}

// RFC 1320, appendix A.5.
const struct {
    const char* message;
    const char* digest;
} kSuite[] = {
    {"", "31d6cfe0d16ae931b73c59d7e0c089c0"},
    {"a", "bde52cb31de33e46245e05fbdbd6fb24"},
    {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
    {"message digest", "d9130a8164549fe818874806e1c7014b"},
    {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "043f8582f241db351ce627e153e7f0e4"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "e33b4ddc9c38f2199c3e7b164fcc0536"},
};

}  // namespace

TEST(GMD4, MatchesTheRfcSuiteWholeInPiecesAndFromAStream) {
    for (const auto& c : kSuite) {
        std::string m = c.message;
        uint8_t digest[16];
        GMD4 whole;
        whole.Update(m.data(), m.size());
        whole.Final(digest);
        EXPECT_EQ(Hex(digest), c.digest) << m;

        for (size_t piece : {1u, 3u, 63u, 64u, 65u}) {
            GMD4 pieces;
            for (size_t at = 0; at < m.size(); at += piece)
                pieces.Update(m.data() + at, std::min(piece, m.size() - at));
            pieces.Final(digest);
            EXPECT_EQ(Hex(digest), c.digest) << m << " in pieces of " << piece;
        }

        GBuffer bytes(m.data(), static_cast<int>(m.size()));
        GMemoryInStream stream(bytes);
        GMD4 streamed;
        streamed.UpdateFromStream(stream);
        streamed.Final(digest);
        EXPECT_EQ(Hex(digest), c.digest) << m << " from a stream";

        GMD4 buffered;
        buffered.Update(bytes);
        buffered.Final(digest);
        EXPECT_EQ(Hex(digest), c.digest) << m << " from a buffer";
    }
}

TEST(GMD4, InitStartsANewMessage) {
    GMD4 md;
    uint8_t digest[16];
    md.Update("junk", 4);
    md.Init();
    md.Update("abc", 3);
    md.Final(digest);
    EXPECT_EQ(Hex(digest), "a448017aaf21d8525fc10ae87aa6729d");
}

TEST(GMD4, LongInputAcrossStreamChunks) {
    // Digest of one million 'a' characters (a widely published MD4 vector).
    std::string m(1000000, 'a');
    GBuffer bytes(m.data(), static_cast<int>(m.size()));
    GMemoryInStream stream(bytes);
    GMD4 md;
    md.UpdateFromStream(stream);
    uint8_t digest[16];
    md.Final(digest);
    EXPECT_EQ(Hex(digest), "bbce80cc6bb65e5c6745e30d4eeca9a4");
}
