#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GStreamUtils.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOContentElements.h"
#include "pdf/content/GOContentInterpreter.h"
#include "pdf/document/GOPageContent.h"
#include "pdf/filters/GADocFactory.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/processing/GOContentGenerator.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOResourceManager.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

using testsupport::CodeOf;
namespace K = GAFilterKind;

class GOInlineImageTest : public PdfDocTest {
protected:
    GOInlineImageTest() : PdfDocTest("vandrel-inline") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        doc.Open();
        resources = std::make_unique<GOResourceManager>(doc);
    }
    void TearDown() override {
        content.reset();
        resources.reset();
        doc.Close();
        doc.Reset();
        PdfDocTest::TearDown();
    }

    // The first object of text parsed, as an inline image.
    GOInlineImage& Parse(const std::string& text) {
        content = std::make_unique<GOPageContent>();
        GOContentInterpreter interpreter;
        interpreter.Interpret({GBuffer(text.data(), static_cast<int>(text.size()))}, resources.get(),
                              content.get(), 65536);
        EXPECT_GE(content->GetCount(), 1);
        return *static_cast<GOInlineImage*>(content->GetObject(0));
    }
    std::string Generate() {
        GOContentGenerator generator(resources.get());
        content->Accept(&generator);
        const GBuffer out = generator.GetResult();
        return std::string(out.GetData(), size_t(out.GetLength()));
    }
    static std::string Samples(GOImageInterface& image) {
        std::unique_ptr<GInStream> in = image.GetDataStream(true);
        GBuffer all;
        GStreamUtils::ReadAll(*in, all);
        return std::string(all.GetData(), size_t(all.GetLength()));
    }

    GADoc doc;
    std::unique_ptr<GOResourceManager> resources;
    std::unique_ptr<GOContent> content;
};

