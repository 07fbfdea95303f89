#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GStringFileManager.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/filters/GATypedFilters.h"
#include "pdf/objects/GAException.h"

namespace {

std::string Text(const GString& text) {
    const GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), bytes.GetLength());
}

TEST(GATypedFilters, ViewsReachTheirKindsFieldsAndRefuseOthers) {
    GAFlateFilter flate(GAFilters::MakeFlate(12, 5, 3, 8));
    EXPECT_EQ(flate.GetPredictor(), 12);
    EXPECT_EQ(flate.GetColumns(), 5);
    EXPECT_EQ(flate.GetColors(), 3);
    flate.SetBitsPerComponent(16);
    EXPECT_EQ(flate.GetBitsPerComponent(), 16);
    GALZWFilter lzw(GAFilters::MakeLZW(2, 1, 8, 7, 0));
    EXPECT_EQ(lzw.GetColumns(), 7);
    EXPECT_EQ(lzw.GetEarlyChange(), 0);
    lzw.SetEarlyChange(1);
    EXPECT_EQ(lzw.GetEarlyChange(), 1);
    GADCTFilter dct(GAFilters::MakeDCT(1, 10, 20, 3, 80));
    EXPECT_EQ(dct.GetColorTransform(true), 1);
    EXPECT_EQ(dct.GetColorTransform(false), 1);
    dct.SetColorTransform(0, false);
    EXPECT_EQ(dct.GetColorTransform(true), 1);
    EXPECT_EQ(dct.GetColorTransform(false), 0);
    EXPECT_EQ(dct.GetQuality(), 80);
    GAJPXFilter jpx(GAFilters::MakeJPX());
    EXPECT_DOUBLE_EQ(jpx.GetQuality(), 0.5);
    EXPECT_FALSE(jpx.GetEncodeLosslessly());
    jpx.SetEncodeLosslessly(true);
    EXPECT_TRUE(jpx.GetEncodeLosslessly());
    GACCITTFilter fax(GAFilters::MakeCCITTFax(-1, false, false, 1728, 0, true, false, 0));
    EXPECT_EQ(fax.GetColumns(), 1728);
    EXPECT_THROW(GAFlateFilter{GAFilters::MakeASCII85()}, GAExWrongObjectType);
    EXPECT_THROW(GALZWFilter{flate}, GAExWrongObjectType);
    EXPECT_THROW(GADCTFilter{GAFilter()}, GAExWrongObjectType);
}

TEST(GATypedFilters, NamesAndDisplayNamesOfTheKinds) {
    // The object layer's texts, as its start registers them.
    GString probe;
    if (!GStringFileManager::TryGetString(1000501, probe)) GARegisterMessages();
    EXPECT_EQ(GAFilters::GetTypeFromName(GBuffer("FlateDecode")), GAFilterKind::kFlate);
    EXPECT_EQ(GAFilters::GetTypeName(GAFilterKind::kLZW), GBuffer("LZWDecode"));
    EXPECT_EQ(Text(GAFilters::GetTypeDisplayName(GAFilterKind::kFlate)), "ZIP");
    EXPECT_EQ(Text(GAFilters::GetTypeDisplayName(GAFilterKind::kJPX)), "JPEG2000");
    EXPECT_EQ(Text(GAFilters::GetTypeDisplayName(42)), "Unknown");
    EXPECT_TRUE(GAFilters::IsMarkedType(GAFilterKind::kDCT));
    // The handle's streams over a borrowed source, under the Part's names.
    const GAFilter hex = GAFilters::MakeASCIIHex();
    EXPECT_EQ(hex.IsGeneralPurpose(), hex.IsGeneralFilter());
    GBuffer coded("4142>");
    GMemoryInStream source(coded);
    std::unique_ptr<GInStream> plain(hex.CreateDecodeStream(source));
    GBuffer out;
    ASSERT_GT(plain->Read(out, 16), 0);
    EXPECT_EQ(std::string(out.GetData(), out.GetLength()), "AB");
    EXPECT_FALSE(GAFilters::IsMarkedType(GAFilterKind::kLZW));
}

}  // namespace
