#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/GException.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOContentElements.h"
#include "pdf/content/GOPath.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAStream.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVDefault.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

using testsupport::CodeOf;

class GOPageContentTest : public PdfDocTest {
protected:
    GOPageContentTest() : PdfDocTest("vandrel-pagecontent") {}

    static std::vector<int32_t> Warnings(const GOContent& content) {
        std::vector<int32_t> out;
        content.GetParseWarnings().ForEach([&](const int32_t& code) { out.push_back(code); });
        std::sort(out.begin(), out.end());
        return out;
    }
};

// A page whose Contents is an array of three streams, the middle one empty.
std::string ThreeStreamsPdf() {
    return "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
           "2 0 obj\n<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 2 >>\nendobj\n"
           "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents [4 0 R 5 0 R 6 0 R] "
           ">>\nendobj\n"
           "4 0 obj\n<< /Length 10 >>\nstream\nq 0 0 10 \nendstream\nendobj\n"
           "5 0 obj\n<< /Length 0 >>\nstream\n\nendstream\nendobj\n"
           "6 0 obj\n<< /Length 19 >>\nstream\n10 re f Q foo bar \nendstream\nendobj\n"
           "7 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>\nendobj\n"
           "trailer\n<< /Root 1 0 R /Size 8 >>\n%%EOF\n";
}

TEST_F(GOPageContentTest, ContentIsBuiltOnFirstUseFromEveryStream) {
    for (const char* args : {"--qdf", "--object-streams=generate", ""}) {
        const std::string source = RawPagesPdf(3, [](int i) {
            return "q 1 0 0 1 " + std::to_string(i) + " 0 cm 0 0 m 10 10 l S 0 0 5 5 re f Q BX 1 2 oops EX";
        });
        const std::string path = *args ? QpdfFixture("fixture.pdf", source, args) : Write("raw.pdf", source);
        if (path.empty()) continue;
        GODocument doc{filetest::P(path)};
        for (int i = 0; i < 3; ++i) {
            GRef<GOPage> page = doc.GetPage(i);
            EXPECT_EQ(page->GetBuiltContent(), nullptr);
            GOContent* content = page->GetContent();
            ASSERT_EQ(content->GetCount(), 3) << args;
            EXPECT_TRUE(content->GetObject(0)->GetKindSet().Contains(GOObjectKind::kPath));
            EXPECT_TRUE(content->GetObject(2)->GetKindSet().Contains(GOObjectKind::kUnknownObject));
            EXPECT_EQ(Warnings(*content), std::vector<int32_t>{6});
            EXPECT_FALSE(content->IsModified());
            EXPECT_FALSE(content->IsIncomplete());
            EXPECT_TRUE(content->IsWriteBackEnabled());
            EXPECT_EQ(page->GetContent(), content);
        }
        EXPECT_FALSE(doc.GetGADoc().IsModified()) << args;
    }
}

TEST_F(GOPageContentTest, AFailedParseIsReportedAgain) {
    GODocument doc{filetest::P(Write("three.pdf", ThreeStreamsPdf()))};
    GRef<GOPage> page = doc.GetPage(0);
    GArray<GAStream> streams;
    page->GetContentStreams(streams);
    EXPECT_EQ(streams.GetCount(), 3);
    // The streams join with one space each: "10 re" spans two of them.
    EXPECT_EQ(CodeOf([&] { page->GetContent(); }), 1110005);
    EXPECT_EQ(CodeOf([&] { page->GetContent(); }), 1110005);
    GOContent* partial = page->GetBuiltContent();
    ASSERT_NE(partial, nullptr);
    EXPECT_TRUE(partial->IsIncomplete());
    EXPECT_EQ(partial->GetCount(), 1);
    EXPECT_FALSE(partial->IsWriteBackEnabled());
    EXPECT_FALSE(doc.GetGADoc().IsModified());

    // No Contents: an empty content.
    GRef<GOPage> empty = doc.GetPage(1);
    EXPECT_EQ(empty->GetContent()->GetCount(), 0);
}

