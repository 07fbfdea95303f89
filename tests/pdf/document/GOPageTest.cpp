/*
 * Checks what a page reads and writes: its boxes, rotation, matrix, group, annotations and beads,
 * and how the document caches pages. Most tests build a small PDF from a list of object strings,
 * where an object's number is its place in the list counted from 1, then open it and compare plain
 * values. Tests of single edits instead put a GOPage straight on an empty document. Failures are
 * compared by code through CodeOf: 1119000 for a missing MediaBox or a page index out of range,
 * 1000000 for chains that loop, 1122100 and 1122101 for refused rights. Where pdfinfo or pdftoppm
 * is at hand, its answers are compared as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "base/core/GException.h"
#include "base/core/GMatrix.h"
#include "base/core/GRect.h"
#include "base/core/GSignal.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentCatalog.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/interactive/GOAnnotation.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"
#include "support/ClassicPdf.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

using testsupport::CodeOf;

// Pages{Media 0 0 612 792, Crop 10 10 600 780, Rotate 90, TrimBox (ignored)}
// over Pages{2 pages} and three pages of their own boxes.
std::string BoxesPdf() {
    // The root's Count of 5 covers four Kids, because object 3 is itself a node with two pages.
    // Pages 1 to 5 are therefore objects 4 to 8, and only pages 1 and 2 pass through the inner
    // node and its MediaBox.
    return ClassicPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count 5 /Kids [3 0 R 6 0 R 7 0 R 8 0 R] /MediaBox [0 0 612 792] "
        "/CropBox [10 10 290 390] /Rotate 90 /TrimBox [1 1 2 2] >>",
        "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [4 0 R 5 0 R] /MediaBox [0 0 500 700] >>",
        // Inherits everything from the two nodes: media of the inner one.
        "<< /Type /Page /Parent 3 0 R >>",
        // Its own MediaBox; a TrimBox partly outside; a BleedBox wholly out.
        "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 300 400] /TrimBox [-20 -20 200 200] /CropBox [-5 5 250 "
        "350] "
        "/BleedBox [500 500 600 600] /Rotate 0 >>",
        // Only a MediaBox of its own, upside down, turned 270.
        "<< /Type /Page /Parent 2 0 R /MediaBox [400 600 0 0] /Rotate 270 >>",
        // Art and Trim boxes of its own, a CropBox sticking out of the media.
        "<< /Type /Page /Parent 2 0 R /CropBox [-5 -5 700 900] /ArtBox [20 20 100 100] "
        "/TrimBox [30 30 300 300] /Rotate 180 >>",
        "<< /Type /Page /Parent 2 0 R /Rotate 0 /MediaBox [0 0 595 842] /UserUnit 2 >>",
    });
}

class GOPageTest : public PdfDocTest {
protected:
    GOPageTest() : PdfDocTest("gopage") {}
};

// Listens for as long as it lives: the constructor connects both receivers and the destructor
// disconnects them, so no signal reaches a dead object. It must be made before the action whose
// signals are to be counted.
struct Signals : GReceiver<GOPageBoxSignal>, GReceiver<GRef<GOPage>> {
    Signals() {
        GReceiver<GOPageBoxSignal>::Connect(GOPage::kBoxChangedSignal);
        GReceiver<GRef<GOPage>>::Connect(GOPage::kReleasedSignal);
    }
    ~Signals() override {
        GReceiver<GOPageBoxSignal>::Disconnect(GOPage::kBoxChangedSignal);
        GReceiver<GRef<GOPage>>::Disconnect(GOPage::kReleasedSignal);
    }
    // The tests here look only at how many box signals arrived, not at the value kept.
    void Receive(int32_t, const GOPageBoxSignal& message) override { boxes.push_back(message.second); }
    void Receive(int32_t, const GRef<GOPage>& page) override { released.push_back(page.Get()); }
    std::vector<int32_t> boxes;
    // Bare addresses that hold no reference. The page may be gone once its release was signalled,
    // so compare these pointers and do not follow them.
    std::vector<GOPage*> released;
};

// Two decimals are what pdfinfo prints for boxes, so the results can be compared as text. A
// negative zero would print as -0.00 and differ, which is why rotated boxes go through Clean
// first.
std::string Rect(const GRect& r) {
    char text[128];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f %.2f", r.x0, r.y0, r.x1, r.y1);
    return text;
}

// Turns tiny remainders of a rotation, and negative zero, into plain 0, so that a transformed box
// can be compared with whole numbers or printed by Rect. Values of 1e-9 and more are left as they
// are.
GRect Clean(GRect r) {
    for (double* v : {&r.x0, &r.y0, &r.x1, &r.y1})
        if (std::fabs(*v) < 1e-9) *v = 0;
    return r;
}

}  // namespace

// Builds one text with a line for each box of the five pages, checks chosen lines against the
// fixture, then compares the whole text with pdfinfo's. Boxes are read with clipping on, as the
// true argument asks.
TEST_F(GOPageTest, BoxesReadAsPdfinfoReadsThem) {
    const std::string path = Write("boxes.pdf", BoxesPdf());
    GODocument doc{filetest::P(path)};
    // Indexed by box type. Types start at 1, so slot 0 only fills the place.
    const char* names[] = {"", "MediaBox", "CropBox", "ArtBox", "TrimBox", "BleedBox"};
    std::string ours;
    for (int i = 0; i < 5; ++i) {
        GRef<GOPage> page = doc.GetPage(i);
        // Not the numeric order: media, crop, bleed, trim, art is the order in which pdfinfo lists
        // them, and the final comparison of the two texts depends on it.
        for (int type : {1, 2, 5, 4, 3}) {
            char line[160];
            std::snprintf(line, sizeof line, "Page %d %s: %s\n", i + 1, names[type],
                          Rect(page->GetPageBox(type, true)).c_str());
            ours += line;
        }
    }
    // The values the fixture means, beside the tool: inheritance from both
    // nodes, TrimBox on a node ignored, clipping to the MediaBox, fallbacks.
    EXPECT_NE(ours.find("Page 1 MediaBox: 0.00 0.00 500.00 700.00"), std::string::npos) << ours;
    // The root's TrimBox [1 1 2 2] is not inherited. With no TrimBox of its own, the page falls
    // back to its CropBox, which does come from the root: 10 10 290 390.
    EXPECT_NE(ours.find("Page 1 TrimBox: 10.00 10.00 290.00 390.00"), std::string::npos) << ours;
    // The stored [-5 5 250 350] is cut to the MediaBox [0 0 300 400], so only the left edge moves,
    // from -5 to 0.
    EXPECT_NE(ours.find("Page 2 CropBox: 0.00 5.00 250.00 350.00"), std::string::npos) << ours;
    EXPECT_NE(ours.find("Page 2 TrimBox: 0.00 0.00 200.00 200.00"), std::string::npos) << ours;
    // The stored [400 600 0 0] has its corners swapped, and reading puts the smaller values first.
    EXPECT_NE(ours.find("Page 3 MediaBox: 0.00 0.00 400.00 600.00"), std::string::npos) << ours;
    // The stored [-5 -5 700 900] sticks out on all four sides of the inherited MediaBox, so
    // clipping leaves exactly that MediaBox. The BleedBox below has no entry and falls back to the
    // same result.
    EXPECT_NE(ours.find("Page 4 CropBox: 0.00 0.00 612.00 792.00"), std::string::npos) << ours;
    EXPECT_NE(ours.find("Page 4 ArtBox: 20.00 20.00 100.00 100.00"), std::string::npos) << ours;
    EXPECT_NE(ours.find("Page 4 BleedBox: 0.00 0.00 612.00 792.00"), std::string::npos) << ours;
    // A box wholly outside the MediaBox reads as the empty rectangle here;
    // pdfinfo clips it to a degenerate one at the MediaBox's corner.
    const std::string outside = "Page 2 BleedBox: 0.00 0.00 0.00 0.00\n";
    const size_t at = ours.find(outside);
    ASSERT_NE(at, std::string::npos) << ours;
    // This line leaves our text here, and its counterpart is skipped in the loop over pdfinfo's
    // output. The remaining 24 lines must then agree in content and order.
    ours.erase(at, outside.size());
    // The checks above need no tool. The comparison of the boxes and that of the rotation below
    // are left out without pdfinfo.
    if (!tooltest::RequireTool("pdfinfo")) return;
    std::string theirs = tooltest::RunCommand("pdfinfo -box -f 1 -l 5 '" + path + "'");
    std::string normalised;
    // pdfinfo pads its columns with a varying number of spaces. The groups take page, box name and
    // four numbers, which are joined again with single spaces to match our lines. Output lines
    // that name no box do not match and drop out.
    const std::regex line(
        R"(Page +(\d+) (MediaBox|CropBox|BleedBox|TrimBox|ArtBox): +(\S+) +(\S+) +(\S+) +(\S+))");
    for (std::sregex_iterator it(theirs.begin(), theirs.end(), line), end; it != end; ++it) {
        const std::string text = "Page " + (*it)[1].str() + " " + (*it)[2].str() + ": " + (*it)[3].str() +
                                 " " + (*it)[4].str() + " " + (*it)[5].str() + " " + (*it)[6].str() + "\n";
        if (text.rfind("Page 2 BleedBox: 300.00 400.00 300.00 400.00", 0) == 0) continue;
        normalised += text;
    }
    EXPECT_EQ(ours, normalised);
    // Rotation as pdfinfo reads it.
    const std::string rot = tooltest::RunCommand("pdfinfo -f 1 -l 5 '" + path + "' | grep rot");
    for (int i = 0; i < 5; ++i) {
        const std::regex pattern("Page +" + std::to_string(i + 1) + R"( rot: +(\d+))");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(rot, m, pattern)) << rot;
        // The fixture uses only 0, 90, 180 and 270, so the comparison does not depend on how
        // larger angles are reduced. GetRotate itself gives the stored number back, such as 450 in
        // the next test.
        EXPECT_EQ(std::stoi(m[1].str()), doc.GetPage(i)->GetRotate());
    }
}

TEST_F(GOPageTest, DefaultMatrixAndPageSpace) {
    GODocument doc(1);
    GRef<GOPage> page(new GOPage(&doc, GRect{0, 0, 612, 792}));
    EXPECT_EQ(page->GetDefaultMatrix(), (GMatrix{1, 0, 0, 1, 0, 0}));
    page->SetRotate(90);
    // With this matrix a point (x, y) lands on (y, 612 - x). The corner (612, 0) goes to the
    // origin and (0, 792) to (792, 612), so the turned page again starts at 0, 0. The offset 612
    // is the width before turning.
    EXPECT_EQ(page->GetDefaultMatrix(), (GMatrix{0, -1, 1, 0, 0, 612}));
    page->SetUserUnit(2);
    // The user unit scales the whole matrix, offset included: 612 * 2 = 1224. The rotation matrix
    // checked next leaves the unit out and keeps 612.
    EXPECT_EQ(page->GetDefaultMatrix(), (GMatrix{0, -2, 2, 0, 0, 1224}));
    EXPECT_EQ(page->GetRotationMatrix(), (GMatrix{0, -1, 1, 0, 0, 612}));
    // Removed before the box is read in page space, so that the expected size is the bare turned
    // page, 792 by 612.
    page->RemoveUserUnit();
    EXPECT_EQ(Clean(page->GetPageBox(GOPage::kMediaBox, false, GOPage::kPageSpace)), (GRect{0, 0, 792, 612}));
    // Stored values come back unnormalised; 450 takes the general formula.
    GADict(page->GetDict()).Put(GODocumentKey::kRotate, GANumber(doc.GetGADoc(), kGADirect, 450));
    EXPECT_EQ(page->GetRotate(), 450);
    const GMatrix m = page->GetDefaultMatrix();
    // 450 is one full turn plus 90, so the result is that of 90 degrees, but only to within
    // rounding. Hence the tolerance here, where the plain 90 above is compared directly.
    EXPECT_NEAR(m.b, -1, 1e-12);
    EXPECT_NEAR(m.f, 612, 1e-9);
    GADict(page->GetDict()).Put(GODocumentKey::kRotate, GANumber(doc.GetGADoc(), kGADirect, -720));
    EXPECT_EQ(page->GetDefaultMatrix(), GMatrix());

    // Rectangle transforms.
    GRect empty;
    // Transform changes the rectangle itself and also returns it. An empty rectangle does not stay
    // empty even under the identity: it grows by about 1.6e-8 on every side, while the 10 by 10
    // square below keeps its size.
    empty.Transform(GMatrix());
    EXPECT_EQ(empty, (GRect{-1.5999999999999998e-8, -1.5999999999999998e-8, 1.5999999999999998e-8,
                            1.5999999999999998e-8}));
    GRect square{0, 0, 10, 10};
    EXPECT_EQ(square.Transform(GMatrix()), (GRect{0, 0, 10, 10}));
    const double inf = std::numeric_limits<double>::infinity();
    // Multiplying infinity by a zero matrix entry gives NaN, so plain arithmetic would spoil this
    // box. The quarter turn must carry the endless x range over to y and leave x at 0 to 10.
    GRect band{-inf, 0, inf, 10};
    EXPECT_EQ(band.Transform(GMatrix{0, -1, 1, 0, 0, 0}), (GRect{0, -inf, 10, inf}));
}

TEST_F(GOPageTest, ClassifyBoxSizeAndRenderedSizes) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Count 4 /Kids [3 0 R 4 0 R 5 0 R 6 0 R] >>"};
    // Four pages with the same MediaBox, objects 3 to 6, so page index i is turned by 90 * i
    // degrees.
    for (int r : {0, 90, 180, 270})
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Rotate " +
                          std::to_string(r) + " >>");
    const std::string path = Write("turned.pdf", ClassicPdf(objects));
    GODocument doc{filetest::P(path)};
    // Accepts only the upright shape, within one unit each way. The results below are 581 for the
    // pages at 0 and 180, 580 for the one turned by 90, and 582 when the test matches nothing.
    auto a4 = [](double w, double h) { return std::fabs(w - 595) < 1 && std::fabs(h - 842) < 1; };
    auto letter = [](double w, double h) { return std::fabs(w - 612) < 1 && std::fabs(h - 792) < 1; };
    EXPECT_EQ(doc.GetPage(0)->ClassifyBoxSize(GOPage::kMediaBox, a4), 581);
    EXPECT_EQ(doc.GetPage(1)->ClassifyBoxSize(GOPage::kMediaBox, a4), 580);
    EXPECT_EQ(doc.GetPage(2)->ClassifyBoxSize(GOPage::kMediaBox, a4), 581);
    EXPECT_EQ(doc.GetPage(1)->ClassifyBoxSize(GOPage::kCropBox, letter), 582);
    if (!tooltest::RequireTool("pdftoppm")) return;
    for (int i = 0; i < 4; ++i) {
        const std::string out = folder.Native("r" + std::to_string(i));
        // At 72 dots per inch one pixel is one point, so the image size can be compared directly
        // with the box. The singlefile option keeps the page number out of the file name, which is
        // read back as the stem plus .ppm.
        tooltest::RunCommand("pdftoppm -r 72 -f " + std::to_string(i + 1) + " -l " + std::to_string(i + 1) +
                             " -singlefile '" + path + "' '" + out + "'");
        const std::string image = filetest::ReadFile(out + ".ppm");
        std::remove((out + ".ppm").c_str());
        std::smatch m;
        // A binary PPM starts with P6, the width and the height, which is all that is needed here.
        const std::regex header(R"(^P6\s+(\d+)\s+(\d+))");
        ASSERT_TRUE(std::regex_search(image, m, header)) << "page " << i;
        // Read in page space, the box has the rotation applied: 595 by 842 for pages 0 and 2, 842
        // by 595 for pages 1 and 3.
        const GRect shown = doc.GetPage(i)->GetPageBox(GOPage::kCropBox, true, GOPage::kPageSpace);
        EXPECT_EQ(std::stoi(m[1].str()), static_cast<int>(std::lround(shown.x1 - shown.x0))) << "page " << i;
        EXPECT_EQ(std::stoi(m[2].str()), static_cast<int>(std::lround(shown.y1 - shown.y0))) << "page " << i;
    }
}

TEST_F(GOPageTest, SetRemoveAndAdjustBoxes) {
    // Each edit runs on a fresh page of 612 by 792 with only a MediaBox. The fields are what the
    // three boxes read as afterwards, whether a CropBox entry exists, and how many box signals the
    // edit sent.
    struct Case {
        const char* name;
        std::function<void(GOPage&)> edit;
        GRect media, crop, trim;
        bool hasCrop;
        size_t signals;
    };
    const std::vector<Case> cases = {
        {"crop set",
         [](GOPage& p) {
             p.SetPageBox(GOPage::kCropBox, {10, 10, 100, 100}, false);
         },
         {0, 0, 612, 792},
         {10, 10, 100, 100},
         {10, 10, 100, 100},
         true,
         1},
        {"smaller media clips an overlapping crop",
         [](GOPage& p) {
             p.SetPageBox(GOPage::kCropBox, {10, 10, 500, 500}, false);
             // The new MediaBox cuts the CropBox to [10 10 300 300]. That makes three signals: one
             // for the CropBox set first, one for the MediaBox, one for the CropBox changed with
             // it.
             p.SetPageBox(GOPage::kMediaBox, {0, 0, 300, 300}, true);
         },
         {0, 0, 300, 300},
         {10, 10, 300, 300},
         {10, 10, 300, 300},
         true,
         3},
        {"smaller media removes a crop wholly outside",
         [](GOPage& p) {
             p.SetPageBox(GOPage::kCropBox, {400, 400, 500, 500}, false);
             // The CropBox starts at 400 and the new MediaBox ends at 300, so nothing of it is
             // left. Its entry is removed rather than stored empty, and the CropBox then reads as
             // the MediaBox. The removal is the third signal.
             p.SetPageBox(GOPage::kMediaBox, {0, 0, 300, 300}, true);
         },
         {0, 0, 300, 300},
         {0, 0, 300, 300},
         {0, 0, 300, 300},
         false,
         3},
        {"a trim box sticking out grows the media, never shrinks it",
         [](GOPage& p) {
             // The MediaBox becomes the union of both: left -10 and top 900 come from the TrimBox,
             // bottom 0 and right 612 stay. One signal is for the TrimBox and one for the
             // MediaBox.
             p.SetPageBox(GOPage::kTrimBox, {-10, 20, 100, 900}, true);
         },
         {-10, 0, 612, 900},
         {-10, 0, 612, 900},
         {-10, 20, 100, 900},
         false,
         2},
        {"inside boxes leave the media",
         [](GOPage& p) {
             p.SetPageBox(GOPage::kTrimBox, {10, 20, 100, 200}, true);
         },
         {0, 0, 612, 792},
         {0, 0, 612, 792},
         {10, 20, 100, 200},
         false,
         1},
        {"media box is never removed",
         [](GOPage& p) { p.RemovePageBox(GOPage::kMediaBox); },
         {0, 0, 612, 792},
         {0, 0, 612, 792},
         {0, 0, 612, 792},
         false,
         1},
        {"transform",
         [](GOPage& p) {
             // Only the MediaBox exists, so one entry is scaled and one signal sent. Crop and trim
             // follow because they fall back to it.
             p.TransformPageBoxes(GMatrix{2, 0, 0, 2, 0, 0});
         },
         {0, 0, 1224, 1584},
         {0, 0, 1224, 1584},
         {0, 0, 1224, 1584},
         false,
         1},
    };
    for (const Case& c : cases) {
        GODocument doc(1);
        GRef<GOPage> page(new GOPage(&doc, GRect{0, 0, 612, 792}));
        // Made after the page and before the edit, so that only the signals of the edit are
        // counted.
        Signals seen;
        c.edit(*page);
        EXPECT_EQ(page->GetPageBox(GOPage::kMediaBox), c.media) << c.name;
        EXPECT_EQ(page->GetPageBox(GOPage::kCropBox), c.crop) << c.name;
        EXPECT_EQ(page->GetPageBox(GOPage::kTrimBox), c.trim) << c.name;
        EXPECT_EQ(page->HasPageBox(GOPage::kCropBox), c.hasCrop) << c.name;
        EXPECT_EQ(seen.boxes.size(), c.signals) << c.name;
    }
    // A real box kept behind an alternate one comes back.
    GODocument doc(1);
    GRef<GOPage> page(new GOPage(&doc, GRect{0, 0, 612, 792}));
    page->SetAltPageBox(GOPage::kMediaBox, GRect{0, 0, 100, 100});
    // A second alternate box must not push the first one into the place of the kept real box. If
    // it did, reading would give 0 0 100 100 instead of the full page.
    page->SetAltPageBox(GOPage::kMediaBox, GRect{0, 0, 50, 50});
    EXPECT_EQ(page->GetPageBox(GOPage::kMediaBox), (GRect{0, 0, 612, 792})) << "the first real box stays";
    EXPECT_TRUE(page->GetViewModeDict().IsValid());
    page->ResolveAltBox(GOPage::kMediaBox);
    EXPECT_EQ(page->GetPageBox(GOPage::kMediaBox), (GRect{0, 0, 612, 792}));
    // Bringing back the only alternate box also removes the dictionary that held the kept one.
    EXPECT_FALSE(page->GetViewModeDict().IsValid());
    // A fallback table with a cycle still reads.
    GOPageBoxFallbacks cycle;
    // Crop falls back to art and art to crop. IsValid reports the loop but SetBoxFallbacks still
    // takes the table, so reading has to stop by itself and ends at the MediaBox.
    cycle.Set(GOPage::kCropBox, GOPage::kArtBox);
    cycle.Set(GOPage::kArtBox, GOPage::kCropBox);
    EXPECT_FALSE(cycle.IsValid());
    EXPECT_TRUE(GOPageBoxFallbacks().IsValid());
    page->SetBoxFallbacks(cycle);
    EXPECT_EQ(page->GetPageBox(GOPage::kArtBox), (GRect{0, 0, 612, 792}));
    // No MediaBox anywhere.
    GADict bare(doc.GetGADoc(), kGAIndirect);
    GRef<GOPage> broken(new GOPage(&doc, bare, 0));
    // The CropBox was asked for, but with no entry and no parent it falls back to the MediaBox,
    // and the lack of that is what fails.
    EXPECT_EQ(CodeOf([&] { broken->GetPageBox(GOPage::kCropBox); }), 1119000);
}

TEST_F(GOPageTest, PageEntries) {
    const std::string path = Write(
        "entries.pdf",
        ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                    "<< /Type /Pages /Count 3 /Kids [3 0 R 4 0 R 5 0 R] /Rotate 270 >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Group << /S /Transparency /I 5 >> "
                    "/PieceInfo << /A << >> /B << >> >> /Annots [6 0 R 7 0 R] >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Rotate 450 /UserUnit 3 "
                    "/Group << /K true /I false /CS /Pattern >> >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Group << >> >>",
                    "<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] >>",
                    "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /P 4 0 R >>"}));
    GODocument doc{filetest::P(path)};
    GRef<GOPage> p0 = doc.GetPage(0);
    GRef<GOPage> p1 = doc.GetPage(1);
    GRef<GOPage> p2 = doc.GetPage(2);
    EXPECT_EQ(p0->GetRotate(), 270) << "inherited";
    EXPECT_EQ(p1->GetRotate(), 450) << "as stored";
    double unit = 0;
    // False means that the page has no UserUnit. The variable is set to the default 1 all the
    // same, replacing the 0 it started with.
    EXPECT_FALSE(p0->GetUserUnit(unit));
    EXPECT_EQ(unit, 1);
    EXPECT_EQ(p1->GetUserUnit(), 3);
    EXPECT_TRUE(p0->IsTransparencyGroup());
    EXPECT_TRUE(p0->IsIsolatedGroup()) << "an I that is not boolean reads as isolated";
    EXPECT_FALSE(p0->IsKnockoutGroup());
    EXPECT_FALSE(p1->IsTransparencyGroup());
    EXPECT_TRUE(p1->IsKnockoutGroup());
    EXPECT_FALSE(p1->IsIsolatedGroup());
    EXPECT_EQ(p1->GetGroupColorSpace(), nullptr) << "a pattern space is no group space";
    // With no entries in the Group, isolated defaults to true and knockout to false.
    EXPECT_TRUE(p2->IsIsolatedGroup());
    EXPECT_FALSE(p2->IsKnockoutGroup());
    GArray<GBuffer> keys;
    p0->GetPieceInfoKeys(keys);
    EXPECT_EQ(keys.GetCount(), 2);
    EXPECT_TRUE(p0->HasPieceInfo());
    p0->RemovePieceInfoEntry("A");
    // The same array is used again and must hold 1 key, not 3, so the call replaces earlier
    // contents.
    p0->GetPieceInfoKeys(keys);
    EXPECT_EQ(keys.GetCount(), 1);

    ASSERT_EQ(p0->GetAnnotCount(), 2);
    EXPECT_EQ(p0->GetAnnot(0)->GetSubtypeFlag(), GOAnnotation::kTextFlag);
    EXPECT_FALSE(p0->GetAnnot(0)->GetDict().Has(GName("P"))) << "listing the annotations writes nothing";
    // The annotation is listed on page 0, which is object 3, yet its P names object 4. Listing
    // does not correct it.
    EXPECT_EQ(p0->GetAnnot(1)->GetDict().Get(GName("P")).GetObjectNumber(), 4) << "an existing P stays";
    EXPECT_TRUE(p0->RemoveAnnot(p0->GetAnnot(1)));
    EXPECT_EQ(p0->GetAnnotCount(), 1);
    const auto stray = std::make_unique<GOAnnotation>(GADict(doc.GetGADoc(), kGAIndirect));
    EXPECT_FALSE(p0->RemoveAnnot(stray.get()));
    // Added before the list is built (see AnnotationsAddedAreTheCallersObjects).
    auto added = std::make_unique<GOAnnotation>(GADict(doc.GetGADoc(), kGAIndirect));
    // The handle is taken before the annotation is moved away. It refers to the same dictionary,
    // so the Subtype set through it reaches the annotation, and the checks below can still use it.
    const GADict addedDict = added->GetDict();
    // The list makes each object by its Subtype.
    GADict(addedDict).Put(GName("Subtype"), GAName(doc.GetGADoc(), GBuffer("Square"), kGADirect));
    p2->AddAnnot(std::move(added));
    ASSERT_EQ(p2->GetAnnotCount(), 1);
    EXPECT_TRUE(GOPageTree::IsSameObject(p2->GetAnnot(0)->GetDict(), addedDict));
    // Unlike listing, adding an annotation does write P, pointing to the page that receives it.
    EXPECT_TRUE(GOPageTree::IsSameObject(addedDict.Get(GName("P")), p2->GetDict()));

    p1->SetRotate(-90);
    EXPECT_EQ(p1->GetRotate(), 270);
    // 630 - 360 = 270, which the page already inherits from the root, so no entry is stored.
    p2->SetRotate(630);
    EXPECT_EQ(p2->GetRotate(), 270);
    EXPECT_FALSE(p2->GetDict().Has(GODocumentKey::kRotate)) << "the inherited value is not written again";
    // This page's Group had no S. Setting knockout also makes it a transparency group.
    p2->SetKnockoutGroup(true);
    EXPECT_TRUE(p2->IsKnockoutGroup());
    EXPECT_TRUE(p2->IsTransparencyGroup());
}

// The page keeps the very annotation it was given, whether or not it had
// listed its annotations yet, so the caller's pointer stays good.
TEST_F(GOPageTest, AnnotationsAddedAreTheCallersObjects) {
    const std::string path = Write(
        "annots.pdf",
        ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Annots [5 0 R] >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
                    "<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] >>"}));
    struct Case {
        const char* what;
        int32_t page;
        bool listedFirst;
        int32_t before;  // annotations the page had
    };
    const Case cases[] = {
        {"unlisted page with Annots", 0, false, 1},
        {"listed page with Annots", 0, true, 1},
        {"unlisted page without Annots", 1, false, 0},
        {"listed page without Annots", 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened anew for each case, so that an annotation added in one does not show up in the
        // next.
        GODocument doc{filetest::P(path)};
        GRef<GOPage> page = doc.GetPage(c.page);
        if (c.listedFirst) {
            // Asking for the count builds the page's list, which is the state this case needs
            // before AddAnnot is called.
            ASSERT_EQ(page->GetAnnotCount(), c.before);
        }
        auto made = std::make_unique<GOAnnotation>(GADict(doc.GetGADoc(), kGAIndirect));
        GADict(made->GetDict()).Put(GName("Subtype"), GAName(doc.GetGADoc(), GBuffer("Square"), kGADirect));
        GOAnnotation* added = made.get();
        page->AddAnnot(std::move(made));
        // Touched before anything else is made, so that no new object can
        // stand where a freed one was.
        EXPECT_EQ(added->GetPage(), page.Get());
        ASSERT_EQ(page->GetAnnotCount(), c.before + 1);
        // The new annotation goes to the end, so its index is the number there was before.
        EXPECT_EQ(page->GetAnnot(c.before), added);
        EXPECT_EQ(page->GetDict().GetArray(GName("Annots")).GetCount(), c.before + 1);
        EXPECT_TRUE(page->RemoveAnnot(added));
        EXPECT_EQ(page->GetAnnotCount(), c.before);
        // Removing the last annotation takes the Annots entry away too. On page 0 one annotation
        // remains, so the entry stays.
        EXPECT_EQ(page->GetDict().Has(GName("Annots")), c.before > 0);
    }
}

TEST_F(GOPageTest, RefusedRightsWriteNothing) {
    // The file is encrypted with an owner password and with changes, assembly and annotation
    // forbidden. It is opened below without that password, so the restrictions apply. An empty
    // path ends the test.
    const std::string fixture =
        QpdfFixture("locked.pdf", RawPagesPdf(2, [](int) { return std::string("0 0 m 1 1 l S"); }),
                    "--encrypt \"\" owner 256 --assemble=n --modify=none --annotate=n --");
    if (fixture.empty()) return;
    GODocument doc{filetest::P(fixture)};
    GRef<GOPage> page = doc.GetPage(0);
    struct Case {
        const char* name;
        std::function<void()> edit;
        int32_t code;
    };
    // Making an annotation that belongs to no page is not refused. The right is asked for when
    // AddAnnot is called, and that fails with 1122101 where the other edits give 1122100.
    auto text = std::make_unique<GOAnnotation>(GADict(doc.GetGADoc(), kGAIndirect));
    GADict(text->GetDict()).Put(GName("Subtype"), GAName(doc.GetGADoc(), GBuffer("Text"), kGADirect));
    const std::vector<Case> cases = {
        {"rotate (32)", [&] { page->SetRotate(90); }, 1122100},
        {"user unit (4)", [&] { page->SetUserUnit(2); }, 1122100},
        {"box (4)",
         [&] {
             page->SetPageBox(GOPage::kCropBox, GRect{1, 1, 2, 2}, true);
         },
         1122100},
        {"alternate box (4)",
         [&] {
             page->SetAltPageBox(GOPage::kCropBox, GRect{1, 1, 2, 2});
         },
         1122100},
        {"group (4)", [&] { page->SetKnockoutGroup(true); }, 1122100},
        {"text annotation (8)", [&] { page->AddAnnot(std::move(text)); }, 1122101},
        {"version", [&] { doc.Catalog().SetPDFVersion(1, 7); }, 1122100},
    };
    // Counted before the edits, since a refused edit must fail before it has written anything to
    // the page.
    const int32_t entries = page->GetDict().GetCount();
    for (const Case& c : cases) EXPECT_EQ(CodeOf(c.edit), c.code) << c.name;
    EXPECT_EQ(page->GetDict().GetCount(), entries) << "nothing written";
    EXPECT_EQ(page->GetRotate(), 0);
    EXPECT_FALSE(page->HasPageBox(GOPage::kCropBox));
}

TEST_F(GOPageTest, CacheSharesPagesAndPurgesOnlyUnheldOnes) {
    const std::string path = Write(
        "cache.pdf",
        ClassicPdf(
            {"<< /Type /Catalog /Pages 2 0 R /Dests << /Here [6 0 R /Fit] /Dict << /D [6 0 R /Fit] >> >> "
             "/Names << /Dests 9 0 R >> >>",
             "<< /Type /Pages /Count 5 /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] /MediaBox [0 0 1 1] >>",
             "<< /Type /Page /Parent 2 0 R >>", "<< /Type /Page /Parent 2 0 R >>",
             "<< /Type /Page /Parent 2 0 R >>", "<< /Type /Page /Parent 2 0 R >>",
             "<< /Type /Page /Parent 2 0 R >>", "null", "<< /Kids [10 0 R] >>",
             "<< /Limits [(a) (m)] /Names [(a) [3 0 R /Fit] (here) [6 0 R /XYZ]] >>"}));
    GODocument doc{filetest::P(path)};
    Signals seen;
    // Declared outside the block to keep the address of page 3 after the references to it are
    // gone.
    GOPage* third = nullptr;
    {
        GRef<GOPage> a = doc.GetPage(3);
        GRef<GOPage> b = doc.GetPage(3);
        EXPECT_EQ(a, b);
        third = a.Get();
        EXPECT_EQ(a->GetStoredIndex(), 3);
        // Every kind of destination gives the cached page.
        GADoc ga = doc.GetGADoc();
        // Names are looked up in the catalog's Dests dictionary, as an array or as a dictionary
        // with D, and strings in the name tree under Names. All three lead to object 6, page index
        // 3. Names and strings that are not found give null.
        EXPECT_EQ(doc.GetPageForDestination(GAName(ga, GBuffer("Here"), kGADirect)), a);
        EXPECT_EQ(doc.GetPageForDestination(GAName(ga, GBuffer("Dict"), kGADirect)), a);
        EXPECT_EQ(doc.GetPageForDestination(GAString(ga, GBuffer("here"), kGADirect)), a);
        EXPECT_EQ(doc.GetPageForDestination(GAName(ga, GBuffer("None"), kGADirect)), nullptr);
        EXPECT_EQ(doc.GetPageForDestination(GAString(ga, GBuffer("zz"), kGADirect)), nullptr);
        GRef<GOPage> first = doc.GetPageForDestination(GAString(ga, GBuffer("a"), kGADirect));
        ASSERT_TRUE(first);
        EXPECT_EQ(first->GetStoredIndex(), 0);
        EXPECT_EQ(doc.GetPage(0), first) << "a destination's page joins the cache";
    }
    // Pins are counted: two pins and one unpin leave page 0 pinned, so it stays cached although
    // nothing holds it any more.
    doc.Pages().PinPage(0);
    doc.Pages().PinPage(0);
    doc.Pages().UnpinPage(0);
    GRef<GOPage> held = doc.GetPage(1);
    (void)doc.GetPage(4);
    // By now pages 3, 0, 1 and 4 have been loaded. Page 0 is pinned, page 1 is held and page 4 was
    // just asked for, which leaves page 3 to be let go and three pages in the cache.
    EXPECT_EQ(seen.released, (std::vector<GOPage*>{third})) << "only the unheld, unpinned page";
    EXPECT_EQ(doc.Pages().GetCachedPageObjectCount(), 3);
    EXPECT_EQ(doc.GetPage(1), held);
    EXPECT_EQ(CodeOf([&] { doc.GetPage(5); }), 1119000);
    EXPECT_EQ(CodeOf([&] { doc.GetPage(-1); }), 1119000);
    EXPECT_EQ(doc.GetPageCount(), 5);
    EXPECT_TRUE(GOPageTree::IsSameObject(doc.Pages().GetPageDict(1), held->GetDict()));
    // The file has no ID. Both buffers start with a letter, so lengths of 0 show that the call
    // clears them.
    GBuffer id1("x"), id2("y");
    doc.GetGADoc().GetID(id1, id2);
    EXPECT_EQ(id1.GetLength(), 0);
    EXPECT_EQ(id2.GetLength(), 0);
}

TEST_F(GOPageTest, LoopingParentChainsAndBeadsEndBounded) {
    const std::string path =
        Write("loops.pdf",
              ClassicPdf({"<< /Type /Catalog /Pages 2 0 R /Threads [8 0 R] >>",
                          "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                          // Parent 4 and 5 point at each other above the page.
                          "<< /Type /Page /Parent 4 0 R /B [6 0 R] >>",
                          "<< /Type /Pages /Parent 5 0 R /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Pages /Parent 4 0 R /Kids [4 0 R] /Count 1 >>",
                          // A bead whose chain loops without coming back to it.
                          "<< /P 3 0 R /N 7 0 R /V 7 0 R /T 8 0 R >>", "<< /P 3 0 R /N 9 0 R /V 6 0 R >>",
                          "<< /F 6 0 R >>", "<< /P 3 0 R /N 7 0 R >>"}));
    GODocument doc{filetest::P(path)};
    // The search goes down through Kids from the root and never meets the Parent loop, so the page
    // is found.
    const GADict dict = doc.Pages().FindPageDict(0);
    ASSERT_TRUE(dict.IsValid());
    GRef<GOPage> page(new GOPage(&doc, dict, 0));
    EXPECT_EQ(page->GetRotate(), 0);
    EXPECT_FALSE(page->HasPageBox(GOPage::kCropBox));
    EXPECT_EQ(CodeOf([&] { page->GetPageBox(GOPage::kMediaBox); }), 1119000);
    // The page's own manager was made before the loop ended the walk to the
    // inherited ones.
    EXPECT_NE(page->GetResourceManager(), nullptr);
    // The chain runs 6, 7, 9, 7, 9 and so on. Waiting only for the return to bead 6 would never
    // end, so a repeat has to be noticed on the way.
    EXPECT_EQ(CodeOf([&] { page->UnlinkArticleBeads(); }), 1000000);
    // Finding the index climbs the Parent chain 4, 5, 4. Here the loop is an error, while Rotate
    // and HasPageBox above simply end without a value.
    EXPECT_EQ(CodeOf([&] { doc.Pages().GetPageIndexOfDict(dict); }), 1000000);
}

TEST_F(GOPageTest, EachInheritedKeyEndsWhereItsOwnWalkWould) {
    // Nodes 4 and 5 are each other's Parent above the page. The page's own
    // MediaBox, and the CropBox and Rotate of node 4, are found before the
    // loop; node 5's entries are never reached.
    const std::string found =
        Write("found.pdf",
              ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                          "<< /Type /Page /Parent 4 0 R /MediaBox [0 0 600 800] >>",
                          "<< /Type /Pages /Parent 5 0 R /Kids [3 0 R] /Count 1 "
                          "/CropBox [10 10 500 900] /Rotate 90 >>",
                          "<< /Type /Pages /Parent 4 0 R /Kids [4 0 R] /Count 1 "
                          "/MediaBox [0 0 1 1] /Rotate 180 >>"}));
    {
        GODocument doc{filetest::P(found)};
        GRef<GOPage> page(new GOPage(&doc, doc.Pages().FindPageDict(0), 0));
        EXPECT_EQ(Rect(page->GetPageBox(GOPage::kMediaBox)), "0.00 0.00 600.00 800.00");
        EXPECT_EQ(Rect(page->GetPageBox(GOPage::kCropBox)), "10.00 10.00 500.00 900.00");
        // Clipping lowers the top from 900 to 800, which joins the CropBox of node 4 with the
        // page's own MediaBox.
        EXPECT_EQ(Rect(page->GetPageBox(GOPage::kArtBox, true)), "10.00 10.00 500.00 800.00");
        EXPECT_EQ(page->GetRotate(), 90);
        const GMatrix m = page->GetDefaultMatrix();
        // The first four matrix entries are put into a rectangle only to print them with Rect.
        // They are those of a turn by 90, node 4's value and not the 180 of node 5, and the offset
        // 600 is the MediaBox width.
        EXPECT_EQ(Rect(GRect{m.a, m.b, m.c, m.d}), "0.00 -1.00 1.00 0.00");
        EXPECT_DOUBLE_EQ(m.e, 0);
        EXPECT_DOUBLE_EQ(m.f, 600);
        EXPECT_EQ(Rect(Clean(page->GetPageBox(GOPage::kMediaBox, false, GOPage::kPageSpace))),
                  "0.00 0.00 800.00 600.00");
    }
    // The same loop with no MediaBox below it: the CropBox still reads, the
    // MediaBox and every box clipped to it fail, and Rotate is 0.
    const std::string missing =
        Write("missing.pdf",
              ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                          "<< /Type /Page /Parent 4 0 R >>",
                          "<< /Type /Pages /Parent 5 0 R /Kids [3 0 R] /Count 1 /CropBox [10 10 500 700] >>",
                          "<< /Type /Pages /Parent 4 0 R /Kids [4 0 R] /Count 1 >>"}));
    GODocument doc{filetest::P(missing)};
    GRef<GOPage> page(new GOPage(&doc, doc.Pages().FindPageDict(0), 0));
    EXPECT_EQ(Rect(page->GetPageBox(GOPage::kCropBox)), "10.00 10.00 500.00 700.00");
    // Read without clipping, the TrimBox falls back to the CropBox and needs no MediaBox. The same
    // read with clipping fails below.
    EXPECT_EQ(Rect(page->GetPageBox(GOPage::kTrimBox)), "10.00 10.00 500.00 700.00");
    EXPECT_EQ(CodeOf([&] { page->GetPageBox(GOPage::kMediaBox); }), 1119000);
    EXPECT_EQ(CodeOf([&] { page->GetPageBox(GOPage::kTrimBox, true); }), 1119000);
    EXPECT_EQ(page->GetRotate(), 0);
    // The matrix can be read even though the MediaBox cannot: with Rotate 0 it is the identity.
    const GMatrix m = page->GetDefaultMatrix();
    EXPECT_EQ(Rect(GRect{m.a, m.b, m.c, m.d}), "1.00 0.00 0.00 1.00");
    EXPECT_EQ(m.e + m.f, 0);
}