// What the dictionary says, with its abbreviations, as an image.
TEST_F(GOInlineImageTest, AnswersAsAnImage) {
    struct Case {
        const char* text;
        int32_t width, height, bits, family, components;
        std::vector<double> decode;
        std::string samples;
    };
    const Case cases[] = {
        {"BI /W 2 /H 1 /CS /RGB /BPC 8 /F /AHx ID 102030405060> EI",
         2,
         1,
         8,
         GOColorSpaceResource::kDeviceRGB,
         3,
         {0, 1, 0, 1, 0, 1},
         "\x10\x20\x30\x40\x50\x60"},
        {"BI /Width 3 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 4 ID \x12\x30\x45\x60 EI",
         3,
         2,
         4,
         GOColorSpaceResource::kDeviceGray,
         1,
         {0, 1},
         "\x12\x30\x45\x60"},
        {"BI /W 2 /H 1 /CS [/I /RGB 1 <ff0000 00ff00>] /BPC 1 ID \x40 EI",
         2,
         1,
         1,
         GOColorSpaceResource::kIndexed,
         1,
         {0, 1},
         "\x40"},
        {"BI /W 1 /H 1 /CS /CMYK /BPC 8 /D [1 0 1 0 1 0 1 0] ID \x01\x02\x03\x04 EI",
         1,
         1,
         8,
         GOColorSpaceResource::kDeviceCMYK,
         4,
         {1, 0, 1, 0, 1, 0, 1, 0},
         "\x01\x02\x03\x04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GOInlineImage& image = Parse(c.text);
        EXPECT_TRUE(image.GetKindSet().Contains(GOObjectKind::kImageInterface));
        int32_t width = 0, height = 0;
        image.GetSize(width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(image.GetBitsPerComponent(), c.bits);
        ASSERT_NE(image.GetColorSpace(), nullptr);
        EXPECT_EQ(image.GetColorSpace()->GetFamily(), c.family);
        EXPECT_EQ(image.GetComponentCount(), c.components);
        GArray<double> decode;
        image.GetDecode(decode);
        ASSERT_EQ(decode.GetCount(), static_cast<int32_t>(c.decode.size()));
        for (int32_t i = 0; i < decode.GetCount(); ++i) EXPECT_DOUBLE_EQ(decode[i], c.decode[i]);
        EXPECT_EQ(Samples(image), c.samples);
    }
}

TEST_F(GOInlineImageTest, BadDictionariesRaiseTheImageCodes) {
    struct Case {
        const char* text;
        int32_t size, bits, space;
    };
    const Case cases[] = {
        {"BI /W 0 /H 1 /CS /G /BPC 8 ID \x01 EI", 1116000, 0, 0},
        {"BI /W 1 /H 1 /CS /G /BPC 3 ID \x01 EI", 0, 1116017, 0},
        {"BI /W 1 /H 1 /CS /Nowhere /BPC 8 ID \x01 EI", 0, 0, 1116001},
        {"BI /W 1 /H 1 /CS 5 /BPC 8 ID \x01 EI", 0, 0, 1116001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GOInlineImage& image = Parse(c.text);
        int32_t w = 0, h = 0;
        EXPECT_EQ(CodeOf([&] { image.GetSize(w, h); }), c.size);
        EXPECT_EQ(CodeOf([&] { image.GetBitsPerComponent(); }), c.bits);
        EXPECT_EQ(CodeOf([&] { image.GetColorSpace(); }), c.space);
    }
}

// New data: the filters fitted and merged when the data are raw, kept as
// given when they are encoded, and the written content carries no private
// key.
TEST_F(GOInlineImageTest, NewDataAreWrittenWithTheirFilters) {
    GOInlineImage& image = Parse("BI /W 1 /H 1 /CS /G /BPC 8 ID \x01 EI");
    const std::string samples = "\x01\x02\x03\x04\x05\x06";
    GArray<GAFilter> filters;
    filters.Append(GAFilters::MakeFlate(1, 1, 1, 8));
    filters.Append(GAFilters::MakeFlate(1, 1, 1, 8));
    filters.Append(GAFilters::MakeASCII85());
    const GBuffer rawBytes(samples.data(), 6);
    GMemoryInStream raw(rawBytes);
    image.SetData(raw, filters, 3, 2, 1, 8, false, true);
    GArray<GAFilter> stored;
    image.GetFilters(stored);
    ASSERT_EQ(stored.GetCount(), 2);
    EXPECT_EQ(stored[0].GetType(), K::kASCII85);
    EXPECT_EQ(stored[1].GetType(), K::kFlate);
    EXPECT_EQ(Samples(image), samples);
    int32_t w = 0, h = 0;
    image.GetSize(w, h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);

    // Data encoded twice by Flate keep both filters.
    GArray<GAFilter> twice;
    twice.Append(GAFilters::MakeFlate(1, 1, 1, 8));
    twice.Append(GAFilters::MakeFlate(1, 1, 1, 8));
    const GBuffer plainBytes(samples.data(), 6);
    GMemoryInStream plain(plainBytes);
    std::unique_ptr<GInStream> encoder = GADocFactory::ChainEncodeFilters(plain, twice);
    GBuffer encoded;
    GStreamUtils::ReadAll(*encoder, encoded);
    GMemoryInStream given(encoded);
    image.SetData(given, twice, 3, 2, 1, 8, true, true);
    image.GetFilters(stored);
    EXPECT_EQ(stored.GetCount(), 2);
    EXPECT_EQ(Samples(image), samples);

    const std::string written = Generate();
    EXPECT_EQ(written.find("VQTR"), std::string::npos) << written;
    EXPECT_NE(written.find("/W 3"), std::string::npos) << written;
    // What was written parses back to the same samples.
    GOInlineImage& back = Parse(written);
    EXPECT_EQ(Samples(back), samples);
}

// A stencil mask paints in the fill colour it was parsed under.
TEST_F(GOInlineImageTest, StencilMasksTakeTheFillColour) {
    GOInlineImage& image = Parse("1 0 0 rg BI /W 8 /H 1 /IM true ID \xF0 EI");
    EXPECT_TRUE(image.IsImageMask());
    EXPECT_EQ(image.GetBitsPerComponent(), 1);
    EXPECT_EQ(image.GetImageClass(), 1);
    ASSERT_NE(image.GetColorSpace(), nullptr);
    EXPECT_EQ(image.GetColorSpace()->GetFamily(), GOColorSpaceResource::kDeviceRGB);
    EXPECT_EQ(image.GetStencilColor().GetComponents()[0], 1.0);
    EXPECT_EQ(image.GetComponentCount(), 1);
}

}  // namespace
