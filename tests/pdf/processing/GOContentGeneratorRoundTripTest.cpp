// Hand-written pages parsed into the model and written back by the content
// generator: the regenerated page draws what the original draws (mutool's
// trace and poppler's gray rendering), passes qpdf's check, and writing the
// regenerated page once more gives the same bytes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>

#include "base/core/GBuffer.h"
#include "pdf/content/GOContent.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAStream.h"
#include "pdf/processing/GOContentGenerator.h"
#include "pdf/processing/GOContentSyntax.h"
#include "pdf/resources/GOResourceManager.h"
#include "support/ClassicPdf.h"
#include "support/PdfDocTestSupport.h"

namespace {

std::string Widths() {
    std::string w;
    for (int c = 32; c < 127; ++c) w += "600 ";
    return w;
}

std::string FontDict() {
    return "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /FirstChar 32 /LastChar 126 /Widths [" +
           Widths() +
           "] /FontDescriptor << /Type /FontDescriptor /FontName /Courier /Flags 33 /FontBBox [-23 -250 715 "
           "805] "
           "/ItalicAngle 0 /Ascent 629 /Descent -157 /CapHeight 562 /StemV 51 >> >>";
}

std::string Resources() {
    return "<< /Font << /F1 " + FontDict() +
           " >> /ExtGState << /GS1 << /Type /ExtGState /ca 0.5 >> /GS2 << /Type /ExtGState /CA 0.3 /LW 3 >> "
           ">> "
           "/ColorSpace << /CS0 [/CalRGB << /WhitePoint [0.9505 1 1.089] >>] >> "
           "/Properties << /MC0 << /Type /OCG /Name (Layer) >> >> >>";
}

std::string Page(const std::string& content, const std::string& resources) {
    return ClassicPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources " + resources +
             " /Contents 4 0 R >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"});
}

std::string Bytes(const GBuffer& b) { return std::string(b.GetData(), static_cast<size_t>(b.GetLength())); }

class GOContentGeneratorRoundTripTest : public PdfDocTest {
protected:
    GOContentGeneratorRoundTripTest() : PdfDocTest("vandrel-genround") {}

    // The page of file parsed and written back: its content and Resources.
    bool Regenerate(const std::string& file, std::string& content, std::string& resources) {
        GODocument doc{filetest::P(file)};
        GRef<GOPage> page = doc.GetPage(0);
        GOContent* parsed = page->GetContent();
        if (parsed == nullptr) return false;
        GOResourceManager* manager = page->GetResourceManager();
        GOContentGenerator generator(manager);
        parsed->Accept(&generator);
        content = Bytes(generator.GetResult());
        GBuffer dict;
        GOContentSyntax::AppendInlineObject(dict, manager->GetResourcesDict());
        resources = Bytes(dict);
        return true;
    }

    // mutool's trace, numbers rounded to 3 decimals.
    std::string Trace(const std::string& file) {
        std::string trace;
        if (!tooltest::RunTool("mutool trace '" + file + "' 2>/dev/null", trace)) return "";
        // The file's name is no part of the drawing.
        trace = std::regex_replace(trace, std::regex("<document filename=\"[^\"]*\">"), "<document>");
        static const std::regex number("-?[0-9]*\\.?[0-9]+");
        std::string rounded;
        size_t last = 0;
        for (std::sregex_iterator it(trace.begin(), trace.end(), number), end; it != end; ++it) {
            rounded += trace.substr(last, static_cast<size_t>(it->position()) - last);
            double v = std::round(std::stod(it->str()) * 1000) / 1000;
            if (v == 0) v = 0;
            char text[40];
            std::snprintf(text, sizeof text, "%.3f", v);
            rounded += text;
            last = static_cast<size_t>(it->position() + it->length());
        }
        return rounded + trace.substr(last);
    }
    std::string Gray(const std::string& file) {
        std::string out;
        if (!tooltest::RunTool("pdftoppm -gray -r 72 '" + file + "' 2>/dev/null", out)) return "";
        return out;
    }
};

