#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/core/GException.h"
#include "base/core/GMatrix.h"
#include "base/core/GRect.h"
#include "pdf/content/GOContent.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOPageOrder.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/native/GADocNativeImp.h"
#include "pdf/native/GANativeObjectFactory.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAChangeCount.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAStream.h"
#include "support/ClassicPdf.h"
#include "support/ExceptionTestSupport.h"
#include "support/GATestDoc.h"
#include "support/PdfDocTestSupport.h"

namespace {

using testsupport::CodeOf;

const GName kMediaBox("MediaBox");
const GName kCropBox("CropBox");
const GName kRotate("Rotate");
const GName kParent("Parent");
const GName kKids("Kids");
const GName kUserUnit("UserUnit");

class GOPageMemoTest : public PdfDocTest {
protected:
    GOPageMemoTest() : PdfDocTest("gopagememo") {}
};

std::string Rect(const GRect& r) {
    char text[128];
    std::snprintf(text, sizeof text, "%.0f %.0f %.0f %.0f", r.x0, r.y0, r.x1, r.y1);
    return text;
}

std::string Matrix(const GMatrix& m) {
    char text[160];
    std::snprintf(text, sizeof text, "%.0f %.0f %.0f %.0f %.0f %.0f", m.a + 0.0, m.b + 0.0, m.c + 0.0,
                  m.d + 0.0, m.e + 0.0, m.f + 0.0);
    return text;
}

// What a reader of the page sees: MediaBox, CropBox, ArtBox clipped, the
// default matrix.
std::string Seen(const GOPage& page) {
    return Rect(page.GetPageBox(GOPage::kMediaBox)) + " | " + Rect(page.GetPageBox(GOPage::kCropBox)) +
           " | " + Rect(page.GetPageBox(GOPage::kArtBox, true)) + " | " + Matrix(page.GetDefaultMatrix());
}

GAArray Box(const GADoc& doc, GAObjectStorage storage, std::initializer_list<double> values) {
    GAArray array(doc, storage);
    for (double v : values) array.Append(GANumber(doc, kGADirect, v));
    return array;
}

// Edits of both container kinds, in memory and in a file: each moves the
// count, and the tree-shape count when a page-tree walk can see it; reads
// leave both.
void ExpectEditsMoveTheCount(const GADoc& doc, GAObjectStorage storage, const std::string& kind) {
    GADict dict(doc, storage);
    GAArray array(doc, storage);
    // A direct value joins one container only: a new one for each.
    auto number = [&] { return GANumber(doc, kGADirect, 7); };
    struct Edit {
        const char* name;
        bool movesTreeShape;
        std::function<void()> edit;
    };
    const std::vector<Edit> edits = {
        {"dict Put", false, [&] { dict.Put(kRotate, number()); }},
        {"dict Put again", false, [&] { dict.Put(kRotate, GANumber(doc, kGADirect, 8)); }},
        {"dict Remove", false, [&] { dict.Remove(kRotate); }},
        {"dict RemoveAll", false,
         [&] {
             dict.Put(kCropBox, number());
             dict.RemoveAll();
         }},
        {"dict Put Kids", true, [&] { dict.Put(kKids, GAArray(doc, kGADirect)); }},
        {"dict Put Type", true,
         [&] { dict.Put(GODocumentKey::kType, GAName(doc, GBuffer("Pages"), kGADirect)); }},
        {"dict Put Count", true, [&] { dict.Put(GODocumentKey::kCount, number()); }},
        {"dict Remove Count", true, [&] { dict.Remove(GODocumentKey::kCount); }},
        {"dict Put Pages", true, [&] { dict.Put(GODocumentKey::kPages, GADict(doc, kGADirect)); }},
        {"dict Put Root", true, [&] { dict.Put(GName("Root"), GADict(doc, kGADirect)); }},
        {"dict RemoveAll with Kids", true,
         [&] {
             dict.Put(kKids, GAArray(doc, kGADirect));
             dict.RemoveAll();
         }},
        {"array Append", true, [&] { array.Append(number()); }},
        {"array Insert", true, [&] { array.Insert(0, number()); }},
        {"array Put", true, [&] { array.Put(1, GANumber(doc, kGADirect, 9)); }},
        {"array Remove", true, [&] { array.Remove(0); }},
        {"array RemoveObject", true, [&] { array.RemoveObject(array.Get(0)); }},
        {"array RemoveAll", true,
         [&] {
             array.Append(number());
             array.RemoveAll();
         }},
    };
    for (const Edit& e : edits) {
        const uint64_t before = GAChangeCount::Get();
        const uint64_t shape = GAChangeCount::GetTreeShape();
        e.edit();
        EXPECT_NE(GAChangeCount::Get(), before) << kind << ": " << e.name;
        EXPECT_EQ(GAChangeCount::GetTreeShape() != shape, e.movesTreeShape) << kind << ": " << e.name;
    }
    dict.Put(kCropBox, array);
    const uint64_t before = GAChangeCount::Get();
    const uint64_t shape = GAChangeCount::GetTreeShape();
    EXPECT_TRUE(dict.Has(kCropBox));
    EXPECT_EQ(dict.Get(kCropBox).GetType(), kGAArrayType);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(dict.GetCount(), 1);
    EXPECT_EQ(GAChangeCount::Get(), before) << kind << ": reads";
    EXPECT_EQ(GAChangeCount::GetTreeShape(), shape) << kind << ": reads";
}

}  // namespace

