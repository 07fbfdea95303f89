#include <gtest/gtest.h>

#include "StreamTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/io/GHexDecode.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GMemoryOutStream.h"
#include "base/io/GStreamUtils.h"

using namespace streamtest;

namespace {

// A filter that, like a decompressor, hands out short pieces long before its
// end: never more than a few bytes per read.
class TricklingStream : public GMemoryInStream {
public:
    using GMemoryInStream::GMemoryInStream;
    std::unique_ptr<GInStream> Clone() const override { return std::make_unique<TricklingStream>(*this); }
    int32_t Read(GBuffer& out, int32_t max) override {
        ++calls;
        return GMemoryInStream::Read(out, std::min(max, 1 + calls % 5000));
    }
    int calls = 0;
};

}  // namespace

TEST(GStreamUtils, ReadAllAppendsExactChunksAndMore) {
    for (size_t size : {size_t{0}, size_t{1}, size_t{102400}, size_t{204800}, size_t{204801}}) {
        std::string bytes = Pattern(size, 23);
        GBuffer data = Bytes(bytes);
        GMemoryInStream stream(data);
        stream.Skip(7);
        GBuffer out = Bytes("<");
        EXPECT_EQ(GStreamUtils::ReadAll(stream, out), static_cast<int64_t>(size));
        EXPECT_EQ(Str(out), "<" + bytes);
        // Reset again afterwards.
        EXPECT_EQ(ReadN(stream, 3), bytes.substr(0, 3));
    }
}

TEST(GStreamUtils, ReadAllReadsPastShortReadsToTheEnd) {
    std::string bytes = Pattern(300000, 29);
    GBuffer data = Bytes(bytes);
    TricklingStream stream(data);
    GBuffer out;
    EXPECT_EQ(GStreamUtils::ReadAll(stream, out), 300000);
    EXPECT_EQ(Str(out), bytes);
}

TEST(GStreamUtils, GetLengthCopyAndEqual) {
    std::string bytes = Pattern(250000, 31);
    GBuffer data = Bytes(bytes);
    GMemoryInStream stream(data);
    EXPECT_EQ(GStreamUtils::GetLength(stream), 250000);

    GBuffer copied;
    GMemoryOutStream sink(copied);
    stream.Skip(10);
    EXPECT_EQ(GStreamUtils::Copy(stream, sink), 249990);
    EXPECT_EQ(Str(copied), bytes.substr(10));

    GMemoryInStream a(data);
    TricklingStream b(data);
    EXPECT_TRUE(GStreamUtils::Equal(a, b)) << "short reads are no difference";
    GBuffer prefix = Bytes(bytes.substr(0, 249999));
    GMemoryInStream c(data);
    GMemoryInStream d(prefix);
    EXPECT_FALSE(GStreamUtils::Equal(c, d));
    GBuffer changed = Bytes(bytes.substr(0, 200000) + "!" + bytes.substr(200001));
    GMemoryInStream e(data);
    GMemoryInStream f(changed);
    EXPECT_FALSE(GStreamUtils::Equal(e, f));
    GBuffer none;
    GMemoryInStream g(none);
    GMemoryInStream h(none);
    EXPECT_TRUE(GStreamUtils::Equal(g, h));
}
