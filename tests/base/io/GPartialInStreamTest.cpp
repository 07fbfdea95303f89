#include <gtest/gtest.h>

#include <memory>

#include "StreamTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GDecryptInStream.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GPartialInStream.h"

using namespace streamtest;

namespace {

const std::string kHundred = Pattern(100, 3);

struct WindowCase {
    int64_t start;
    int64_t length;
    std::string expected;
};

}  // namespace

TEST(GPartialInStream, WindowsOverAHundredBytes) {
    const WindowCase cases[] = {
        {5, 10, kHundred.substr(5, 10)},
        {5, -1, kHundred.substr(5)},
        {200, 10, ""},
        {200, -1, ""},
        {0, 0, ""},
        {95, 10, kHundred.substr(95)},
        {0, INT64_MAX, kHundred},
        {INT64_MAX, INT64_MAX, ""},
    };
    GBuffer data = Bytes(kHundred);
    for (const auto& c : cases) {
        GMemoryInStream source(data);
        GPartialInStream window(source, c.start, c.length);
        EXPECT_EQ(Drain(window, 3), c.expected) << c.start << "+" << c.length;
        GBuffer out;
        EXPECT_EQ(window.Read(out, 1), -1);
    }
}

TEST(GPartialInStream, ShortensTheLastReadToTheWindow) {
    GBuffer data = Bytes(kHundred);
    GMemoryInStream source(data);
    GPartialInStream window(source, 0, 10);
    GBuffer out;
    EXPECT_EQ(window.Read(out, 4), 4);
    EXPECT_EQ(window.Read(out, 4), 4);
    EXPECT_EQ(window.Read(out, 4), 2);
    EXPECT_EQ(window.Read(out, 4), -1);
}

TEST(GPartialInStream, SetLengthAndSkipStayInsideTheWindow) {
    GBuffer data = Bytes(kHundred);
    GMemoryInStream source(data);
    GPartialInStream window(source, 10, -1);
    window.SetLength(20);
    EXPECT_EQ(window.Skip(15), 15);
    EXPECT_EQ(window.Skip(15), 5);
    EXPECT_EQ(window.Skip(15), 0);
    window.Reset();
    EXPECT_EQ(Drain(window), kHundred.substr(10, 20));
}

TEST(GPartialInStream, TheBorrowedSourceIsNotMoved) {
    GBuffer data = Bytes(kHundred);
    GMemoryInStream source(data);
    GPartialInStream window(source, 50, 5);
    EXPECT_EQ(Drain(window), kHundred.substr(50, 5));
    EXPECT_EQ(ReadN(source, 3), kHundred.substr(0, 3));
}

TEST(GPartialInStream, AnUncloneableSourceIsAnErrorOrANullClone) {
    GBuffer data = Bytes(kHundred);
    GMemoryInStream memory(data);
    GDecryptInStream scrambled(memory);
    EXPECT_THROW(GPartialInStream(scrambled, 0, 5), GException);
    GPartialInStream adopted(std::make_unique<GDecryptInStream>(memory), 0, 5);
    EXPECT_EQ(adopted.Clone(), nullptr);
}