TEST_F(GOPageMemoTest, EveryEditMovesTheChangeCountAndReadsDoNot) {
    gatest::ScopedDoc memory;
    ExpectEditsMoveTheCount(*memory, kGAInline, "in memory");

    const std::string path =
        Write("count.pdf",
              ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] >>"}));
    GODocument doc{filetest::P(path)};
    ExpectEditsMoveTheCount(doc.GetGADoc(), kGADirect, "file, direct");
    ExpectEditsMoveTheCount(doc.GetGADoc(), kGAIndirect, "file, indirect");

    // A stream's dictionary is a dictionary like any other.
    GAStream stream = GANewStream(GBuffer("abc"), doc.GetGADoc());
    uint64_t before = GAChangeCount::Get();
    stream.GetDict().Put(kRotate, GANumber(doc.GetGADoc(), kGADirect, 1));
    EXPECT_NE(GAChangeCount::Get(), before) << "stream dictionary";

    // Loading and reading pages, boxes and the matrix changes nothing.
    before = GAChangeCount::Get();
    const GRef<GOPage> page = doc.GetPage(0);
    EXPECT_EQ(Seen(*page), "0 0 9 9 | 0 0 9 9 | 0 0 9 9 | 1 0 0 1 0 0");
    EXPECT_EQ(doc.GetPageCount(), 1);
    EXPECT_EQ(GAChangeCount::Get(), before);
}

