#include <gtest/gtest.h>

#include <memory>

#include "StreamTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GMemoryOutStream.h"

using namespace streamtest;

TEST(GMemoryInStream, PutBackIsLimitedByThePositionOnly) {
    GBuffer data = Bytes("0123456789");
    GMemoryInStream stream(data);
    GBuffer out;
    EXPECT_EQ(stream.Read(out, 4), 4);
    EXPECT_EQ(stream.PutBack(6), 4);
    EXPECT_EQ(stream.Read(out, 10), 10);
    EXPECT_EQ(Str(out), "0123456789");
    EXPECT_EQ(stream.Read(out, 1), -1);
    EXPECT_EQ(stream.GetLength(), 10);
}

TEST(GMemoryInStream, MarkIsOneShotAndResetClearsIt) {
    GBuffer data = Bytes("0123456789");
    GMemoryInStream stream(data);
    GBuffer out;
    stream.Read(out, 3);
    stream.SetMark();
    stream.Read(out, 5);
    EXPECT_EQ(stream.GotoMark(), 5);
    EXPECT_EQ(stream.Read(out, 1), 1);
    EXPECT_EQ(Str(out), "3");
    EXPECT_EQ(stream.GotoMark(), -1);
    stream.SetMark();
    stream.Reset();
    EXPECT_EQ(stream.GotoMark(), -1);
}

TEST(GMemoryInStream, CloneOfABorrowingStreamOwnsItsBytes) {
    auto data = std::make_unique<GBuffer>(Bytes("abcdef"));
    GMemoryInStream stream(*data);
    GBuffer out;
    stream.Read(out, 2);
    std::unique_ptr<GInStream> clone(stream.Clone());
    // Overwrite and free the caller's buffer: the clone must not notice.
    *data = Bytes("XXXXXX");
    data.reset();
    std::unique_ptr<GInStream> second(clone->Clone());
    EXPECT_EQ(Drain(*clone), "cdef");
    EXPECT_EQ(Drain(*second), "cdef");
}

TEST(GMemoryInStream, NullBufferToTakeOverReadsAsEmpty) {
    GMemoryInStream stream(static_cast<GBuffer*>(nullptr));
    GBuffer out;
    EXPECT_EQ(stream.Read(out, 5), -1);
    EXPECT_EQ(stream.GetLength(), 0);
}

TEST(GMemoryInStream, SkipNeverMovesBackwards) {
    GBuffer data = Bytes("abcdef");
    GMemoryInStream stream(data);
    stream.Skip(3);
    EXPECT_EQ(stream.Skip(-2), 0);
    EXPECT_EQ(Drain(stream), "def");
}

TEST(GMemoryOutStream, AppendsAndResetKeepsTheTarget) {
    GBuffer target;
    GMemoryOutStream stream(target);
    EXPECT_EQ(stream.Write(Bytes("ab")), 2);
    EXPECT_EQ(stream.Write(Bytes("cd")), 2);
    EXPECT_EQ(stream.Write(GBuffer()), 0);
    stream.Reset();
    stream.Flush();
    EXPECT_EQ(stream.Skip(10), 0);
    EXPECT_EQ(Str(target), "abcd");
}

TEST(GMemoryOutStream, AdoptedTargetGoesWithTheStream) {
    // Under the leak checker: the adopted buffer is freed with the stream.
    auto* stream = new GMemoryOutStream(new GBuffer());
    stream->Write(Bytes(std::string(5000, 'x')));
    delete stream;
}