TEST_F(GOContentGeneratorRoundTripTest, RegeneratedPagesDrawTheSame) {
    const struct {
        const char* name;
        const char* content;
    } cases[] = {
        {"paths",
         "1 0 0 rg 0 0 1 RG 2 w [3 2] 0 d 10 10 m 100 10 l 100 100 l h B 0.5 g 20 20 30 30 re f* "
         "0 0 m 5 5 5 5 10 0 c 12 3 20 0 20 0 c S 1 J 2 j 5 M 150 150 m 200 150 l 170 200 l s"},
        {"clips",
         "q 0 0 100 100 re W n 0.2 g 0 0 200 200 re f q 2 0 0 2 10 10 cm 0 0 20 20 re W* n 1 0 0 rg "
         "0 0 50 50 re f Q 0 1 0 rg 50 50 30 30 re f Q 0 0 1 rg 150 150 20 20 re f"},
        {"text",
         "BT /F1 12 Tf 1 0 0 1 20 100 Tm (Hello) Tj [(AB) -120 (C)] TJ 0 -14 Td (Next) Tj 2 Tr 0.5 w "
         "(Stroke) Tj ET BT /F1 20 Tf 3 Tc 2 Tw 150 Tz 5 Ts 50 50 Td (Wide one) Tj T* (x) ' ET"},
        {"extgstate", "/GS1 gs 1 0 0 rg 0 0 50 50 re f /GS2 gs 60 0 50 50 re S 0 0 1 rg 120 0 50 50 re f"},
        {"marked",
         "/OC /MC0 BDC 0 0 10 10 re f EMC /Span << /MCID 3 >> BDC BT /F1 10 Tf 5 50 Td (x) Tj ET EMC "
         "BX /Foo MP EX /P BMC 20 20 5 5 re f EMC"},
        {"textclip", "BT /F1 40 Tf 7 Tr 10 10 Td (CLIP) Tj ET 0 0 1 rg 0 0 300 300 re f"},
        {"spaces",
         "/CS0 cs 0.2 0.4 0.6 sc 0 0 50 50 re f /CS0 CS 1 0 0 SC 4 w 0 0 m 100 100 l S 0.5 0.1 0 0.2 k "
         "60 60 10 10 re f"},
        {"inline",
         "q 20 0 0 20 10 10 cm BI /W 2 /H 2 /CS /G /BPC 8 ID \x10\xf0\xa0\x30 EI Q "
         "q 40 0 0 20 100 100 cm BI /W 4 /H 2 /CS /RGB /BPC 8 /F /AHx ID "
         "ff0000 00ff00 0000ff 808080 000000 ffffff 102030 c0b0a0> EI Q 0 0 1 rg 5 5 5 5 re f"},
        {"matrices",
         "q 0.5 0 0 0.5 100 100 cm 0 0 100 100 re f Q q 0.7071 0.7071 -0.7071 0.7071 200 200 cm "
         "0 0 50 50 re S Q 1 0 0 1 10 10 cm 0 0 5 5 re f 3 0 0 3 0 0 cm 20 20 5 5 re f"},
    };
    const bool haveTrace = tooltest::RequireTool("mutool");
    const bool haveRender = tooltest::RequireTool("pdftoppm");
    const bool haveCheck = tooltest::RequireTool("qpdf");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string original = Write(std::string(c.name) + ".pdf", Page(c.content, Resources()));
        std::string content;
        std::string resources;
        ASSERT_TRUE(Regenerate(original, content, resources));
        ASSERT_FALSE(content.empty());
        const std::string regenerated = Write(std::string(c.name) + "-gen.pdf", Page(content, resources));
        if (haveCheck) {
            std::string check;
            EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + regenerated + "' 2>&1", check)) << check;
        }
        if (haveTrace) {
            const std::string before = Trace(original);
            ASSERT_FALSE(before.empty());
            EXPECT_EQ(Trace(regenerated), before) << content;
        }
        if (haveRender) {
            const std::string before = Gray(original);
            ASSERT_FALSE(before.empty());
            EXPECT_TRUE(Gray(regenerated) == before) << "the gray renderings differ\n" << content;
        }
        // The regenerated page, parsed and written again, gives its own bytes
        // but for the names of the ExtGStates made anew for every object.
        std::string again;
        std::string againResources;
        ASSERT_TRUE(Regenerate(regenerated, again, againResources));
        // Inline images are left out: their dictionaries come back in another
        // key order.
        static const std::regex made("/GS[0-9]+ gs");
        if (content.find("BI\n") == std::string::npos) {
            EXPECT_EQ(std::regex_replace(again, made, "/GS gs"), std::regex_replace(content, made, "/GS gs"));
        }
    }
}

// Generated pages of paths, rectangles, clips and colours written back give
// the bytes they have always given.
TEST_F(GOContentGeneratorRoundTripTest, GeneratedPagesRegenerateToKnownBytes) {
    const struct {
        const char* content;
        const char* regenerated;
    } rows[] = {
        {"0.5 w 1 0 0 RG 10 10 m 20 20 l 30 10 l 40 40 l S 0 0 1 rg 5 5 10 10 re f",
         "q\n1 0 0 RG\n0.5 w\n10 10 m\n20 20 l\n30 10 l\n40 40 l\nS\n0 0 1 rg\n5 5 10 10 re\nf\nQ\n"},
        {"0 0 m 1 0 l 1 1 2 2 3 3 c 2 2 3 3 v 4 4 5 5 y h s 2 J 0.2 g 1 1 m 9 9 l 9 1 l h f*",
         "q\n0 0 m\n1 0 l\n1 1 2 2 3 3 c\n2 2 3 3 v\n4 4 5 5 y\nh\nS\n0.2 sc\n1 1 m\n9 9 l\n9 1 "
         "l\nh\nf*\nQ\n"},
        {"q 0 0 100 100 re W n 5 5 m 50 50 l S Q 3 w 10 10 20 20 re 40 40 5 5 re B",
         "q\n0 0 100 100 re\nW\nn\n5 5 m\n50 50 l\nS\nQ\nq\n3 w\n10 10 20 20 re\n40 40 5 5 re\nB\nQ\n"},
        {"q 2 0 0 2 10 10 cm 0 0 m 10 0 l 10 10 l h 20 20 m 30 30 l S Q 0.3 0.4 0.5 RG 7 7 m 8 8 l S",
         "q\n2 0 0 2 10 10 cm\n0 0 m\n10 0 l\n10 10 l\nh\n20 20 m\n30 30 l\nS\nQ\nq\n0.3 0.4 0.5 RG\n7 7 "
         "m\n8 8 l\nS\nQ\n"},
    };
    for (const auto& row : rows) {
        std::string content, resources;
        ASSERT_TRUE(Regenerate(Write("known.pdf", Page(row.content, "<< >>")), content, resources));
        EXPECT_EQ(content, row.regenerated) << row.content;
    }
}

