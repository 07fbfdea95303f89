#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GStreamUtils.h"
#include "pdf/color/GOColorState.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOContentElements.h"
#include "pdf/content/GOContentInterpreter.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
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

// Inline images that ghostscript's pdfwrite writes read with the samples
// pdfimages extracts.
TEST_F(GOInlineImageTest, GhostscriptInlineImagesReadAsPdfimagesDoes) {
    if (!tooltest::RequireTool("gs") || !tooltest::RequireTool("pdfimages"))
        TOOLTEST_ORACLE_UNAVAILABLE("gs or pdfimages missing");
    std::string python;
    std::string out;
    for (const char* candidate : {"python3", "/usr/bin/python3"})
        if (python.empty() && tooltest::RunTool(std::string(candidate) + " -c 'import PIL' 2>/dev/null", out))
            python = candidate;
    if (python.empty()) TOOLTEST_ORACLE_UNAVAILABLE("python3-pil missing");
    // One image a page: pdfimages (poppler 22.12) misreads the inline
    // images after the first of a content stream; pdftoppm does not.
    Write("in.ps",
          "%!PS\n<< /PageSize [20 20] >> setpagedevice\n"
          "20 20 scale 4 4 8 [4 0 0 -4 0 4] <00112233445566778899aabbccddeeff> image showpage\n"
          "20 20 scale 3 2 8 [3 0 0 -2 0 2] <ff0000 00ff00 0000ff 102030 405060 708090> false 3 colorimage\n"
          "showpage\n20 20 scale 2 2 8 [2 0 0 -2 0 2] <10203040> image showpage\n");
    const std::string pdf = folder.Native("gs.pdf");
    ASSERT_TRUE(tooltest::RunTool(
        "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dAutoFilterGrayImages=false "
        "-dGrayImageFilter=/FlateEncode -dAutoFilterColorImages=false -dColorImageFilter=/FlateEncode "
        "-dDownsampleGrayImages=false -dDownsampleColorImages=false -sOutputFile='" +
            pdf + "' '" + folder.Native("in.ps") + "' 2>&1",
        out))
        << out;
    ASSERT_NE(tooltest::RunCommand("pdfimages -list '" + pdf + "'").find("[inline]"), std::string::npos);
    filetest::MakeFolder(folder.Native("out"));
    tooltest::RunCommand("pdfimages -png '" + pdf + "' '" + folder.Native("out/img") + "'");
    Write("dump.py",
          "import sys\nfrom PIL import Image\nfor f in sys.argv[1:]:\n"
          "    print(Image.open(f).tobytes().hex())\n");
    std::istringstream lines(tooltest::RunCommand("cd '" + folder.Native("out") + "' && " + python + " '" +
                                                  folder.Native("dump.py") + "' $(ls img-* | sort)"));
    tooltest::RunCommand("rm -rf '" + folder.Native("out") + "'");
    std::vector<std::string> theirs;
    for (std::string line; std::getline(lines, line);) theirs.push_back(line);

    GODocument document(filetest::P(pdf));
    std::vector<std::string> ours;
    for (int32_t number = 0; number < document.GetPageCount(); ++number) {
        GRef<GOPage> page = document.GetPage(number);
        GOContent* parsed = page->GetContent();
        for (int32_t i = 0; i < parsed->GetCount(); ++i) {
            auto* image = dynamic_cast<GOInlineImage*>(parsed->GetObject(i));
            if (image == nullptr) continue;
            std::string hex;
            for (unsigned char c : Samples(*image)) {
                static const char* digits = "0123456789abcdef";
                hex += digits[c >> 4];
                hex += digits[c & 15];
            }
            ours.push_back(hex);
        }
    }
    ASSERT_EQ(ours.size(), 3u);
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(ours[0], "00112233445566778899aabbccddeeff");
}

}  // namespace