TEST_F(GOPageMemoTest, BoxReadsFollowEditsOfThePageItsAncestorsAndIndirectValues) {
    // Two pages under node 3; the root holds an indirect MediaBox (object 6)
    // and Rotate 90; node 3 a CropBox.
    const std::string path =
        Write("memo.pdf",
              ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                          "<< /Type /Pages /Count 2 /Kids [3 0 R] /MediaBox 6 0 R /Rotate 90 >>",
                          "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [4 0 R 5 0 R] "
                          "/CropBox [10 10 500 700] >>",
                          "<< /Type /Page /Parent 3 0 R >>", "<< /Type /Page /Parent 3 0 R >>",
                          "[0 0 612 792]", "<< /Type /Pages /Count 0 /Kids [] /MediaBox [0 0 50 60] >>"}));
    GODocument doc{filetest::P(path)};
    const GRef<GOPage> first = doc.GetPage(0);
    const GRef<GOPage> second = doc.GetPage(1);
    const std::string start = "0 0 612 792 | 10 10 500 700 | 10 10 500 700 | 0 -1 1 0 0 612";
    EXPECT_EQ(Seen(*first), start);
    EXPECT_EQ(Seen(*second), start);

    GADict node = first->GetDict().GetDict(kParent);
    GADict root = node.GetDict(kParent);
    // An ancestor's entry, through a dictionary handle: both pages, which
    // share the node, see it.
    node.Put(kCropBox, Box(doc.GetGADoc(), kGADirect, {20, 20, 400, 600}));
    const std::string cropped = "0 0 612 792 | 20 20 400 600 | 20 20 400 600 | 0 -1 1 0 0 612";
    EXPECT_EQ(Seen(*first), cropped);
    EXPECT_EQ(Seen(*second), cropped);
    // The indirect MediaBox edited in place, through an array handle.
    GAArray media = root.GetArray(kMediaBox);
    ASSERT_TRUE(media.IsIndirect());
    media.Put(2, GANumber(doc.GetGADoc(), kGADirect, 300));
    EXPECT_EQ(Seen(*second), "0 0 300 792 | 20 20 400 600 | 20 20 300 600 | 0 -1 1 0 0 300");
    // The page's own entries.
    GADict own = first->GetDict();
    own.Put(kRotate, GANumber(doc.GetGADoc(), kGADirect, 180));
    own.Put(kUserUnit, GANumber(doc.GetGADoc(), kGADirect, 2));
    EXPECT_EQ(Seen(*first), "0 0 300 792 | 20 20 400 600 | 20 20 300 600 | -2 0 0 -2 600 1584");
    EXPECT_EQ(Seen(*second), "0 0 300 792 | 20 20 400 600 | 20 20 300 600 | 0 -1 1 0 0 300");
    // Another indirect node in place of the page's Parent: its MediaBox,
    // none of the old chain's boxes, Rotate 0.
    own.Put(kParent, doc.GetGADoc().GetObject(7));
    EXPECT_EQ(Seen(*first), "0 0 50 60 | 0 0 50 60 | 0 0 50 60 | -2 0 0 -2 100 120");
    // The root's Rotate removed: the second page stands upright.
    root.Remove(kRotate);
    EXPECT_EQ(Seen(*second), "0 0 300 792 | 20 20 400 600 | 20 20 300 600 | 1 0 0 1 0 0");
    // The shared array emptied: no MediaBox is left to read.
    media.RemoveAll();
    EXPECT_EQ(Rect(second->GetPageBox(GOPage::kMediaBox)), "0 0 0 0");
}

TEST_F(GOPageMemoTest, InMemoryPagesFollowEditsToo) {
    gatest::ScopedDoc memory;
    const GADoc& doc = *memory;
    GADict root(doc, kGAInline);
    root.Put(kMediaBox, Box(doc, kGAInline, {0, 0, 100, 200}));
    GADict page(doc, kGAInline);
    page.Put(kParent, root);
    const GRef<GOPage> held(new GOPage(nullptr, page, 0));
    const GOPage& object = *held;
    EXPECT_EQ(Seen(object), "0 0 100 200 | 0 0 100 200 | 0 0 100 200 | 1 0 0 1 0 0");
    root.Put(kRotate, GANumber(doc, kGAInline, 270));
    EXPECT_EQ(Seen(object), "0 0 100 200 | 0 0 100 200 | 0 0 100 200 | 0 1 -1 0 200 0");
    GAArray(root.Get(kMediaBox)).Put(3, GANumber(doc, kGAInline, 50));
    page.Put(kCropBox, Box(doc, kGAInline, {10, 10, 90, 40}));
    EXPECT_EQ(Seen(object), "0 0 100 50 | 10 10 90 40 | 10 10 90 40 | 0 1 -1 0 50 0");
    // Other fallbacks, no object edited: the TrimBox reads as the MediaBox.
    EXPECT_EQ(Rect(object.GetPageBox(GOPage::kTrimBox)), "10 10 90 40");
    GOPageBoxFallbacks fallbacks;
    fallbacks.Set(GOPage::kTrimBox, GOPage::kMediaBox);
    held->SetBoxFallbacks(fallbacks);
    EXPECT_EQ(Rect(object.GetPageBox(GOPage::kTrimBox)), "0 0 100 50");
    held->ClearBoxFallbacks();
    EXPECT_EQ(Rect(object.GetPageBox(GOPage::kTrimBox)), "10 10 90 40");
    page.Remove(kParent);
    EXPECT_EQ(CodeOf([&] { object.GetPageBox(GOPage::kMediaBox); }), 1119000);
}