TEST_F(GOContentGeneratorRoundTripTest, InlineDataHoldingEIKeepsItsLength) {
    // Eight samples, the middle ones " EI ".
    const std::string data = std::string("\x01\x02 EI \x07\x08", 8);
    const std::string original = Write(
        "ei.pdf", Page("q 40 0 0 20 10 10 cm BI /W 4 /H 2 /CS /G /BPC 8 /L 8 ID " + data + " EI Q", "<< >>"));
    std::string content;
    std::string resources;
    ASSERT_TRUE(Regenerate(original, content, resources));
    EXPECT_NE(content.find("/L 8"), std::string::npos) << content;
    EXPECT_NE(content.find("ID\n" + data + "\nEI\n"), std::string::npos) << content;
    std::string again;
    ASSERT_TRUE(Regenerate(Write("ei-gen.pdf", Page(content, resources)), again, resources));
    EXPECT_EQ(again, content);
}

TEST_F(GOContentGeneratorRoundTripTest, GhostscriptPagesRegeneratedAndSavedRenderTheSame) {
    if (!tooltest::RequireTool("gs") || !tooltest::RequireTool("pdftoppm")) {
        TOOLTEST_ORACLE_UNAVAILABLE("ghostscript or pdftoppm is missing");
    }
    const std::string ps =
        Write("pages.ps",
              "%!PS\n/Helvetica findfont 14 scalefont setfont\n"
              "1 1 2 { /p exch def 72 700 moveto (Page ) show p 4 string cvs show\n"
              "0 1 9 { /i exch def 72 680 i 14 mul sub moveto (A line of text, number ) show "
              "i 4 string cvs show } for\n"
              "gsave 0.2 0.4 0.8 setrgbcolor 300 300 100 100 rectfill grestore\n"
              "gsave 3 setlinewidth [6 3] 0 setdash 1 0 0 setrgbcolor 100 100 moveto 200 250 "
              "lineto 300 100 lineto closepath stroke grestore\n"
              "gsave 400 500 translate 30 rotate 0.5 setgray 0 0 80 40 rectfill grestore\n"
              "gsave 50 50 200 200 rectclip 0 0.6 0 setrgbcolor 0 0 moveto 250 250 lineto 30 "
              "setlinewidth stroke grestore showpage } for\n");
    const std::string original = folder.Native("gs.pdf");
    std::string out;
    if (!tooltest::RunTool("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -sOutputFile='" + original +
                               "' '" + ps + "' 2>&1",
                           out)) {
        TOOLTEST_ORACLE_UNAVAILABLE("ghostscript failed: " + out);
    }
    const std::string saved = folder.Native("gs-regenerated.pdf");
    {
        GODocument doc{filetest::P(original)};
        for (int32_t i = 0; i < 2; ++i) {
            GRef<GOPage> page = doc.GetPage(i);
            GOContentGenerator generator(page->GetResourceManager());
            page->GetContent()->Accept(&generator);
            const GBuffer bytes = generator.GetResult();
            ASSERT_GT(bytes.GetLength(), 100);
            GADict streamDict(doc.GetGADoc(), kGADirect);
            GADict pageDict = page->GetDict();
            pageDict.Put(GName("Contents"),
                         GAStream(doc.GetGADoc(), streamDict, bytes, GArray<GAFilter>(), false));
        }
        doc.Save(GADocSaveParams(0, filetest::P(saved), 0, 0));
    }
    if (tooltest::RequireTool("qpdf")) {
        std::string check;
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + saved + "' 2>&1", check)) << check;
    }
    for (int page = 1; page <= 2; ++page) {
        std::string before;
        std::string after;
        const std::string range = " -f " + std::to_string(page) + " -l " + std::to_string(page) + " ";
        ASSERT_TRUE(tooltest::RunTool("pdftoppm -gray -r 50" + range + "'" + original + "'", before));
        ASSERT_TRUE(tooltest::RunTool("pdftoppm -gray -r 50" + range + "'" + saved + "'", after));
        EXPECT_TRUE(before == after) << "page " << page << " renders otherwise";
    }
    if (tooltest::RequireTool("mutool")) {
        EXPECT_EQ(Trace(saved), Trace(original));
    }
}

}  // namespace
