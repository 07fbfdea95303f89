#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "pdf/content/GOContent.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/processing/GOContentBounds.h"
#include "pdf/processing/GOPageSignature.h"
#include "support/ClassicPdf.h"
#include "support/FileTestSupport.h"
#include "support/PdfDocTestSupport.h"
#include "support/ToolTestSupport.h"

// Signatures and bounds of parsed pages against what ghostscript's bbox
// device and mupdf's trace see in the same files.

namespace {

// Courier with its box in the descriptor: the glyph boxes are the advance
// across and the font box's height.
const char* const kCourier =
    "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /FirstChar 32 /LastChar 126 /Widths [95*600] "
    "/FontDescriptor << /Type /FontDescriptor /FontName /Courier /Flags 33 /FontBBox [-23 -250 715 805] "
    "/ItalicAngle 0 /Ascent 805 /Descent -250 /CapHeight 562 /StemV 51 >> >>";

// One file of the pages' contents over the same resources: fonts F1 and F2
// (both Courier), gray images Im1 (1 by 1) and Im2 (2 by 2), a form Fm1 and
// an axial shading Sh1, a PostScript XObject PS1; each content a stream of its own.
std::string PagesPdf(const std::vector<std::string>& contents) {
    std::string widths;
    for (int i = 0; i < 95; ++i) widths += "600 ";
    std::string font = kCourier;
    font.replace(font.find("95*600"), 6, widths);
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "",
        font,
        font,
        "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
        "/Length 1 >>\nstream\n\x80\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 "
        "/Length 4 >>\nstream\n\x10\x20\x30\x40\nendstream",
        "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 14 >>\nstream\n0 0 10 10 re f\nendstream",
        "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 100 0] /Extend [true true] /Function << "
        "/FunctionType 2 /Domain [0 1] "
        "/C0 [0] /C1 [1] /N 1 >> >>",
        "<< /Type /XObject /Subtype /PS /Length 0 >>\nstream\n\nendstream"};
    const std::string resources =
        "<< /Font << /F1 3 0 R /F2 4 0 R >> /XObject << /Im1 5 0 R /Im2 6 0 R /Fm1 7 0 R /PS1 9 0 R >> "
        "/Shading << /Sh1 "
        "8 0 "
        "R >> >>";
    std::string kids;
    for (const std::string& content : contents) {
        const int number = static_cast<int>(objects.size()) + 1;
        kids += std::to_string(number) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + resources +
                          " /Contents " + std::to_string(number + 1) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                          "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(contents.size()) + " >>";
    return ClassicPdf(objects);
}

std::string Codes(const GOPageSignature& signature) {
    std::string out;
    for (int32_t i = 0; i < signature.GetCount(); ++i) out += std::to_string(signature.GetCode(i)) + " ";
    return out;
}

class PageStructureOracleTest : public PdfDocTest {
protected:
    PageStructureOracleTest() : PdfDocTest("vandrel-page-structure") {}
};

// Pages made the same way but for what is not recorded, and pages that
// differ in what is.
struct Pair {
    const char* name;
    const char* a;
    const char* b;
    bool equal;
};
const Pair kPairs[] = {
    {"coordinates", "10 10 m 50 50 l 90 10 l h f", "20 30 m 70 10 l 10 10 l h f", true},
    {"colours", "1 0 0 rg 0 0 10 10 re f", "0 0 1 0 k 0 0 10 10 re f", true},
    {"character codes", "BT /F1 10 Tf 10 10 Td (ABC) Tj ET", "BT /F1 10 Tf 10 10 Td (xyz) Tj ET", true},
    {"fonts and their names", "BT /F1 10 Tf (AB) Tj ET", "BT /F2 12 Tf (AB) Tj ET", true},
    {"marked-content tags", "/A BMC 0 0 5 5 re f EMC", "/Other BMC 0 0 5 5 re f EMC", true},
    {"line widths and dashes", "2 w 0 0 m 9 9 l S", "[3 1] 0 d 7 w 1 1 m 5 5 l S", true},
    {"image data and names", "q 9 0 0 9 0 0 cm /Im1 Do Q", "q 5 0 0 5 1 1 cm /Im2 Do Q", true},
    {"inline image data", "BI /W 1 /H 1 /CS /G /BPC 8 ID \x01 EI",
     "BI /W 2 /H 1 /CS /G /BPC 8 ID \xfe\x02 EI", true},
    {"an image and an inline image", "/Im1 Do", "BI /W 1 /H 1 /CS /G /BPC 8 ID \x01 EI", false},
    {"a form and an image", "/Fm1 Do", "/Im1 Do", false},
    {"a shading and a path", "0 0 9 9 re W n /Sh1 sh", "0 0 9 9 re W n 0 0 9 9 re f", false},
    {"an object's kind", "0 0 10 10 re f", "BT /F1 10 Tf (A) Tj ET", false},
    {"the glyph count", "BT /F1 10 Tf (AB) Tj ET", "BT /F1 10 Tf (ABC) Tj ET", false},
    {"the subpath count", "0 0 10 10 re f", "0 0 10 10 re 20 20 5 5 re f", false},
    {"a clip", "0 0 5 5 re W n 0 0 10 10 re f", "0 0 10 10 re f", false},
    {"a shared clip", "q 0 0 5 5 re W n 0 0 9 9 re f 1 1 2 2 re f Q",
     "q 0 0 5 5 re W n 0 0 9 9 re f Q q 0 0 5 5 re W n 1 1 2 2 re f Q", false},
    {"marked-content nesting", "/A BMC 0 0 5 5 re f EMC", "0 0 5 5 re f", false},
    {"a compatibility section", "BX 0 0 5 5 re f EX", "0 0 5 5 re f", false},
};

// The painting calls of a signature, and of each page of mupdf's trace.
std::string Painting(const GOPageSignature& signature) {
    std::string out;
    for (int32_t i = 0; i < signature.GetCount(); ++i) {
        const int32_t code = signature.GetCode(i);
        if (code == GOPageSignature::kPath) out += "path ";
        if (code == GOPageSignature::kText) out += "text ";
        if (code == GOPageSignature::kImage || code == GOPageSignature::kInlineImage) out += "image ";
        if (code == GOPageSignature::kShading) out += "shade ";
    }
    return out;
}

std::vector<std::string> TracePainting(const std::string& trace) {
    std::vector<std::string> pages;
    const std::regex call("<(page|fill_path|stroke_path|fill_text|stroke_text|fill_image|fill_shade)\\b");
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), call); it != std::sregex_iterator();
         ++it) {
        const std::string name = (*it)[1].str();
        if (name == "page")
            pages.emplace_back();
        else if (!pages.empty())
            pages.back() += name.substr(name.find('_') + 1) + " ";
    }
    return pages;
}

