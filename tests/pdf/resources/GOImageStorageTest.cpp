/*
 * Checks how GOImageStorage fits a filter list to the layout of image samples and stores samples
 * under such a list. PrepareFilters and MergeFilterRuns edit the caller's list in place, so the
 * tests build a list, make the call and read the entries back through the typed filter wrappers or
 * the filter's own record. Filters start with placeholder sizes, usually 1 by 1, so the expected
 * columns and rows can only have come from the call. The last test goes through MakeStream, which
 * takes the dictionary, the data and the filters together, and follows it on success and on
 * failure.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/filters/GAFilterImps.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/filters/GATypedFilters.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOImageStorage.h"
#include "support/ContentModelSupport.h"
#include "support/PdfDocumentTestSupport.h"

namespace {

using contenttest::Name;
namespace K = GAFilterKind;

// Must be spelled exactly as the storage code writes it. The tests only check that this key is
// absent, so a wrong spelling here would let them pass without testing anything.
const GName kComponents("VQTR:OrvantaNrComponents");

class GOImageStorageTest : public PdfDocumentTest {
protected:
    GOImageStorageTest() : PdfDocumentTest("vandrel-imagestorage") {}
    // The caller must hold the returned reference for as long as it uses the raw pointer from
    // Get(); a temporary lasts to the end of the full expression, which covers a single call.
    GRef<GOColorSpaceResource> Space(const char* family) {
        return Factory().GetColorSpace(Name(Doc(), family));
    }
};

GArray<GAFilter> One(const GAFilter& filter) {
    GArray<GAFilter> list;
    list.Append(filter);
    return list;
}

// The encoding transform a DCT filter gets for new data.
TEST_F(GOImageStorageTest, DCTTakesTheColorTransformBySpaceAndSize) {
    struct Case {
        const char* family;
        int32_t width, height, given, expected;
    };
    // With -1 given, the transform is chosen: 1 for RGB or CMYK from 1000 pixels of area on, else
    // 0. 30 x 30 = 900 stays at 0 while 40 x 25 = 1000 gets 1, and 1000 x 1 shows that the product
    // counts, not either side. Grey gets 0 even at 4000 pixels. A given 0 or 1 wins over the size,
    // as the last two rows show.
    const Case cases[] = {
        {"DeviceRGB", 1000, 1, -1, 1},   {"DeviceRGB", 1, 1000, -1, 1},  {"DeviceRGB", 30, 30, -1, 0},
        {"DeviceRGB", 40, 25, -1, 1},    {"DeviceCMYK", 2000, 2, -1, 1}, {"DeviceGray", 2000, 2, -1, 0},
        {"DeviceRGB", 2000, 2000, 0, 0}, {"DeviceRGB", 5, 5, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.family << " " << c.width << "x" << c.height << " " << c.given);
        GRef<GOColorSpaceResource> space = Space(c.family);
        // Index 6 is the first letter after "Device": C gives 4 components, G gives 1, and
        // anything else counts as RGB with 3.
        const int32_t components = c.family[6] == 'C' ? 4 : c.family[6] == 'G' ? 1 : 3;
        GADCTFilter given(GAFilters::MakeDCT(-1, 1, 1, 3, 80));
        // The flag selects one of two transforms that the filter holds separately. Only the one
        // under false is up for choice; the one under true is set to 1 here and must come through
        // unchanged.
        given.SetColorTransform(c.given, false);
        given.SetColorTransform(1, true);
        GArray<GAFilter> list = One(given);
        GOImageStorage::PrepareFilters(list, c.width, c.height, components, 8, space.Get());
        ASSERT_EQ(list.GetCount(), 1);
        // PrepareFilters replaces the list entry, so the result has to be read from list[0] and
        // not from the filter that was put in.
        const GADCTFilter made(list[0]);
        EXPECT_EQ(made.GetColorTransform(false), c.expected);
        EXPECT_EQ(made.GetColorTransform(true), 1);
        EXPECT_EQ(made.GetQuality(), 80);
        EXPECT_EQ(made.GetImp()->AsDCT()->columns, c.width);
        EXPECT_EQ(made.GetImp()->AsDCT()->rows, c.height);
        EXPECT_EQ(made.GetImp()->AsDCT()->colors, components);
        // The caller's filter is not the one changed.
        EXPECT_NE(made.GetImp(), given.GetImp());
        EXPECT_EQ(given.GetColorTransform(false), c.given);
    }
}

// Filters that cannot carry the samples become Flate (predictor 1, one
// column, one colour, 8 bits); CCITT fax stays for one 1-bit component.
TEST_F(GOImageStorageTest, FiltersThatCannotCarryTheSamplesBecomeFlate) {
    struct Case {
        int32_t kind, components, bits;
        bool kept;
    };
    // DCT needs 8 bits and a component count it can carry: 3 at 8 bits stays, while 5 components,
    // 16 bits or 4 bits do not. The second and third fax rows each break just one of its two
    // conditions.
    const Case cases[] = {
        {K::kCCITTFax, 1, 1, true}, {K::kCCITTFax, 2, 1, false}, {K::kCCITTFax, 1, 8, false},
        {K::kDCT, 3, 8, true},      {K::kDCT, 3, 16, false},     {K::kDCT, 5, 8, false},
        {K::kDCT, 1, 4, false},
    };
    // One grey space serves every row, even those with 3 or 5 components, so the outcome follows
    // from the counts passed in and not from the space.
    GRef<GOColorSpaceResource> space = Space("DeviceGray");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.components << " " << c.bits);
        GArray<GAFilter> list =
            One(c.kind == K::kDCT ? GAFilters::MakeDCT(-1, 1, 1, 1, 95)
                                  : GAFilters::MakeCCITTFax(-1, false, true, 1, 1, true, true, 3));
        GOImageStorage::PrepareFilters(list, 17, 9, c.components, c.bits, space.Get());
        ASSERT_EQ(list.GetCount(), 1);
        if (c.kept) {
            ASSERT_EQ(list[0].GetType(), c.kind);
            // A kept fax filter takes only the new size, 17 by 9 in place of 1 by 1. Its coding
            // parameters must survive, because they decide how the rows are encoded.
            if (c.kind == K::kCCITTFax) {
                const GACCITTFilter fax(list[0]);
                EXPECT_EQ(fax.GetColumns(), 17);
                EXPECT_EQ(fax.GetRows(), 9);
                EXPECT_EQ(fax.GetK(), -1);
                EXPECT_TRUE(fax.GetBlackIs1());
                EXPECT_TRUE(fax.GetEncodedByteAlign());
                EXPECT_EQ(fax.GetDamagedRowsBeforeError(), 3);
            }
            continue;
        }
        ASSERT_EQ(list[0].GetType(), K::kFlate);
        const GAFlateFilter flate(list[0]);
        EXPECT_EQ(flate.GetPredictor(), 1);
        EXPECT_EQ(flate.GetColumns(), 1);
        EXPECT_EQ(flate.GetColors(), 1);
        EXPECT_EQ(flate.GetBitsPerComponent(), 8);
    }
}

// Predictor filters learn the row layout and keep their predictor; other
// general filters pass as they are.
TEST_F(GOImageStorageTest, PredictorFiltersLearnTheRowLayout) {
    GArray<GAFilter> list;
    list.Append(GAFilters::MakeFlate(15, 1, 1, 8));
    list.Append(GAFilters::MakeLZW(2, 1, 8, 1, 0));
    const GAFilter ascii = GAFilters::MakeASCII85();
    list.Append(ascii);
    // The layout is 33 columns of 3 components at 16 bits. The filters begin with other values, so
    // a predictor filter that was skipped would show its old columns and colours.
    GOImageStorage::PrepareFilters(list, 33, 4, 3, 16, Space("DeviceRGB").Get());
    ASSERT_EQ(list.GetCount(), 3);
    const GAFlateFilter flate(list[0]);
    EXPECT_EQ(flate.GetPredictor(), 15);
    EXPECT_EQ(flate.GetColumns(), 33);
    EXPECT_EQ(flate.GetColors(), 3);
    EXPECT_EQ(flate.GetBitsPerComponent(), 16);
    const GALZWFilter lzw(list[1]);
    EXPECT_EQ(lzw.GetPredictor(), 2);
    EXPECT_EQ(lzw.GetColumns(), 33);
    EXPECT_EQ(lzw.GetColors(), 3);
    EXPECT_EQ(lzw.GetEarlyChange(), 0);
    // The same implementation object proves that the ASCII85 entry was left alone and not rebuilt
    // with equal settings.
    EXPECT_EQ(list[2].GetImp(), ascii.GetImp());
}

// JPX filters are told the size, the depth and the colour specification of
// the family.
TEST_F(GOImageStorageTest, JPXTakesTheSpecificationOfTheFamily) {
    struct Case {
        const char* family;
        int32_t code;
    };
    // The code follows the family of the space alone: 3 components are passed in all three rows,
    // yet each family gets its own code.
    const Case cases[] = {{"DeviceRGB", 16}, {"DeviceCMYK", 12}, {"DeviceGray", 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        GArray<GAFilter> list = One(GAFilters::MakeJPX());
        GOImageStorage::PrepareFilters(list, 20, 10, 3, 8, Space(c.family).Get());
        ASSERT_EQ(list.GetCount(), 1);
        const auto* jpx = list[0].GetImp()->AsJPX();
        ASSERT_NE(jpx, nullptr);
        EXPECT_EQ(jpx->width, 20);
        EXPECT_EQ(jpx->height, 10);
        EXPECT_EQ(jpx->colors, 3);
        EXPECT_EQ(jpx->bitsPerComponent, 8);
        EXPECT_EQ(jpx->colorSpaceCode, c.code);
    }
    GArray<GAFilter> list = One(GAFilters::MakeJPX());
    // Without a space there is no family to go by, and the code is -1.
    GOImageStorage::PrepareFilters(list, 2, 2, 1, 8, nullptr);
    EXPECT_EQ(list[0].GetImp()->AsJPX()->colorSpaceCode, -1);
}

TEST_F(GOImageStorageTest, RunsOfOneKindMerge) {
    struct Case {
        std::initializer_list<int32_t> given, merged;
    };
    // Only neighbours of one kind collapse. Flate, Flate, ASCII85 becomes Flate, ASCII85, but
    // ASCII85 on both sides of a Flate stays as two entries, and an empty list stays empty. The
    // initializer lists only view their arrays, which live as long as this aggregate-initialised
    // array does; copied into a std::vector, they would dangle.
    const Case cases[] = {
        {{K::kFlate, K::kFlate, K::kASCII85}, {K::kFlate, K::kASCII85}},
        {{K::kASCII85, K::kFlate, K::kASCII85}, {K::kASCII85, K::kFlate, K::kASCII85}},
        {{K::kFlate, K::kFlate, K::kFlate}, {K::kFlate}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        GArray<GAFilter> list;
        for (int32_t kind : c.given)
            list.Append(kind == K::kFlate ? GAFilters::MakeFlate(1, 1, 1, 8) : GAFilters::MakeASCII85());
        GOImageStorage::MergeFilterRuns(list);
        ASSERT_EQ(list.GetCount(), static_cast<int32_t>(c.merged.size()));
        int32_t i = 0;
        for (int32_t kind : c.merged) EXPECT_EQ(list[i++].GetType(), kind);
    }
}

// The private component count never stays in a dictionary: not in the
// stored stream's, and not in the given one when storing fails.
TEST_F(GOImageStorageTest, TheComponentKeyNeverStays) {
    GADict dict(Doc(), kGADirect);
    dict.Put(GName("Width"), GANumber(Doc(), kGADirect, 2));
    GMemoryInStream data(new GBuffer("abcdef"));
    GAStream stream =
        GOImageStorage::MakeStream(Doc(), dict, data, One(GAFilters::MakeFlate(1, 1, 1, 8)), false, 3);
    EXPECT_FALSE(stream.GetDict().Has(kComponents));
    EXPECT_TRUE(stream.GetDict().Has(GName("Width")));
    // The bytes went in plain and must read back the same, so the filter recorded in the stream
    // matches the encoding that was applied.
    GBuffer back;
    stream.GetData(back);
    EXPECT_EQ(back, GBuffer("abcdef"));

    // A predictor the encoder refuses fails before the stream is stored.
    GADict failing(Doc(), kGADirect);
    GMemoryInStream more(new GBuffer("abcdef"));
    EXPECT_ANY_THROW(
        GOImageStorage::MakeStream(Doc(), failing, more, One(GAFilters::MakeFlate(99, 1, 1, 8)), false, 3));
    EXPECT_FALSE(failing.Has(kComponents));
}

}  // namespace
