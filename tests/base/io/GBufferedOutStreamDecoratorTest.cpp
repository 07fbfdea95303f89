/*
 * Checks when a buffering output stream passes its bytes on: when the buffer is full, or when the
 * stream is destroyed. The sink keeps each write apart, so the tests see how bytes were grouped,
 * not just their sum.
 */
#include <gtest/gtest.h>

#include <vector>

#include "StreamTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GBufferedOutStreamDecorator.h"
#include "base/io/GOutStream.h"

using namespace streamtest;

namespace {

class RecordingSink : public GOutStream {
public:
    int32_t Write(const GBuffer& data) override {
        // Throws before recording, so a failed write leaves no trace in writes.
        if (failWrites) {
            throw GSimpleException(2464);
        }
        writes.push_back(Str(data));
        return data.GetLength();
    }
    void Flush() override { ++flushes; }
    std::vector<std::string> writes;
    int flushes = 0;
    bool failWrites = false;
};

}  // namespace

TEST(GBufferedOutStreamDecorator, CollectsUntilTheBufferIsFull) {
    RecordingSink sink;
    {
        GBufferedOutStreamDecorator stream(sink, 10);
        EXPECT_EQ(stream.Write(Bytes("1234")), 4);
        EXPECT_EQ(stream.Write(Bytes("56789")), 5);
        EXPECT_TRUE(sink.writes.empty());
        // 4 + 5 bytes stay below 10; this tenth byte fills the buffer and sends it as one write.
        EXPECT_EQ(stream.Write(Bytes("0")), 1);
        ASSERT_EQ(sink.writes.size(), 1u);
        EXPECT_EQ(sink.writes[0], "1234567890");
        std::string big(20, 'b');
        // Larger than the buffer, which is empty here, and passed on in one piece.
        EXPECT_EQ(stream.Write(Bytes(big)), 20);
        ASSERT_EQ(sink.writes.size(), 2u);
        EXPECT_EQ(sink.writes[1], big);
        stream.Write(Bytes("tail"));
        EXPECT_EQ(sink.flushes, 0);
    }
    ASSERT_EQ(sink.writes.size(), 3u);
    EXPECT_EQ(sink.writes[2], "tail");
    // Destruction sends the rest and then accounts for the single flush.
    EXPECT_EQ(sink.flushes, 1);
}

TEST(GBufferedOutStreamDecorator, FailureWhileDestroyingStaysInside) {
    RecordingSink sink;
    {
        GBufferedOutStreamDecorator stream(sink, 10);
        stream.Write(Bytes("abc"));
        // The write made by the destructor now throws; if the exception got out of it, the program
        // would terminate.
        sink.failWrites = true;
    }
    EXPECT_TRUE(sink.writes.empty());
}