TEST_F(PageStructureOracleTest, SignaturesOfParsedPagesCompareByStructure) {
    const auto& rows = kPairs;
    std::vector<std::string> contents;
    for (const Pair& row : rows) {
        contents.push_back(row.a);
        contents.push_back(row.b);
    }
    const std::string path = Write("pairs.pdf", PagesPdf(contents));
    GODocument doc{filetest::P(path)};
    GOPageSignature a;
    GOPageSignature b;
    for (size_t i = 0; i < std::size(rows); ++i) {
        doc.GetPage(static_cast<int32_t>(2 * i))->ComputeSignature(a);
        doc.GetPage(static_cast<int32_t>(2 * i + 1))->ComputeSignature(b);
        EXPECT_TRUE(a.IsComplete() && b.IsComplete()) << rows[i].name;
        EXPECT_EQ(a.GetValue(0), static_cast<int32_t>(2 * i));
        EXPECT_EQ(a == b, rows[i].equal) << rows[i].name << ": " << Codes(a) << "/ " << Codes(b);
    }
}

TEST_F(PageStructureOracleTest, EveryKindOfRecordFromAParsedPage) {
    const std::string content =
        "/Tag BMC 0 0 10 10 re f EMC /Pt MP\n"
        // Two clips in a row make a group; a clip met again is referred to.
        "q 0 0 100 100 re W n 10 10 50 50 re W n 5 5 m 20 20 l S q 1 1 5 5 re W n 2 2 m 3 3 l S Q 6 6 m 7 7 "
        "l S Q\n"
        // Glyphs kept as a clip.
        "q BT 7 Tr /F1 10 Tf 0 0 Td (AB) Tj ET 0 0 10 10 re f Q\n"
        "BT /F1 10 Tf (A) Tj ET /Im1 Do /Fm1 Do /PS1 Do BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI\n"
        "0 0 9 9 re W n /Sh1 sh BX unknown 0 0 1 1 re f EX (showpage) PS\n";
    const std::string path = Write("kinds.pdf", PagesPdf({content}));
    GODocument doc{filetest::P(path)};
    GOPageSignature signature;
    doc.GetPage(0)->ComputeSignature(signature);
    EXPECT_TRUE(signature.IsComplete());
    EXPECT_EQ(Codes(signature),
              "13 15 25 27 19 17 28 26 24 "         // the marked path, the point
              "0 20 6 20 6 1 19 17 "                // the group
              "0 34 34 20 6 1 19 17 "               // a copy of it that adds clip B
              "34 19 17 "                           // the group again
              "7 19 17 "                            // the glyph clip and what it clips
              "33 21 22 9 11 19 17 12 10 8 23 "     // no clip; the text, images, form
              "20 6 31 29 32 19 17 30 35 16 14 ");  // the shading, the section, PS
    // What the records stand for.
    for (int32_t i = 0; i < signature.GetCount(); ++i) {
        const int32_t code = signature.GetCode(i);
        GOObject* object = signature.GetObject(i);
        const bool none = code == 1 || code == 3 || code == 10 || code == 12 || code == 14 || code == 16 ||
                          (code >= 26 && code <= 30) || code == 33 || code == 34 || (code == 25 && i == 2);
        EXPECT_EQ(object == nullptr, none) << "record " << i << ", code " << code;
    }
}

