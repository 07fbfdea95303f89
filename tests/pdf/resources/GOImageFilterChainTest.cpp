/*
 * Checks how image samples travel through a chain of filters and back. A source unpacks samples
 * into doubles under the Decode ranges, chaining filters such as ToGray change those values pixel
 * by pixel, and a sink encodes them into packed rows again. With a default Decode and no filter
 * between, the bytes must come back as they went in, which most round trips here rely on. The
 * readers share a forward position that Reset rewinds and a clone inherits, so tests that reuse
 * one depend on the order of their calls. Indexed images take a shorter way, where the palette is
 * filtered and the samples stay.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ImageTestSupport.h"
#include "pdf/color/ColorSpaceTestSupport.h"
#include "pdf/color/GOIndexedSpace.h"
#include "pdf/resources/GOImageFilter.h"
#include "pdf/resources/GOImageFilterSink.h"
#include "pdf/resources/GOImageFilterSource.h"
#include "pdf/resources/GOImageResource.h"
#include "pdf/resources/GOImageSampleCoder.h"

namespace {

using imageresourcetest::Bytes;
using imageresourcetest::Ints;
using imageresourcetest::ReadAll;
using imageresourcetest::TestImage;
using resourcetest::CodeOf;

// Hands the pixels on unchanged.
class PassThrough : public GOImageChainingFilter {
public:
    using GOImageChainingFilter::GOImageChainingFilter;
    std::unique_ptr<GOImageFilter> Clone() const override { return std::make_unique<PassThrough>(*this); }
};

// RGB or CMYK values to one grey value (the mean; 1 - mean for CMYK), in
// a grey space given.
class ToGray : public GOImageChainingFilter {
public:
    // The base is built without an input here; whoever takes the filter, ApplyFilter or
    // CreateRemappedIndexedSpace, supplies the pixels that Read pulls.
    explicit ToGray(GOColorSpaceResource* gray) : gray(gray) {}
    std::unique_ptr<GOImageFilter> Clone() const override { return std::make_unique<ToGray>(*this); }
    int32_t GetComponentCount() const override { return 1; }
    GOColorSpaceResource* GetColorSpace() const override { return gray; }
    // Tells the caller that the values differ from the input, so the result can't be skipped as it
    // is for PassThrough.
    bool KeepsSamples() const override { return false; }
    // Pulls up to the asked number of pixels from the input and appends one mean for each. When
    // the input has ended it returns false and leaves the caller's array as it was. RGB 30, 60, 90
    // gives 60 in byte terms; CMYK 1, 0, 0, 0 gives 1 - 1/4 = 0.75.
    bool Read(GArray<double>& values, int32_t pixels) override {
        // The qualified call asks for the input's component count. The override in this class
        // answers 1, which would turn each component into a pixel of its own.
        const int32_t n = GOImageChainingFilter::GetComponentCount();
        GArray<double> in;
        if (!GOImageChainingFilter::Read(in, pixels)) return false;
        values.SetSize(0);
        const bool subtractive = n == 4;
        // The bound i + n admits whole pixels only, so in[i + k] stays inside the array even if
        // the input gave a partial one.
        for (int32_t i = 0; i + n <= in.GetCount(); i += n) {
            double sum = 0;
            for (int32_t k = 0; k < n; ++k) sum += in[i + k];
            values.Append(subtractive ? 1 - sum / n : sum / n);
        }
        return true;
    }

private:
    // Borrowed, with no reference taken: the space must outlive this filter and its clones, which
    // copy the same pointer.
    GOColorSpaceResource* gray;
};

class GOImageFilterChainTest : public colortest::ColorSpaceTest {
protected:
    GOColorSpaceResource* Gray() { return Device(GOColorSpaceResource::kDeviceGray); }
    GOColorSpaceResource* RGB() { return Device(GOColorSpaceResource::kDeviceRGB); }
    GOColorSpaceResource* CMYK() { return Device(GOColorSpaceResource::kDeviceCMYK); }
    GOColorSpaceResource* Device(int32_t family) {
        GRef<GODeviceColorSpace> space = Factory().GetDeviceSpace(Doc(), family);
        return space.Get();
    }
    // The sink's bytes over a source alone.
    static GBuffer Through(TestImage& image, int32_t max = 4096) {
        GOImageFilterSink sink(std::make_unique<GOImageFilterSource>(image, true));
        return ReadAll(sink, max);
    }
};

// Builds rows whose bits are all ones up to the last sample and zero after it, then expects the
// sink to return the same bytes. For 9 pixels of 1 bit, (9 - 1) mod 8 is 0, so 7 bits are padding.
TEST_F(GOImageFilterChainTest, SinkPadsEveryRowToWholeBytes) {
    struct Row {
        int32_t width;
        int32_t bits;
        int32_t components;
        int32_t padBits;
    };
    // 7 - ((w c b - 1) mod 8).
    const Row rows[] = {{9, 1, 1, 7}, {8, 1, 1, 0}, {3, 4, 1, 4}, {5, 2, 1, 6},
                        {3, 2, 3, 6}, {1, 4, 3, 4}, {7, 8, 3, 0}};
    for (const Row& row : rows) {
        GOColorSpaceResource* space = row.components == 3 ? RGB() : Gray();
        const int32_t height = 2;
        // Every sample at the maximum.
        const int32_t count = row.width * row.components * height;
        // Rounds the row up to whole bytes, since the next row starts on a byte boundary: 9 bits
        // take 2 bytes.
        const int32_t packedRow = (row.width * row.components * row.bits + 7) / 8;
        GBuffer packed;
        for (int32_t y = 0; y < height; ++y) {
            GBuffer line;
            int64_t bitsUsed = int64_t(row.width) * row.components * row.bits;
            for (int32_t i = 0; i < packedRow; ++i) {
                const int64_t left = bitsUsed - int64_t(i) * 8;
                // Full bytes are 0xFF and the last one keeps just its used high bits. With 9 bits,
                // the second byte has left = 1, and 0xFF << 7 masked to a byte is 0x80. Rounding
                // up keeps left at 1 or more, so the shift is never above 7.
                line += static_cast<char>(left >= 8 ? 0xFF : (0xFF << (8 - left)) & 0xFF);
            }
            packed += line;
        }
        ASSERT_GT(count, 0);
        TestImage image(row.width, height, row.bits, space, packed);
        GOImageFilterSink sink(std::make_unique<GOImageFilterSource>(image, true));
        EXPECT_EQ(sink.GetPadBits(), row.padBits) << row.width << " " << row.bits;
        // Three bytes at a time makes reads end at places unrelated to the rows, so padding has to
        // be right across read boundaries too.
        const GBuffer out = ReadAll(sink, 3);
        EXPECT_EQ(Ints(out), Ints(packed)) << row.width << " " << row.bits << " " << row.components;
    }
}

TEST_F(GOImageFilterChainTest, SinkCarriesAPartByteToTheNextRead) {
    // 4 bits, 3 pixels wide, one high, each sample the maximum minus one.
    TestImage image(3, 1, 4, Gray(), Bytes({0xEE, 0xE0}));
    // Three samples of 0xE fill one byte and half of the next; the low half of the second byte is
    // padding.
    GOImageFilterSink sink(std::make_unique<GOImageFilterSource>(image, true));
    EXPECT_EQ(sink.GetPadBits(), 4);
    GBuffer out;
    ASSERT_EQ(sink.Read(out, 1), 1);
    EXPECT_EQ(Ints(out), std::vector<int>({0xEE}));
    // Read replaces the buffer's content: the comparison below expects 0xE0 alone, not both bytes.
    ASSERT_EQ(sink.Read(out, 1), 1);
    EXPECT_EQ(Ints(out), std::vector<int>({0xE0}));
    // The end of the data is reported as -1, not as a read of 0 bytes.
    EXPECT_EQ(sink.Read(out, 1), -1);
    // Reset drops what was carried and starts again.
    GOImageFilterSink again(std::make_unique<GOImageFilterSource>(image, true));
    GBuffer first;
    ASSERT_EQ(again.Read(first, 1), 1);
    again.Reset();
    EXPECT_EQ(Ints(ReadAll(again, 5)), std::vector<int>({0xEE, 0xE0}));
    // A clone stands where its original stands.
    GOImageFilterSink third(std::make_unique<GOImageFilterSource>(image, true));
    ASSERT_EQ(third.Read(first, 1), 1);
    // Cloned after one byte, so both streams still have 0xE0 to give. Reading the copy first shows
    // that it doesn't move the original.
    std::unique_ptr<GInStream> copy = third.Clone();
    EXPECT_EQ(Ints(ReadAll(*copy, 1)), std::vector<int>({0xE0}));
    EXPECT_EQ(Ints(ReadAll(third, 1)), std::vector<int>({0xE0}));
}

TEST_F(GOImageFilterChainTest, SixteenBitSamplesComeBackExactly) {
    TestImage image(4, 1, 16, Gray(), Bytes({0x80, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x12, 0x34}));
    GOImageFilterSource source(image, true);
    GArray<double> values;
    // Asks for more pixels than there are: the read succeeds with the 4 that exist. The first,
    // 0x8001, is 32769 of 65535.
    ASSERT_TRUE(source.Read(values, 10));
    ASSERT_EQ(values.GetCount(), 4);
    EXPECT_DOUBLE_EQ(values[0], 32769.0 / 65535.0);
    EXPECT_EQ(Ints(Through(image)), Ints(image.samples));
    // Every code at 8 and 16 bits.
    GBuffer all8;
    for (int v = 0; v < 256; ++v) all8 += static_cast<char>(v);
    TestImage eight(256, 1, 8, Gray(), all8);
    EXPECT_EQ(Ints(Through(eight)), Ints(all8));
    GBuffer all16;
    // Each of the 65536 codes once, high byte first, so that a rounding slip in decoding or
    // encoding shows up at whichever value it hits.
    for (int v = 0; v < 65536; ++v) {
        all16 += static_cast<char>(v >> 8);
        all16 += static_cast<char>(v & 0xFF);
    }
    TestImage sixteen(256, 256, 16, Gray(), all16);
    EXPECT_EQ(Through(sixteen, 1000), all16);
}

TEST_F(GOImageFilterChainTest, EncoderRoundsHalfUpAndClamps) {
    using Range = GOImageSampleEncoder::Range;
    struct Row {
        double low;
        double high;
        int32_t bits;
        double value;
        std::vector<int> bytes;
    };
    // Each value is scaled to (value - low) / (high - low) times the largest code, then rounded.
    // 0.5 at 8 bits is 127.5 and becomes 128; 0.2 in -50..50 is 0.502 * 255 = 128.01, also 128.
    // Below 8 bits a value above the range yields 255 rather than the largest code, as in the row
    // with 1.5. A width of 12 bits yields two zero bytes whatever the 0.5 would scale to.
    const Row rows[] = {
        {0, 1, 8, 1.2, {255}},
        {0, 1, 8, -0.1, {0}},
        {0, 1, 8, 0.5, {128}},
        {0, 1, 8, 100.5 / 255, {101}},
        {0, 1, 8, 100.49 / 255, {100}},
        {-50, 50, 8, 0.2, {128}},
        {-50, 50, 8, 50, {255}},
        {-50, 50, 8, -50, {0}},
        {0, 1, 2, 1.0, {3}},
        {0, 1, 2, 1.5, {255}},
        {0, 1, 4, 0.5, {8}},
        {0, 1, 16, 32769.0 / 65535, {0x80, 0x01}},
        {0, 1, 16, 2.0, {0xFF, 0xFF}},
        {0, 1, 16, -1.0, {0, 0}},
        {0, 1, 32, 0.5, {0x80, 0, 0, 0}},
        {0, 1, 12, 0.5, {0, 0}},
        // No number, and beyond every integer.
        {0, 1, 8, NAN, {0}},
        {0, 1, 16, 1e300, {0xFF, 0xFF}},
        {0, 1, 32, 1e300, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Row& row : rows) {
        GArray<Range> ranges;
        ranges.Append(Range{row.low, row.high});
        GOImageSampleEncoder encoder(ranges, row.bits);
        EXPECT_EQ(Ints(encoder.Encode(&row.value, 1)), row.bytes) << row.value << " at " << row.bits;
    }
    // A value above the range at 2 bits: the sink packs the bits 11.
    TestImage image(1, 1, 2, Gray(), Bytes({0x80}));
    // The sample is binary 10, or 2 of 3. Decode 0..2 maps it to 2/3 * 2 = 1.33, above the grey
    // range of 0..1, so the encoder overshoots and the sink must keep only the two low bits.
    image.decode.Append(0);
    image.decode.Append(2);
    EXPECT_EQ(Ints(Through(image)), std::vector<int>({0xC0}));
}

TEST_F(GOImageFilterChainTest, InvertedDecodeGivesTheComplements) {
    TestImage image(3, 2, 8, RGB(),
                    Bytes({0, 1, 2, 50, 100, 150, 200, 250, 255, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    // One pair for each of the three components, each running from 1 down to 0.
    for (int i = 0; i < 3; ++i) {
        image.decode.Append(1);
        image.decode.Append(0);
    }
    GOImageFilterSource source(image, true);
    GArray<double> values;
    ASSERT_TRUE(source.Read(values, 6));
    ASSERT_EQ(values.GetCount(), 18);
    EXPECT_DOUBLE_EQ(values[3], 1 - 50.0 / 255);
    std::vector<int> expected;
    for (int s : Ints(image.samples)) expected.push_back(255 - s);
    // The sink encodes against the colour space's own range, not the image's Decode, so the
    // inversion stays in the bytes: 50 becomes 205.
    EXPECT_EQ(Ints(Through(image)), expected);
}

TEST_F(GOImageFilterChainTest, ShortDataEndsTheImageEarly) {
    // The size promises two rows of 4, but the data holds just the first.
    TestImage image(4, 2, 8, Gray(), Bytes({1, 2, 3, 4}));
    GOImageFilterSource source(image, true);
    GArray<double> values;
    ASSERT_TRUE(source.Read(values, 4));
    EXPECT_EQ(values.GetCount(), 4);
    EXPECT_FALSE(source.Read(values, 4));
    // Asked again, an ended source still says false; only Reset makes it readable.
    EXPECT_FALSE(source.Read(values, 4));
    source.Reset();
    // A read that gets fewer pixels than asked still counts as a success, so callers must go by
    // the array's size.
    EXPECT_TRUE(source.Read(values, 100));
    EXPECT_EQ(values.GetCount(), 4);
    // A partial pixel is dropped.
    TestImage rgb(2, 1, 8, RGB(), Bytes({1, 2, 3, 4, 5}));
    EXPECT_EQ(Ints(Through(rgb)), std::vector<int>({1, 2, 3}));
    // Skipping counts whole pixels.
    GOImageFilterSource skipper(rgb, true);
    // Five bytes hold one whole RGB pixel and two left-over bytes, so a skip of 2 reports 1.
    EXPECT_EQ(skipper.SkipPixels(2), 1);
}

TEST_F(GOImageFilterChainTest, ColorKeyRangesAddAMaskValue) {
    GBuffer samples;
    for (int v = 0; v <= 11; ++v) samples += static_cast<char>(v);
    TestImage gray(12, 1, 8, Gray(), samples);
    GOImageFilterSource source(gray, true);
    GArray<int32_t> ranges;
    ranges.Append(0);
    ranges.Append(10);
    // The ranges are pairs of raw sample codes with both ends included. From here on every pixel
    // carries one value more, the mask: 0 inside the range, 1 outside.
    source.SetColorKeyRanges(ranges);
    EXPECT_EQ(source.GetComponentCount(), 2);
    GArray<double> values;
    ASSERT_TRUE(source.Read(values, 12));
    ASSERT_EQ(values.GetCount(), 24);
    // Grey and mask alternate, so pixel v has its mask at 2 * v + 1. Code 10 is still masked and
    // 11 is the first that isn't.
    for (int v = 0; v <= 11; ++v) EXPECT_EQ(values[2 * v + 1], v <= 10 ? 0.0 : 1.0) << v;
    // 16 bits compare the whole sample.
    TestImage deep(2, 1, 16, Gray(), Bytes({0xAF, 0xC8, 0xC3, 0x51}));
    GOImageFilterSource wide(deep, true);
    GArray<int32_t> pair;
    pair.Append(40000);
    pair.Append(50000);
    wide.SetColorKeyRanges(pair);
    ASSERT_TRUE(wide.Read(values, 2));
    ASSERT_EQ(values.GetCount(), 4);
    EXPECT_EQ(values[1], 0.0);  // 45000
    EXPECT_EQ(values[3], 1.0);  // 50001
    // The sink writes the mask value as one more sample.
    GOImageFilterSink sink(wide.Clone());
    // The cloned source was already read to its end, so the chain has to be rewound before it
    // gives anything. The ranges survive both the clone and the Reset.
    sink.Reset();
    EXPECT_EQ(Ints(ReadAll(sink)), std::vector<int>({0xAF, 0xC8, 0, 0, 0xC3, 0x51, 0xFF, 0xFF}));
}

TEST_F(GOImageFilterChainTest, PaletteSourceReadsTheTableAsOneRow) {
    // A highest index of 2 means three entries of four CMYK bytes, which the source presents as an
    // image 3 wide and 1 high.
    GRef<GOIndexedSpace> space = Make<GOIndexedSpace>("[/Indexed /DeviceCMYK 2 <00000000FF000000 00FF0080>]");
    GOIndexedSpcFilterSource palette(*space);
    int32_t width = 0;
    int32_t height = 0;
    palette.GetSize(width, height);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(palette.GetComponentCount(), 4);
    EXPECT_EQ(palette.GetBitsPerComponent(), 8);
    EXPECT_TRUE(palette.KeepsSamples());
    GArray<double> values;
    ASSERT_TRUE(palette.Read(values, 2));
    EXPECT_EQ(values.GetCount(), 8);
    EXPECT_DOUBLE_EQ(values[4], 1.0);
    // Only the third entry is left, so a read of 2 gives 4 values; its last byte, 0x80, is 128 of
    // 255.
    ASSERT_TRUE(palette.Read(values, 2));
    EXPECT_EQ(values.GetCount(), 4);
    EXPECT_DOUBLE_EQ(values[3], 128.0 / 255);
    EXPECT_FALSE(palette.Read(values, 2));
    // Unlike the filter above, a palette read at the end also empties the array.
    EXPECT_EQ(values.GetCount(), 0);
    palette.Reset();
    ASSERT_TRUE(palette.Read(values, 1));
    EXPECT_EQ(values.GetCount(), 4);
    EXPECT_DOUBLE_EQ(values[0], 0.0);
}

TEST_F(GOImageFilterChainTest, RemappedIndexedPaletteThroughAChain) {
    GRef<GOIndexedSpace> space = Make<GOIndexedSpace>("[/Indexed /DeviceRGB 2 <000000 FFFFFF 3C5A78>]");
    // Kept samples in the palette's own base: nothing to make.
    PassThrough same;
    // An empty reference means that no new space is needed; it isn't an error.
    EXPECT_FALSE(GOColorSpaceResource::CreateRemappedIndexedSpace(*space, same));
    ToGray gray(Gray());
    GRef<GOColorSpaceResource> remapped = GOColorSpaceResource::CreateRemappedIndexedSpace(*space, gray);
    ASSERT_TRUE(remapped);
    auto* indexed = dynamic_cast<GOIndexedSpace*>(remapped.Get());
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(indexed->GetHival(), 2);
    EXPECT_EQ(indexed->GetBaseSpace()->GetFamily(), GOColorSpaceResource::kDeviceGray);
    // (0x3C + 0x5A + 0x78) / 3 = 0x5A.
    const int expected[] = {0, 255, 0x5A};
    for (int k = 0; k < 3; ++k) {
        // The entry is in the new base, so its one grey component is at index 0.
        const GOColorNValue* entry = indexed->GetLookupColor(k);
        ASSERT_NE(entry, nullptr);
        EXPECT_NEAR(entry->GetArray()[0] * 255, expected[k], 1e-9) << k;
    }
    // Through an image: the image takes the new space, its samples stay.
    TestImage image(2, 1, 8, space.Get(), Bytes({2, 1}));
    // The filter runs over the palette and the indices stay valid, so the result is true although
    // no samples are written.
    EXPECT_TRUE(image.ApplyFilter(std::make_unique<ToGray>(Gray())));
    EXPECT_EQ(image.colorSpaceChanges, 1);
    EXPECT_EQ(image.written.GetLength(), 0);
    EXPECT_EQ(image.GetColorSpace()->GetFamily(), GOColorSpaceResource::kIndexed);
    // An Indexed image's pixels come out as base colours.
    TestImage plain(2, 1, 8, space.Get(), Bytes({2, 1}));
    EXPECT_EQ(Ints(Through(plain)), std::vector<int>({0x3C, 0x5A, 0x78, 255, 255, 255}));
}

TEST_F(GOImageFilterChainTest, ApplyFilterRewritesOrKeepsTheSamples) {
    TestImage image(2, 1, 8, RGB(), Bytes({30, 60, 90, 255, 255, 255}));
    // A pass-through chain in the image's own space changes nothing.
    EXPECT_FALSE(image.ApplyFilter(std::make_unique<PassThrough>()));
    EXPECT_EQ(image.colorSpaceChanges, 0);
    EXPECT_EQ(image.writtenFilters, -1);
    // A conversion writes new samples in the new space, Decode dropped.
    image.decode.Append(0);
    image.decode.Append(1);
    // The pixel 30, 60, 90 averages to 60 and white stays 255. The new samples are already in the
    // grey space's range, so a Decode left behind would be applied to them a second time.
    EXPECT_TRUE(image.ApplyFilter(std::make_unique<ToGray>(Gray())));
    EXPECT_EQ(Ints(image.written), std::vector<int>({60, 255}));
    EXPECT_EQ(image.writtenComponents, 1);
    EXPECT_EQ(image.writtenBits, 8);
    EXPECT_EQ(image.writtenWidth, 2);
    EXPECT_EQ(image.GetColorSpace()->GetFamily(), GOColorSpaceResource::kDeviceGray);
    EXPECT_TRUE(image.decode.IsEmpty());
}

TEST_F(GOImageFilterChainTest, DecoderTablesAreSharedPerDecodePair) {
    // 32 colorants of 16 bits: one table for one Decode pair.
    std::string names;
    for (int i = 0; i < 32; ++i) names += " /C" + std::to_string(i);
    GAArray array(Obj("[/DeviceN [" + names +
                      "] /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 0] /N 1 >>]"));
    GRef<GOColorSpaceResource> deviceN = Factory().GetColorSpace(array);
    // No sample data is needed, as the decoder's tables depend on the depth, the colour space and
    // Decode.
    TestImage image(1, 1, 16, deviceN.Get(), GBuffer());
    GOImageSampleDecoder shared(image);
    EXPECT_EQ(shared.GetComponentCount(), 32);
    EXPECT_EQ(shared.GetTableCount(), 1);
    // Two distinct pairs, two tables; copies share them.
    for (int i = 0; i < 32; ++i) {
        // Even colorants get 0..1 and odd ones 1..0, so 32 colorants need just two tables.
        image.decode.Append(i % 2 == 0 ? 0 : 1);
        image.decode.Append(i % 2 == 0 ? 1 : 0);
    }
    GOImageSampleDecoder two(image);
    EXPECT_EQ(two.GetTableCount(), 2);
    const GOImageSampleDecoder copy(two);
    EXPECT_EQ(copy.GetTableCount(), 2);
    GBuffer samples;
    for (int i = 0; i < 32; ++i) {
        samples += static_cast<char>(0x40);
        samples += static_cast<char>(0x00);
    }
    GArray<double> values;
    // Decodes through the copy, to show that it can use the tables and still picks the right one
    // per colorant: 0x4000 is 16384, taken directly at index 0 and inverted at index 1.
    copy.Decode(samples, values);
    ASSERT_EQ(values.GetCount(), 32);
    EXPECT_DOUBLE_EQ(values[0], 16384.0 / 65535);
    EXPECT_DOUBLE_EQ(values[1], 1 - 16384.0 / 65535);
}

TEST_F(GOImageFilterChainTest, SizesOutsideTheChainFailBeforeAnyBuffer) {
    struct Row {
        int32_t width;
        int32_t height;
        int32_t bits;
        int32_t code;
    };
    const Row rows[] = {
        {0, 1, 8, 1116000},
        {1, 0, 8, 1116000},
        {-5, 1, 8, 1116000},
        {1, 1, 0, 1116000},
        // 2^30 pixels of three 16-bit samples: a row of 6 GiB.
        {1 << 30, 1, 16, 1116000},
        // 2^29 x 32 bits is 2^31 bytes: still a row.
        {1 << 29, 1, 32, 0},
        {2147483647, 2147483647, 8, 1116000},
    };
    for (const Row& row : rows) {
        // The 32-bit row uses grey to keep one component per pixel, so that 2^29 pixels make
        // exactly 2^31 bytes; RGB would triple that.
        TestImage image(row.width, row.height, row.bits, row.bits == 32 ? Gray() : RGB(), GBuffer());
        EXPECT_EQ(CodeOf([&] { GOImageFilterSource source(image, true); }), row.code) << row.width;
        if (row.code != 0) {
            // A rejected size must fail before the image's data is opened.
            EXPECT_EQ(image.dataStreams, 0) << row.width;
        }
    }
    // Products beyond 32 bits count whole pixels.
    TestImage large(65536, 65536, 8, Gray(), Bytes({1, 2}));
    GOImageFilterSource source(large, true);
    GArray<double> values;
    EXPECT_TRUE(source.Read(values, 1 << 30));
    EXPECT_EQ(values.GetCount(), 2);
}

TEST_F(GOImageFilterChainTest, InterfaceDefaults) {
    GRef<GOColorSpaceResource> lab =
        Factory().GetColorSpace(Obj("[/Lab << /WhitePoint [0.95 1 1.089] /Range [-50 50 -60 60] >>]"));
    GRef<GOIndexedSpace> indexed = Make<GOIndexedSpace>("[/Indexed /DeviceRGB 1 <000000FFFFFF>]");
    struct Row {
        GOColorSpaceResource* space;
        int32_t bits;
        bool mask;
        std::vector<double> decode;
        int32_t imageClass;
    };
    // The default Decode for Indexed runs to the largest code, 15 at 4 bits, not to the palette's
    // highest index. Lab uses 0..100 and then its Range. For the class, a mask comes before depth,
    // 1-bit grey differs from deeper grey, and colour is 4 even at 1 bit.
    const Row rows[] = {
        {indexed.Get(), 4, false, {0, 15}, 4},
        {lab.Get(), 8, false, {0, 100, -50, 50, -60, 60}, 4},
        {Gray(), 1, true, {0, 1}, 1},
        {Gray(), 1, false, {0, 1}, 2},
        {Gray(), 8, false, {0, 1}, 3},
        {RGB(), 8, false, {0, 1, 0, 1, 0, 1}, 4},
        {RGB(), 1, false, {0, 1, 0, 1, 0, 1}, 4},
    };
    for (const Row& row : rows) {
        TestImage image(10, 3, row.bits, row.space, GBuffer("abcdef"));
        image.mask = row.mask;
        GArray<double> decode;
        // False says that the image has no Decode of its own; the array is filled with the
        // defaults all the same.
        EXPECT_FALSE(image.GetDecode(decode));
        EXPECT_EQ(std::vector<double>(decode.begin(), decode.end()), row.decode);
        EXPECT_EQ(image.GetImageClass(), row.imageClass);
    }
    TestImage rgb(10, 3, 1, RGB(), GBuffer("abcdef"));
    // A row of 10 pixels * 3 components * 1 bit is 30 bits, padded to 4 bytes, and three rows make
    // 12. Against the 6 bytes of data that gives the ratio 2.0 below.
    EXPECT_EQ(rgb.GetDecodedSize(), 12);
    EXPECT_EQ(rgb.GetComponentCount(), 3);
    EXPECT_DOUBLE_EQ(rgb.GetCompressionRatio(), 2.0);
    int32_t width = 0;
    int32_t height = 0;
    rgb.GetSize(width, height);
    EXPECT_EQ(width, 10);
    EXPECT_EQ(height, 3);
    // The qualified name calls the interface's own version, even if the test image overrides it.
    EXPECT_TRUE(rgb.GOImageInterface::GetKindSet().Contains(GOObjectKind::kImageInterface));
}

TEST_F(GOImageFilterChainTest, BitExpanderGivesOneByteASample) {
    // 2 bits, 5 pixels a row, two rows: each row packs into 2 bytes.
    TestImage image(5, 2, 2, Gray(), Bytes({0x1B, 0xC0, 0xE4, 0x40}));
    GOImageBitExpander expander(image, true);
    // 0x1B holds 0, 1, 2, 3 and the top bits of 0xC0 the fifth sample, 3; the other six bits are
    // padding and must not come out. The codes stay as they are, not scaled up to 255.
    EXPECT_EQ(Ints(ReadAll(expander, 3)), std::vector<int>({0, 1, 2, 3, 3, 3, 2, 1, 0, 1}));
    expander.Reset();
    std::unique_ptr<GInStream> copy = expander.Clone();
    EXPECT_EQ(ReadAll(*copy).GetLength(), 10);
}

}  // namespace