TEST_F(GOPageContentTest, ProcessOnceVisitsWithoutBuilding) {
    struct Counter : GOVDefault, GOProcessingStrategyDefault {
        using GOVDefault::Visit;
        Counter() {
            SetProcessOnce(true);
            AddKinds(GOObjectKindSet(GOObjectKind::kAnyContent) |
                     GOObjectKindSet(GOObjectKind::kContentObjects));
        }
        GExceptionHandler* GetExceptionHandler() override { return nullptr; }
        GOProcessingStrategy* GetProcessingStrategy() override { return this; }
        void Visit(GOPath& path) override {
            ++paths;
            GOVDefault::Visit(path);
        }
        int paths = 0;
    };
    std::string text;
    for (int i = 0; i < 2500; ++i) text += "0 0 m 1 1 l S ";
    GODocument doc{filetest::P(Write("many.pdf", RawPagesPdf(1, [&](int) { return text; })))};
    GRef<GOPage> page = doc.GetPage(0);
    Counter counter;
    page->Accept(&counter);
    EXPECT_EQ(counter.paths, 2500);
    EXPECT_EQ(page->GetBuiltContent(), nullptr);
    EXPECT_EQ(page->GetContent()->GetCount(), 2500);
}

// The samples of a binary PPM as RGB bytes.
std::string PpmSamples(const std::string& ppm) {
    std::istringstream in(ppm);
    std::string magic;
    int w = 0;
    int h = 0;
    int max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return rest;
}

// Inline images as ghostscript's pdfwrite writes them, "EI" inside the
// samples of the last: each image's samples are those pdfimages gives. (On
// compressed page streams poppler ends that image at its first "EI".)
TEST_F(GOPageContentTest, InlineImagesMatchPdfimages) {
    if (!tooltest::RequireTool("gs") || !tooltest::RequireTool("pdfimages")) return;
    const std::string ps = Write("img.ps",
                                 "%!PS\n<< /PageSize [100 100] >> setpagedevice\n"
                                 "gsave 10 10 translate 40 40 scale 4 4 8 [4 0 0 -4 0 4] "
                                 "{<00102030405060708090a0b0c0d0e0ff>} image grestore\n"
                                 "gsave 10 60 translate 20 20 scale 2 2 8 [2 0 0 -2 0 2] "
                                 "{<ff000000ff000000ff00ff00>} false 3 colorimage grestore\n"
                                 "gsave 60 60 translate 30 30 scale 4 4 8 [4 0 0 -4 0 4] "
                                 "{<45494520ff000102494520ff0a0b0c0d>} image grestore\nshowpage\n");
    const std::string pdf = folder.Native("img.pdf");
    std::string out;
    ASSERT_TRUE(
        tooltest::RunTool("gs -q -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -dCompressPages=false -sOutputFile='" +
                              pdf + "' '" + ps + "'",
                          out))
        << out;
    ASSERT_TRUE(tooltest::RunTool("pdfimages '" + pdf + "' '" + folder.Native("im") + "' 2>&1", out)) << out;
    GODocument doc{filetest::P(pdf)};
    GRef<GOPage> page = doc.GetPage(0);
    GOContent* content = page->GetContent();
    std::vector<GOInlineImage*> images;
    for (int32_t i = 0; i < content->GetCount(); ++i)
        if (content->GetObject(i)->GetKindSet().Contains(GOObjectKind::kInlineImage))
            images.push_back(static_cast<GOInlineImage*>(content->GetObject(i)));
    ASSERT_EQ(images.size(), 3u);
    for (size_t i = 0; i < images.size(); ++i) {
        GBuffer samples;
        ASSERT_TRUE(images[i]->GetDecodedData(samples));
        std::string rgb;
        const bool gray = samples.GetLength() == 16;
        for (int32_t k = 0; k < samples.GetLength(); ++k) rgb.append(gray ? 3 : 1, samples.GetData()[k]);
        const std::string name = folder.Native("im-00" + std::to_string(i) + ".ppm");
        EXPECT_EQ(rgb, PpmSamples(filetest::ReadFile(name))) << i;
    }
    EXPECT_TRUE(Warnings(*content).empty());
}

}  // namespace