TEST_F(PageStructureOracleTest, ElementsComeInTheOrderOfMupdfsDrawingCalls) {
    if (!tooltest::RequireTool("mutool")) TOOLTEST_ORACLE_UNAVAILABLE("mutool");
    const std::string content =
        "0 0 1 rg 10 10 100 50 re f\n"
        "q 20 20 200 200 re W n BT /F1 12 Tf 30 30 Td (0abc0) Tj ET Q\n"
        "1 0 0 RG 2 w 50 300 m 200 300 l S\n"
        "/Tag BMC BT /F2 10 Tf 40 500 Td (0de0) Tj ET EMC\n"
        "q 100 100 300 300 re W n 10 600 m 100 700 l 150 600 l h f\n"
        "BX 0.5 g 300 300 50 50 re f EX Q\n"
        "BT /F1 9 Tf 300 700 Td (0f0) Tj ET BT /F1 9 Tf 300 680 Td (0g0) Tj ET\n"
        "q 50 0 0 50 400 100 cm /Im2 Do Q q 20 0 0 20 10 10 cm BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI Q\n"
        "q 400 400 100 100 re W n /Sh1 sh Q\n";
    const std::string path = Write("order.pdf", PagesPdf({content}));
    std::string trace;
    ASSERT_TRUE(tooltest::RunTool("mutool draw -F trace -o - '" + path + "' 2>/dev/null", trace));
    const std::vector<std::string> theirs = TracePainting(trace);
    ASSERT_EQ(theirs.size(), 1u) << trace;
    GODocument doc{filetest::P(path)};
    GOPageSignature signature;
    doc.GetPage(0)->ComputeSignature(signature);
    EXPECT_EQ(Painting(signature), "path text path text path path text text image image shade ");
    EXPECT_EQ(Painting(signature), theirs[0]) << trace;

    // The pages of the pairs, but for the form, whose content stays empty
    // until forms are read.
    std::vector<std::string> contents;
    for (const Pair& pair : kPairs) {
        for (const char* content : {pair.a, pair.b})
            if (std::string(content).find("Fm1") == std::string::npos) contents.push_back(content);
    }
    const std::string pairs = Write("pairs-order.pdf", PagesPdf(contents));
    ASSERT_TRUE(tooltest::RunTool("mutool draw -F trace -o - '" + pairs + "' 2>/dev/null", trace));
    const std::vector<std::string> traced = TracePainting(trace);
    ASSERT_EQ(traced.size(), contents.size());
    GODocument pairsDoc{filetest::P(pairs)};
    for (size_t i = 0; i < contents.size(); ++i) {
        pairsDoc.GetPage(static_cast<int32_t>(i))->ComputeSignature(signature);
        EXPECT_EQ(Painting(signature), traced[i]) << contents[i];
    }
}