TEST_F(GOPageMemoTest, RepeatedLookupsFollowTreeEditsAndKeepFindPageAnswers) {
    const std::string path =
        Write("order.pdf", ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Count 3 /Kids [3 0 R 6 0 R] /MediaBox [0 0 1 1] >>",
                                       "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [4 0 R 5 0 R] >>",
                                       "<< /Type /Page /Parent 3 0 R /Rotate 90 >>",
                                       "<< /Type /Page /Parent 3 0 R /Rotate 180 >>",
                                       "<< /Type /Page /Parent 2 0 R /Rotate 270 >>"}));
    GODocument doc{filetest::P(path)};
    auto order = [&] {
        std::string out;
        for (int32_t i = 0; i <= 3; ++i) {
            const GADict page = doc.Pages().FindPageDict(i);
            out += page.IsValid() ? std::to_string(GANumber(page.Get(kRotate)).GetInt()) + " " : "- ";
        }
        return out;
    };
    for (int32_t i = 0; i <= GOPageOrder::kWalksBeforeOrder; ++i) EXPECT_EQ(order(), "90 180 270 - ");
    // The inner node's kids swapped at the object layer.
    GAArray kids = doc.Pages().FindPageDict(0).GetDict(kParent).GetArray(kKids);
    const GAObject a = kids.Get(0);
    kids.Put(0, kids.Get(1));
    kids.Put(1, a);
    for (int32_t i = 0; i <= GOPageOrder::kWalksBeforeOrder; ++i) EXPECT_EQ(order(), "180 90 270 - ");
    // A Count that no longer agrees: lookups walk the counts as before.
    doc.GetGADoc()
        .GetRoot()
        .GetDict(GODocumentKey::kPages)
        .Put(GName("Count"), GANumber(doc.GetGADoc(), kGADirect, 2));
    for (int32_t i = 0; i <= GOPageOrder::kWalksBeforeOrder; ++i) EXPECT_EQ(order(), "180 90 - - ");

    // A page listed twice: the first is found, the second meets it again,
    // however often it is asked for.
    const std::string twice =
        Write("twice.pdf", ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Count 2 /Kids [3 0 R 3 0 R] /MediaBox [0 0 1 1] >>",
                                       "<< /Type /Page /Parent 2 0 R >>"}));
    GODocument again{filetest::P(twice)};
    for (int32_t i = 0; i <= 2 * GOPageOrder::kWalksBeforeOrder; ++i) {
        EXPECT_TRUE(again.Pages().FindPageDict(0).IsValid());
        EXPECT_EQ(CodeOf([&] { again.Pages().FindPageDict(1); }), 1000000);
    }
}

