// Fonts converted to CFF, and the CFF font kinds they come out as.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/core/GBuffer.h"
#include "base/io/GInStream.h"
#include "fonts/encodings/GFConvertToCFF.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFFontType1.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"

namespace {

int32_t CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const GFException& e) {
        return e.GetReportedCode();
    }
    return 0;
}

std::string ReadAll(GInStream& in) {
    std::string bytes;
    GBuffer chunk;
    while (in.Read(chunk, 65536) > 0) bytes.append(chunk.GetData(), chunk.GetLength());
    return bytes;
}

TEST(GFConvertToCFFTest, KindsOfFonts) {
    const std::string t1 = fonttest::kUrwType1 + "NimbusSans-Regular.t1";
    const std::string otf = fonttest::kUrwOpenType + "NimbusSans-Regular.otf";
    FONTTEST_REQUIRE_FONT(t1);
    FONTTEST_REQUIRE_FONT(otf);
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    GFFontType1 type1(filetest::P(t1));
    const GFFontCFF converted = ConvertToCFFFont(type1);
    EXPECT_EQ(converted.GetType(), GFStreamKind::FontCFF());
    EXPECT_EQ(converted.GetGlyphCount(), type1.GetGlyphCount());
    EXPECT_EQ(converted.GetGlyph(34).GetWidth(), type1.GetGlyph(34).GetWidth());

    GFFont openType(filetest::P(otf));
    const GFFontCFF same = ConvertToCFFFont(openType);
    EXPECT_TRUE(same == openType);
    EXPECT_TRUE(GFFontOTFCFF::IsTypeOf(openType));
    GFFontOTFCFF otfCFF(openType);
    EXPECT_FALSE(otfCFF.IsCIDKeyed());
    std::unique_ptr<GInStream> table = otfCFF.GetCFFTableStream();
    EXPECT_EQ(ReadAll(*table), fonttest::SfntTable(fonttest::ReadBytes(otf), "CFF "));

    GFFont trueType(filetest::P(fonttest::kDejaVuSans));
    EXPECT_EQ(CodeOf([&] { ConvertToCFFFont(trueType); }), 700624);
    EXPECT_EQ(CodeOf([] { ConvertToCFFFont(GFFont()); }), 700010);
    EXPECT_EQ(CodeOf([&] { GFFontOTFCFF wrong(trueType); }), 700022);

    GFFont noto(filetest::P(fonttest::NotoSubset()));
    GFFontOTFCFF cid(noto);
    EXPECT_TRUE(cid.IsCIDKeyed());
    GBuffer registry, ordering;
    int64_t supplement = -1;
    ASSERT_TRUE(cid.GetROS(registry, ordering, supplement));
    EXPECT_EQ(std::string(registry.GetData(), registry.GetLength()), "Adobe");
    EXPECT_EQ(std::string(ordering.GetData(), ordering.GetLength()), "Identity");
}

}  // namespace