// The ink box of every page by ghostscript's bbox device; empty pages give
// the empty box.
std::vector<GRect> GhostscriptBoxes(const std::string& path) {
    std::string out;
    tooltest::RunTool("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox '" + path + "' 2>&1", out);
    std::vector<GRect> boxes;
    const std::regex line("%%HiResBoundingBox: ([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        boxes.push_back(
            GRect{std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return boxes;
}

TEST_F(PageStructureOracleTest, BoundsAgreeWithGhostscriptsInk) {
    if (!tooltest::RequireTool("gs")) TOOLTEST_ORACLE_UNAVAILABLE("gs");
    // Vector pages give the ink's box within half a point. Text boxes are
    // glyph boxes: they hold the ink (lines begin and end with a glyph
    // inside its advance) without being much larger.
    struct Row {
        const char* content;
        bool text;
    } rows[] = {
        {"0 0 1 rg 100 100 200 150 re f 350 420 m 450 420 l 400 500 l h f", false},
        // A curve's extremes lie between its control points.
        {"200 200 m 260 400 340 0 400 200 c 400 150 l 200 150 l h f", false},
        // Rectangles stroked with mitred corners, under a matrix.
        {"1 0 0 RG 6 w 100 100 300 200 re S q 2 0 0 1 50 400 cm 4 w 10 10 80 40 re S Q", false},
        // A clip cuts the fill; a nested clip cuts it further.
        {"q 150 150 200 200 re W n 0 0 612 792 re f Q q 50 50 100 500 re W n 70 60 330 640 re f Q", false},
        // A clip by a curve: the circle's box.
        {"q 300 400 m 300 455 255 500 200 500 c 145 500 100 455 100 400 c 100 345 145 300 200 300 c 255 300 "
         "300 345 300 400 c W n 0 0 612 792 re f Q",
         false},
        // A path clipped away entirely beside one that is not; nothing at all.
        {"q 10 10 20 20 re W n 100 100 50 50 re f Q 400 400 30 30 re f", false},
        {"q 10 10 20 20 re W n 100 100 50 50 re f Q", false},
        // Images fill their unit square; a shading its clip.
        {"q 100 0 0 50 200 300 cm /Im2 Do Q q 0 30 -30 0 100 100 cm BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI Q",
         false},
        {"q 150 160 100 50 re W n /Sh1 sh Q q 300 300 50 50 re W n q 0.5 0 0 0.5 0 0 cm 300 300 400 400 re W "
         "n 1 0 0 "
         "1 -100 0 cm /Im1 Do Q Q",
         false},
        {"BT /F1 12 Tf 72 700 Td (0quick brown fox0) Tj 0 -40 Td (0jumps0) Tj ET", true},
        {"BT /F2 30 Tf 2 Tr 3 w 100 100 Td (0Ag0) Tj ET", true},
        {"BT /F1 20 Tf 0.9 0.3 -0.3 0.9 200 300 Tm 150 Tz (0xyz0) Tj ET", true},
        {"q 80 690 40 30 re W n BT /F1 12 Tf 72 700 Td (0clipped text0) Tj ET Q", true},
    };
    std::vector<std::string> contents;
    for (const Row& row : rows) contents.push_back(row.content);
    const std::string path = Write("bounds.pdf", PagesPdf(contents));
    const std::vector<GRect> ink = GhostscriptBoxes(path);
    if (ink.size() != contents.size()) TOOLTEST_ORACLE_UNAVAILABLE("gs gave " << ink.size() << " boxes");
    GODocument doc{filetest::P(path)};
    for (size_t i = 0; i < contents.size(); ++i) {
        GRect ours;
        GOGetContentBounds(ours, *doc.GetPage(static_cast<int32_t>(i))->GetContent());
        const GRect& theirs = ink[i];
        if (theirs == GRect{}) {
            EXPECT_EQ(ours, GRect{}) << rows[i].content;
        } else if (!rows[i].text) {
            EXPECT_NEAR(ours.x0, theirs.x0, 0.5) << rows[i].content;
            EXPECT_NEAR(ours.y0, theirs.y0, 0.5) << rows[i].content;
            EXPECT_NEAR(ours.x1, theirs.x1, 0.5) << rows[i].content;
            EXPECT_NEAR(ours.y1, theirs.y1, 0.5) << rows[i].content;
        } else {
            EXPECT_LE(ours.x0, theirs.x0 + 0.5) << rows[i].content;
            EXPECT_LE(ours.y0, theirs.y0 + 0.5) << rows[i].content;
            EXPECT_GE(ours.x1, theirs.x1 - 0.5) << rows[i].content;
            EXPECT_GE(ours.y1, theirs.y1 - 0.5) << rows[i].content;
            EXPECT_LT((ours.x1 - ours.x0) * (ours.y1 - ours.y0),
                      4 * (theirs.x1 - theirs.x0) * (theirs.y1 - theirs.y0))
                << rows[i].content;
        }
    }
}

}  // namespace
