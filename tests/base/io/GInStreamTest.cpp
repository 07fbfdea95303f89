/*
 * Checks what the stream base classes do when a derived class overrides only what it must. An
 * input stream that records the size of each read shows how the inherited Skip splits its work,
 * and an output stream with just a Write shows that the other calls do nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "StreamTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/io/GInStream.h"
#include "base/io/GOutStream.h"

namespace {

// A filter-like stream with no Skip of its own: n zero bytes.
class Zeros : public GInStream {
public:
    explicit Zeros(int64_t n) : left(n) {}
    std::unique_ptr<GInStream> Clone() const override { return std::make_unique<Zeros>(*this); }
    void Reset() override {}
    int32_t Read(GBuffer& out, int32_t max) override {
        asked.push_back(max);
        // The minimum is taken in 64 bits because left may exceed an int32_t; a max below 1 ends
        // up in the branch for the end.
        int32_t n = static_cast<int32_t>(std::min<int64_t>(max, left));
        if (n <= 0) {
            EmptyForRead(out);
            return -1;
        }
        out.SetLength(n);
        left -= n;
        return n;
    }
    int64_t left;
    std::vector<int32_t> asked;
};

class Sink : public GOutStream {
public:
    int32_t Write(const GBuffer& data) override { return data.GetLength(); }
};

}  // namespace

TEST(GInStream, DefaultSkipReadsInPiecesOfAtMostOneMiB) {
    Zeros stream(5 << 20);
    EXPECT_EQ(stream.Skip(0), 0);
    // Skipping nothing must not reach Read at all.
    EXPECT_TRUE(stream.asked.empty());
    EXPECT_EQ(stream.Skip(3 << 20), 3 << 20);
    // Three MiB need at least three reads; smaller pieces are allowed too.
    EXPECT_GE(stream.asked.size(), 3u);
    for (int32_t max : stream.asked) {
        EXPECT_LE(max, GInStream::kSkipChunk);
    }
    // Past the end: what was left, then nothing.
    EXPECT_EQ(stream.Skip(int64_t{1} << 40), 2 << 20);
    EXPECT_EQ(stream.Skip(1), 0);
}

TEST(GOutStream, DefaultsMoveNothing) {
    Sink sink;
    EXPECT_EQ(sink.Write(GBuffer()), 0);
    EXPECT_EQ(sink.Skip(100), 0);
    sink.Reset();
    sink.Flush();
}
