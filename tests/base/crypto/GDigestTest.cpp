#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/crypto/CryptoTestSupport.h"
#include "base/crypto/GDigest.h"
#include "support/FileTestSupport.h"

using namespace cryptotest;
using Kind = GDigest::Kind;

namespace {

std::string DigestHex(Kind kind, const std::string& data) {
    uint8_t out[GDigest::kMaxSize];
    GDigest::Of(kind, data.data(), data.size(), out);
    return ToHex(Text(out, size_t(GDigest::SizeOf(kind))));
}

const std::string k448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string k896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
    "nopqrstu";

}  // namespace

// FIPS 180-4's examples (and RFC 1321's for MD5): whole, in pieces of every
// size up to 70, and after a copy taken half way.
TEST(GDigest, KnownAnswers) {
    struct Case {
        Kind kind;
        const std::string* message;
        const char* hex;
    } cases[] = {
        {Kind::kMD5, nullptr, "d41d8cd98f00b204e9800998ecf8427e"},
        {Kind::kSHA1, nullptr, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {Kind::kSHA1, &k448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {Kind::kSHA256, nullptr, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {Kind::kSHA256, &k448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {Kind::kSHA384, nullptr,
         "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
        {Kind::kSHA384, &k896,
         "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
        {Kind::kSHA512, nullptr,
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f"
         "63b931bd47417a81a538327af927da3e"},
        {Kind::kSHA512, &k896,
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433a"
         "c7d329eeb6dd26545e96e55b874be909"},
    };
    for (const Case& c : cases) {
        const std::string message = c.message ? *c.message : "";
        EXPECT_EQ(DigestHex(c.kind, message), c.hex) << GDigest::NameOf(c.kind);
        for (size_t piece = 1; piece <= 70; ++piece) {
            GDigest digest(c.kind);
            for (size_t at = 0; at < message.size(); at += piece)
                digest.Add(message.data() + at, std::min(piece, message.size() - at));
            GBuffer out;
            digest.Finish(out);
            ASSERT_EQ(ToHex(streamtest::Str(out)), c.hex)
                << GDigest::NameOf(c.kind) << " in pieces of " << piece;
        }
        GDigest first(c.kind);
        first.Add(message.data(), message.size() / 2);
        GDigest second(first);
        second.Add(message.data() + message.size() / 2, message.size() - message.size() / 2);
        GBuffer out;
        second.Finish(out);
        EXPECT_EQ(ToHex(streamtest::Str(out)), c.hex) << GDigest::NameOf(c.kind) << " from a copy";
    }
}

// Finish and Reset start a new message; the sizes are the digests' own.
TEST(GDigest, FinishAndResetStartOver) {
    GDigest digest(Kind::kSHA256);
    digest.Add("abc", 3);
    GBuffer first, second;
    digest.Finish(first);
    digest.Add("abc", 3);
    digest.Finish(second);
    EXPECT_EQ(streamtest::Str(first), streamtest::Str(second));
    digest.Add("noise", 5);
    digest.Reset();
    digest.Add("abc", 3);
    digest.Finish(second);
    EXPECT_EQ(streamtest::Str(first), streamtest::Str(second));
    const std::vector<int32_t> sizes = {16, 20, 32, 48, 64};
    for (int kind = 0; kind < 5; ++kind) EXPECT_EQ(GDigest(Kind(kind)).GetSize(), sizes[size_t(kind)]);
}

// The algorithms are fetched once and shared: threads that start together
// get the digests one thread gets.
TEST(GDigest, ConcurrentDigestsAgree) {
    const std::string data = Pattern(10000, 42);
    std::vector<std::string> expected;
    for (int kind = 0; kind < 5; ++kind) expected.push_back(DigestHex(Kind(kind), data));
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<std::vector<std::string>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < 20; ++round) {
                got[size_t(t)].clear();
                for (int kind = 0; kind < 5; ++kind) {
                    GDigest digest{Kind(kind)};
                    digest.Add(data.data(), data.size());
                    GBuffer out;
                    digest.Finish(out);
                    got[size_t(t)].push_back(ToHex(streamtest::Str(out)));
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const auto& one : got) EXPECT_EQ(one, expected);
}

// Larger data of every byte value, against the openssl tool.
TEST(GDigest, AgreesWithTheOpensslTool) {
    if (!tooltest::RequireTool("openssl")) TOOLTEST_ORACLE_UNAVAILABLE("openssl");
    filetest::TempFolder folder("/tmp", "vandrel-digest");
    const std::string name = folder.Native("data");
    const std::string data = Pattern(1000003, 41);
    filetest::WriteFile(name, data);
    const struct {
        Kind kind;
        const char* option;
    } kinds[] = {{Kind::kMD5, "-md5"},
                 {Kind::kSHA1, "-sha1"},
                 {Kind::kSHA256, "-sha256"},
                 {Kind::kSHA384, "-sha384"},
                 {Kind::kSHA512, "-sha512"}};
    for (const auto& k : kinds) {
        std::string hex;
        ASSERT_TRUE(Openssl(std::string("dgst ") + k.option + " -r " + name, hex)) << k.option;
        EXPECT_EQ(hex.substr(0, size_t(2 * GDigest::SizeOf(k.kind))), DigestHex(k.kind, data)) << k.option;
    }
}
