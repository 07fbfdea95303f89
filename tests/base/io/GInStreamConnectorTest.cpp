/*
 * Checks that several input streams joined end to end read as one. The tests follow the bytes
 * across the joins and then the ownership: a vector of unique pointers hands its streams over,
 * while an array of raw pointers only lends them. Cloning works for the whole chain or not at all.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "StreamTestSupport.h"
#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/io/GDecryptInStream.h"
#include "base/io/GInStreamConnector.h"
#include "base/io/GMemoryInStream.h"

using namespace streamtest;

namespace {

std::vector<std::unique_ptr<GInStream>> Pieces(std::initializer_list<const char*> texts) {
    std::vector<std::unique_ptr<GInStream>> list;
    for (const char* t : texts) {
        list.emplace_back(std::make_unique<GMemoryInStream>(new GBuffer(t)));
    }
    return list;
}

}  // namespace

TEST(GInStreamConnector, OneReadSpansEveryStream) {
    auto list = Pieces({"abc", "", "defg"});
    GInStreamConnector connector(list);
    EXPECT_TRUE(list.empty());
    GBuffer out;
    // The empty stream in the middle must not be taken for the end of the data, or this read would
    // stop at 3.
    EXPECT_EQ(connector.Read(out, 100), 7);
    EXPECT_EQ(Str(out), "abcdefg");
    EXPECT_EQ(connector.Read(out, 100), -1);
}

TEST(GInStreamConnector, SmallReadsCrossTheJoins) {
    auto list = Pieces({"abc", "", "defg"});
    GInStreamConnector connector(list);
    GBuffer out;
    std::vector<int32_t> counts;
    std::string all;
    int32_t got;
    while ((got = connector.Read(out, 2)) > 0) {
        counts.push_back(got);
        all += Str(out);
    }
    // The second read takes "c" and then "d", passing over the empty stream; only the last read,
    // "g", is short.
    EXPECT_EQ(counts, (std::vector<int32_t>{2, 2, 2, 1}));
    EXPECT_EQ(all, "abcdefg");
    EXPECT_EQ(got, -1);
    connector.Reset();
    EXPECT_EQ(Drain(connector), "abcdefg");
}

TEST(GInStreamConnector, NoStreamsIsAnEmptyStream) {
    GArray<GInStream*> none;
    GInStreamConnector connector(none);
    GBuffer out;
    EXPECT_EQ(connector.Read(out, 10), -1);
    std::unique_ptr<GInStream> clone(connector.Clone());
    EXPECT_EQ(clone->Read(out, 10), -1);
}

TEST(GInStreamConnector, BorrowedStreamsStayWithTheCaller) {
    GBuffer a = Bytes("12");
    GBuffer b = Bytes("34");
    GMemoryInStream first(a);
    GMemoryInStream second(b);
    GArray<GInStream*> list;
    list.Append(&first);
    list.Append(&second);
    {
        // The inner scope destroys the connector while both streams are still on the stack;
        // deleting them there would be an error.
        GInStreamConnector connector(list);
        EXPECT_EQ(Drain(connector), "1234");
    }
    // The connector moved this stream to its end, so it needs a reset before it can deliver again.
    first.Reset();
    EXPECT_EQ(Drain(first), "12");
}

TEST(GInStreamConnector, CloneIsNullWhenAPartCannotBeCloned) {
    GBuffer a = Bytes("12");
    GMemoryInStream memory(a);
    std::vector<std::unique_ptr<GInStream>> list;
    list.emplace_back(std::make_unique<GMemoryInStream>(new GBuffer("x")));
    list.emplace_back(new GDecryptInStream(memory));
    GInStreamConnector connector(list);
    // The first part could be cloned, but the decrypting part gives null, and that decides for the
    // whole connector.
    EXPECT_EQ(connector.Clone(), nullptr);
}