TEST_F(GOPageMemoTest, AnOrderThatDoesNotPayMakesTheNextOneWaitLonger) {
    // 40 pages under the root.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    for (int32_t i = 0; i < 40; ++i) kids += std::to_string(i + 3) + " 0 R ";
    objects.push_back("<< /Type /Pages /Count 40 /Kids [" + kids + "] /MediaBox [0 0 1 1] >>");
    for (int32_t i = 0; i < 40; ++i) objects.push_back("<< /Type /Page /Parent 2 0 R >>");
    GODocument doc{filetest::P(Write("forty.pdf", ClassicPdf(objects)))};
    const GADict root = doc.GetGADoc().GetRoot().GetDict(GODocumentKey::kPages);
    GADict scratch(doc.GetGADoc(), kGADirect);
    GOPageOrder order;
    // How many lookups walk before the order answers.
    auto walksBeforeAnswer = [&] {
        GADict page;
        for (int32_t n = 0; n < 1000; ++n) {
            if (order.Find(root, 40, n % 40, page)) {
                EXPECT_TRUE(GOPageTree::IsSameObject(page, GOPageTree::FindPage(root, 40, n % 40, nullptr)));
                return n;
            }
        }
        return -1;
    };
    // An edit a walk of some tree could see.
    auto edit = [&] { scratch.Put(kKids, GAArray(doc.GetGADoc(), kGADirect)); };
    EXPECT_EQ(walksBeforeAnswer(), GOPageOrder::kWalksBeforeOrder);
    // Dropped after one answer for 40 pages: the next waits twice as long.
    edit();
    EXPECT_EQ(walksBeforeAnswer(), 2 * GOPageOrder::kWalksBeforeOrder);
    edit();
    EXPECT_EQ(walksBeforeAnswer(), 4 * GOPageOrder::kWalksBeforeOrder);
    // One that answers enough lookups brings the wait back.
    GADict page;
    for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(order.Find(root, 40, i, page));
    edit();
    EXPECT_EQ(walksBeforeAnswer(), GOPageOrder::kWalksBeforeOrder);
    // A tree the order cannot be made from doubles it too.
    for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(order.Find(root, 40, i, page));
    GAArray(root.Get(kKids)).Put(1, GAArray(root.Get(kKids)).Get(0));
    for (int32_t i = 0; i <= GOPageOrder::kWalksBeforeOrder; ++i) EXPECT_FALSE(order.Find(root, 40, 0, page));
    EXPECT_EQ(order.GetWalksBeforeOrder(), GOPageOrder::kWalksBeforeOrder);
    edit();
    EXPECT_FALSE(order.Find(root, 40, 0, page));
    EXPECT_EQ(order.GetWalksBeforeOrder(), 2 * GOPageOrder::kWalksBeforeOrder);
}

// A chain of nodes up to the root's MediaBox and Rotate, as long as the
// depth limit lets a page below its lowest node but one read them: pages of
// the document (whose walks share what the document keeps of the walks
// above them) answer as pages of no document, which walk alone, in an order
// where each reuses what the one before kept.
TEST_F(GOPageMemoTest, SharedWalksKeepTheDepthLimitOfTheirOwn) {
    const int32_t k = GOPageTree::kMaxDepth;
    // Object 2 is node 0, the root; node i is object 2 + i; node k - 1 also
    // holds node m; page a is under node k, b under m and c under node k - 1.
    const int32_t m = k + 3, a = k + 4, b = k + 5, c = k + 6;
    auto ref = [](int32_t n) { return std::to_string(n) + " 0 R"; };
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Count 0 /Kids [3 0 R] /MediaBox [0 0 300 400] "
                                        "/Rotate 90 >>"};
    for (int32_t i = 1; i <= k; ++i)
        objects.push_back("<< /Type /Pages /Count 0 /Parent " + ref(1 + i) + " /Kids [] >>");
    objects.push_back("<< /Type /Pages /Count 0 /Parent " + ref(1 + k) + " /Kids [] >>");
    for (int32_t parent : {2 + k, m, 1 + k})
        objects.push_back("<< /Type /Page /Parent " + ref(parent) + " >>");
    GODocument doc{filetest::P(Write("deep.pdf", ClassicPdf(objects)))};
    auto outcome = [](const GOPage& page) {
        try {
            return Rect(page.GetPageBox(GOPage::kCropBox, true)) + " | " + Matrix(page.GetDefaultMatrix());
        } catch (const GException& e) {
            return "failed " + std::to_string(e.GetCode());
        }
    };
    const std::string reached = "0 0 300 400 | 0 -1 1 0 0 300";
    for (const std::vector<int32_t>& order :
         std::vector<std::vector<int32_t>>{{b, a, c}, {c, a, b}, {a, c, b}}) {
        for (int32_t n : order) {
            const GADict dict(doc.GetGADoc().GetObject(n));
            const GRef<GOPage> page(new GOPage(&doc, dict, 0));
            const GRef<GOPage> fresh(new GOPage(nullptr, dict, 0));
            EXPECT_EQ(outcome(*page), outcome(*fresh)) << n;
            EXPECT_EQ(outcome(*page) == reached, n == c) << n;
        }
        // A new count: nothing kept carries over to the next order.
        GADict(doc.GetGADoc().GetObject(2)).Put(kUserUnit, GANumber(doc.GetGADoc(), kGADirect, 1));
    }
}

