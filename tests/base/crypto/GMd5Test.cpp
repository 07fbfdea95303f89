#include <gtest/gtest.h>

#include "base/core/GBuffer.h"
#include "base/crypto/GMd5.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/StreamTestSupport.h"
#include "support/ToolTestSupport.h"

using streamtest::Bytes;
using streamtest::Pattern;
using streamtest::Str;

namespace {

std::string Hex(const std::string& data) {
    GBuffer out;
    Md5DigestHex(Bytes(data), out);
    return Str(out);
}

// A stream that answers 0 now and then before its end.
class StutteringInStream : public GInStream {
public:
    explicit StutteringInStream(std::string data) : data(std::move(data)) {}
    std::unique_ptr<GInStream> Clone() const override { return std::make_unique<StutteringInStream>(*this); }
    int32_t Read(GBuffer& out, int32_t max) override {
        EmptyForRead(out);
        if (position >= data.size()) return -1;
        if (++turn % 3 == 0) return 0;
        const int32_t n = std::min<int32_t>({max, 100, static_cast<int32_t>(data.size() - position)});
        out.Assign(data.data() + position, n);
        position += static_cast<size_t>(n);
        return n;
    }
    void Reset() override { position = 0; }

private:
    std::string data;
    size_t position = 0;
    int turn = 0;
};

}  // namespace

TEST(GMd5, Rfc1321Vectors) {
    struct Case {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Hex(c.text), c.digest) << c.text;
    GBuffer raw;
    Md5Digest(Bytes("abc"), raw);
    ASSERT_EQ(raw.GetLength(), 16);
    EXPECT_EQ(static_cast<uint8_t>(raw.GetData()[0]), 0x90);
}

TEST(GMd5, PiecesAndStreamsGiveTheSameDigest) {
    const std::string data = Pattern(100000, 3);
    uint8_t whole[16], pieces[16];
    Md5Context context;
    Md5Init(context);
    Md5Update(context, data.data(), static_cast<uint32_t>(data.size()));
    Md5Final(whole, context);
    EXPECT_EQ(context.state[0], 0u);  // cleared
    Md5Init(context);
    size_t at = 0;
    for (uint32_t n = 1; at < data.size(); n = n * 7 % 131 + 1) {
        const uint32_t take = static_cast<uint32_t>(std::min<size_t>(n, data.size() - at));
        Md5Update(context, data.data() + at, take);
        at += take;
    }
    Md5Final(pieces, context);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(whole), 16),
              std::string(reinterpret_cast<char*>(pieces), 16));
    StutteringInStream stream(data);
    GBuffer out;
    Md5DigestOfStream(stream, out);
    EXPECT_EQ(Str(out), std::string(reinterpret_cast<char*>(whole), 16));
    stream.Reset();
    Md5DigestOfStreamHex(stream, out);
    EXPECT_EQ(Str(out), Hex(data));
    GBuffer empty;
    GMemoryInStream none(empty);
    Md5DigestOfStreamHex(none, out);
    EXPECT_EQ(Str(out), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(GMd5, MatchesMd5sum) {
    if (!tooltest::RequireTool("md5sum")) GTEST_SKIP() << "md5sum missing";
    for (size_t n : {55u, 56u, 63u, 64u, 65u, 1000u, 70000u}) {
        const std::string data = Pattern(n, 11);
        char name[] = "/tmp/vandrel-md5-XXXXXX";
        int fd = ::mkstemp(name);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
        ::close(fd);
        const std::string sum = tooltest::RunCommand(std::string("md5sum ") + name).substr(0, 32);
        ::unlink(name);
        EXPECT_EQ(Hex(data), sum) << n;
    }
}
