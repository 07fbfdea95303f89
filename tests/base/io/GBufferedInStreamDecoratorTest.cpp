/*
 * Checks how a buffered stream reads its source in chunks and lets callers step back, by PutBack
 * or to a mark, within the current and the previous chunk. Most tests use ten letters and chunks
 * of four, so the source is delivered as "abcd", "efgh" and "ij" and short reads soon cross a
 * border. A counting source shows what the buffering asks for, and draining the stream afterwards
 * shows where a step left the position.
 */
#include <gtest/gtest.h>

#include <memory>

#include "StreamTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/io/GBufferedInStreamDecorator.h"
#include "base/io/GMemoryInStream.h"

using namespace streamtest;

namespace {

// Counts what the decorator asks of its source.
class CountingStream : public GMemoryInStream {
public:
    using GMemoryInStream::GMemoryInStream;
    // Records the request, then lets the memory stream answer it, so the data is the same as
    // without counting.
    int32_t Read(GBuffer& out, int32_t max) override {
        ++reads;
        lastMax = max;
        return GMemoryInStream::Read(out, max);
    }
    int reads = 0;
    int32_t lastMax = 0;
};

// Members are built in the order they are declared, and source and stream each refer to the one
// before, so this order must stay.
struct Decorated {
    GBuffer data = Bytes("abcdefghij");
    CountingStream source{data};
    GBufferedInStreamDecorator stream{source, 4};
};

}  // namespace

TEST(GBufferedInStreamDecorator, PutBackReachesIntoThePreviousChunkOnly) {
    Decorated d;
    GBuffer out;
    EXPECT_EQ(d.stream.Read(out, 3), 3);
    EXPECT_EQ(Str(out), "abc");
    EXPECT_EQ(d.stream.Read(out, 3), 3);
    EXPECT_EQ(Str(out), "def");
    // Position 6 minus 5 is 1, inside the first chunk, so the next read starts at "b" and crosses
    // the border again.
    EXPECT_EQ(d.stream.PutBack(5), 5);
    EXPECT_EQ(d.stream.Read(out, 5), 5);
    EXPECT_EQ(Str(out), "bcdef");
    // Two bytes of the current chunk and the four of the previous one.
    EXPECT_EQ(d.stream.PutBack(10), 6);
    EXPECT_EQ(Drain(d.stream), "abcdefghij");
    // The source was asked for a whole chunk of 4, not for the sizes the callers passed.
    EXPECT_EQ(d.source.lastMax, 4);
}

TEST(GBufferedInStreamDecorator, MarksAcrossChunks) {
    {
        Decorated d;
        GBuffer out;
        d.stream.SetMark();
        EXPECT_EQ(d.stream.Read(out, 6), 6);
        // GotoMark returns how many bytes it went back.
        EXPECT_EQ(d.stream.GotoMark(), 6);
        EXPECT_EQ(d.stream.Read(out, 6), 6);
        EXPECT_EQ(Str(out), "abcdef");
    }
    {
        Decorated d;
        GBuffer out;
        d.stream.SetMark();
        EXPECT_EQ(d.stream.Read(out, 10), 10);
        // Three chunks read; only the last two are kept.
        EXPECT_EQ(d.stream.GotoMark(), 6);
        EXPECT_EQ(Drain(d.stream), "efghij");
    }
    {
        Decorated d;
        GBuffer out;
        d.stream.Read(out, 2);
        d.stream.SetMark();
        EXPECT_EQ(d.stream.GotoMark(), 0);
        d.stream.SetMark();
        // The mark is at 2 and the position now at 3; putting back two bytes leads to 1, before
        // the mark.
        d.stream.Read(out, 1);
        // Putting back past the mark clears it.
        EXPECT_EQ(d.stream.PutBack(2), 2);
        EXPECT_EQ(d.stream.GotoMark(), -1);
    }
}

TEST(GBufferedInStreamDecorator, SkipCountsTowardTheMark) {
    Decorated d;
    d.stream.SetMark();
    EXPECT_EQ(d.stream.Skip(5), 5);
    EXPECT_EQ(d.stream.GotoMark(), 5);
    EXPECT_EQ(Drain(d.stream), "abcdefghij");
}

TEST(GBufferedInStreamDecorator, ResetForgetsHistoryAndMark) {
    Decorated d;
    GBuffer out;
    d.stream.Read(out, 7);
    d.stream.SetMark();
    d.stream.Reset();
    EXPECT_EQ(d.stream.GotoMark(), -1);
    EXPECT_EQ(d.stream.PutBack(3), 0);
    // The full text comes again from its first letter, so Reset also takes the source back to its
    // start.
    EXPECT_EQ(Drain(d.stream, 3), "abcdefghij");
}

TEST(GBufferedInStreamDecorator, PutBackBeforeAnyReadGivesNothingBack) {
    Decorated d;
    EXPECT_EQ(d.stream.PutBack(3), 0);
    EXPECT_EQ(d.stream.PutBack(3), 0);
    EXPECT_EQ(Drain(d.stream), "abcdefghij");
}

TEST(GBufferedInStreamDecorator, CloneInTheMiddleOfAChunk) {
    Decorated d;
    GBuffer out;
    d.stream.Read(out, 5);
    std::unique_ptr<GInStream> clone(d.stream.Clone());
    EXPECT_EQ(Drain(*clone, 2), "fghij");
    // Draining the clone first must not move the original, which still continues at "f".
    EXPECT_EQ(Drain(d.stream, 2), "fghij");
    // The clone kept the history it was given.
    auto& buffered = static_cast<GBufferedInStream&>(*clone);
    // PutBack belongs to the buffered type, while Clone hands out the general stream type, hence
    // the cast.
    EXPECT_EQ(buffered.PutBack(3), 3);
    EXPECT_EQ(Drain(buffered), "hij");
}

TEST(GBufferedInStreamDecorator, SmallReadsCostNoSourceReadsInsideAChunk) {
    GBuffer data = Bytes(Pattern(10000));
    CountingStream source(data);
    GBufferedInStreamDecorator stream(source, GBufferedInStreamDecorator::kTextChunk);
    GBuffer out;
    // 1,024 reads of one byte must fit in one chunk, so this count holds as long as kTextChunk is
    // at least 1,024.
    for (int i = 0; i < 1024; ++i) {
        stream.Read(out, 1);
    }
    EXPECT_EQ(source.reads, 1);
}