namespace {

const GName kN("N");

// The objects of a file whose page tree holds n pages, the pages numbered
// by their N entry: kids of one node when fanout >= n, else nodes of at most
// fanout kids each.
std::vector<std::string> PageTreeObjects(int32_t n, int32_t fanout) {
    // Object 2 is the content every page shares, 3 the root.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 3 0 R >>",
                                        "<< /Length 12 >>\nstream\n0 0 1 1 re f\nendstream"};
    auto ref = [](size_t index) { return std::to_string(index + 1) + " 0 R"; };
    std::function<size_t(int32_t, int32_t, size_t)> node = [&](int32_t first, int32_t count, size_t parent) {
        const size_t at = objects.size();
        objects.emplace_back();
        std::string kids;
        if (count <= fanout) {
            for (int32_t i = first; i < first + count; ++i) {
                kids += ref(objects.size()) + " ";
                objects.push_back("<< /Type /Page /Parent " + ref(at) + " /N " + std::to_string(i) +
                                  " /MediaBox [0 0 10 10] /Contents 2 0 R >>");
            }
        } else {
            const int32_t step = (count + fanout - 1) / fanout;
            for (int32_t i = first; i < first + count; i += step)
                kids += ref(node(i, std::min(step, first + count - i), at)) + " ";
        }
        objects[at] = "<< /Type /Pages " + (at == 2 ? std::string() : "/Parent " + ref(parent) + " ") +
                      "/Count " + std::to_string(count) + " /Kids [" + kids + "] >>";
        return at;
    };
    node(0, n, 0);
    return objects;
}

// The N of the page the document finds at index, -1 for a page without, -2
// for none.
int32_t NumberAt(GODocument& doc, int32_t index) {
    const GADict page = doc.Pages().FindPageDict(index);
    if (!page.IsValid()) return -2;
    return page.Get(kN).GetType() == kGANumberType ? GANumber(page.Get(kN)).GetInt() : -1;
}

}  // namespace

// A host's walk over every page, in order with each page written back, then
// at random, parses each object of the file a few times whatever the tree
// (object loads grew with the square of the pages when each lookup walked
// the kids before the page).
TEST_F(GOPageMemoTest, AWalkOfEveryPageParsesEachObjectAFewTimes) {
    const int32_t n = 2000;
    const GName kContents("Contents");
    for (const int32_t fanout : {n, 6}) {
        const std::vector<std::string> objects = PageTreeObjects(n, fanout);
        GODocument doc{filetest::P(Write("walk" + std::to_string(fanout) + ".pdf", ClassicPdf(objects)))};
        const GANativeObjectFactory& factory = *Native(doc.GetGADoc()).GetNativeFactory();
        ASSERT_EQ(doc.GetPageCount(), n);
        const int64_t before = factory.GetParseCount();
        for (int32_t i = 0; i < n; ++i) {
            const GRef<GOPage> page = doc.GetPage(i);
            ASSERT_EQ(GANumber(page->GetDict().Get(kN)).GetInt(), i) << fanout;
            GOContent* content = page->GetContent();
            ASSERT_NE(content, nullptr);
            content->SetModified();
            page->UpdateContent();
            ASSERT_EQ(page->GetDict().Get(kContents).GetType(), kGAStreamType) << fanout;
        }
        for (int32_t j = 0; j < n; ++j) {
            const int32_t i = static_cast<int32_t>((int64_t(j) * 7919) % n);
            ASSERT_EQ(NumberAt(doc, i), i) << fanout;
        }
        EXPECT_LE(factory.GetParseCount() - before, 3 * static_cast<int64_t>(objects.size())) << fanout;
    }
}

