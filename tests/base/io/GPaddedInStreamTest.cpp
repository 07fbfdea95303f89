#include <gtest/gtest.h>

#include "StreamTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GPaddedInStream.h"

using namespace streamtest;

TEST(GPaddedInStream, RoundsUpToTheBlockSize) {
    struct Case {
        std::string source;
        int32_t block;
        std::string expected;
    } const cases[] = {
        {"12345", 4, std::string("12345\0\0\0", 8)},
        {"12345678", 4, "12345678"},
        {"", 4, ""},
        {"1", 1, "1"},
        {"1", 0, "1"},  // no block: nothing to pad
        {"1", -4, "1"},
        {"123", 16, std::string("123") + std::string(13, '\0')},
    };
    for (const auto& c : cases) {
        GBuffer data = Bytes(c.source);
        GMemoryInStream source(data);
        GPaddedInStream padded(source, c.block, 0);
        EXPECT_EQ(Drain(padded, 3), c.expected) << c.source << " block " << c.block;
    }
}

TEST(GPaddedInStream, PaddingArrivesInTheReadThatMeetsTheEnd) {
    GBuffer data = Bytes("12345");
    GMemoryInStream source(data);
    GPaddedInStream padded(source, 4, 'p');
    GBuffer out;
    EXPECT_EQ(padded.Read(out, 5), 5);
    EXPECT_EQ(padded.Read(out, 10), 3);
    EXPECT_EQ(Str(out), "ppp");
    EXPECT_EQ(padded.Read(out, 10), -1);
}

TEST(GPaddedInStream, PaddingLongerThanARead) {
    GBuffer data = Bytes("1");
    GMemoryInStream source(data);
    GPaddedInStream padded(source, 8, 'p');
    GBuffer out;
    EXPECT_EQ(padded.Read(out, 3), 3);
    EXPECT_EQ(Str(out), "1pp");
    std::unique_ptr<GInStream> clone(padded.Clone());
    EXPECT_EQ(padded.Read(out, 3), 3);
    EXPECT_EQ(padded.Read(out, 3), 2);
    EXPECT_EQ(padded.Read(out, 3), -1);
    EXPECT_EQ(Drain(*clone), "ppppp");
}