// Page edits through the document and edits of the tree's objects, each
// followed by lookups of every page: the pages are where the edits put them,
// and FindPage finds the same.
TEST_F(GOPageMemoTest, LookupsAfterEditsFindThePagesWhereTheEditsPutThem) {
    const std::string source = Write("source.pdf", ClassicPdf(PageTreeObjects(3, 3)));
    for (const int32_t fanout : {40, 3}) {
        GODocument doc{filetest::P(
            Write("edits" + std::to_string(fanout) + ".pdf", ClassicPdf(PageTreeObjects(40, fanout))))};
        GODocument from{filetest::P(source)};
        std::vector<int32_t> expected;
        for (int32_t i = 0; i < 40; ++i) expected.push_back(i);
        auto check = [&](const std::string& step) {
            const GADict root = doc.GetGADoc().GetRoot().GetDict(GODocumentKey::kPages);
            const int32_t count = GANumber(root.Get(GODocumentKey::kCount)).GetInt();
            ASSERT_EQ(count, static_cast<int32_t>(expected.size())) << fanout << " " << step;
            // Twice over: the second round is answered by what the first kept.
            for (int32_t round = 0; round < 2; ++round) {
                for (int32_t i = 0; i <= count; ++i) {
                    const int32_t want = i < count ? expected[static_cast<size_t>(i)] : -2;
                    EXPECT_EQ(NumberAt(doc, i), want) << fanout << " " << step << " page " << i;
                    const GADict walked = GOPageTree::FindPage(root, count, i, nullptr);
                    EXPECT_EQ(walked.IsValid(), i < count);
                    if (walked.IsValid()) {
                        EXPECT_TRUE(GOPageTree::IsSameObject(walked, doc.Pages().FindPageDict(i)));
                    }
                }
            }
        };
        check("opened");
        doc.RemovePage(3);
        expected.erase(expected.begin() + 3);
        check("remove");
        doc.InsertNewPage(0, GRect{0, 0, 10, 10});
        expected.insert(expected.begin(), -1);
        check("insert new");
        doc.MovePage(20, 2);
        const int32_t moved = expected[2];
        expected.erase(expected.begin() + 2);
        expected.insert(expected.begin() + 20, moved);
        check("move");
        doc.MovePage(1, 30);
        const int32_t back = expected[30];
        expected.erase(expected.begin() + 30);
        expected.insert(expected.begin() + 1, back);
        check("move back");
        doc.InsertPages(5, from, 0, 3, false, nullptr);
        expected.insert(expected.begin() + 5, {0, 1, 2});
        check("insert from another document");
        // The object layer: the first two kids of the first page's node
        // swapped (pages of the document's own, in both trees).
        GAArray kids = doc.Pages().FindPageDict(0).GetDict(kParent).GetArray(kKids);
        const GAObject first = kids.Get(0);
        kids.Put(0, kids.Get(1));
        kids.Put(1, first);
        std::swap(expected[0], expected[1]);
        check("kids swapped");
    }
}

// A Count that names a free number reads as none, and a new object could
// fill the number: no order is made from such a tree, and lookups walk it.
TEST_F(GOPageMemoTest, NoOrderIsMadeFromATreeWhoseCountNamesAFreeNumber) {
    GODocument doc{filetest::P(Write(
        "free.pdf",
        ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 2 /Kids [3 0 R 5 0 R] >>",
                    "<< /Type /Pages /Parent 2 0 R /Count 90 0 R /Kids [] >>",
                    "<< /Type /Page /Parent 2 0 R >>", "<< /Type /Page /Parent 2 0 R >>"})))};
    const GADict root = doc.GetGADoc().GetRoot().GetDict(GODocumentKey::kPages);
    GOPageOrder order;
    GADict page;
    for (int32_t i = 0; i <= 4 * GOPageOrder::kWalksBeforeOrder; ++i)
        EXPECT_FALSE(order.Find(root, 2, 0, page));
    EXPECT_TRUE(GOPageTree::FindPage(root, 2, 0, nullptr).IsValid());
}
