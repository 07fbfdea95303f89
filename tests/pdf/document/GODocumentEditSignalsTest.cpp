/*
 * Records every signal id sent while a document is edited or read and compares the sequence with
 * an expected list. The fixture writes two small PDFs and installs a simple content generator. A
 * test opens its documents first and creates the recording receiver afterwards, so what opening
 * announces stays out of the record. The table-driven test then runs one edit per pair of freshly
 * opened documents, and the other test only reads. Both also check the document's modified flag,
 * which catches changes that no signal reports.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GPair.h"
#include "base/core/GSignal.h"
#include "pdf/content/GOContent.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/document/GODocumentViewer.h"
#include "pdf/document/GOOutputIntent.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOPageLabel.h"
#include "pdf/interactive/GOAnnotSubtypes.h"
#include "pdf/interactive/GOAnnotation.h"
#include "pdf/interactive/bookmarks/GOBookmark.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GAArray.h"
#include "support/ClassicPdf.h"
#include "support/PdfDocTestSupport.h"

namespace {

using namespace GADocSignal;
using namespace GODocumentSignal;

// Every change message of the object layer (700 to 752 but the save and
// close ones) and every signal of the graphics documents, pages and
// annotations (301 to 321), by id in arrival order.
class Everything : public GReceiver<GADoc>,
                   public GReceiver<GPair<GADoc, int32_t>>,
                   public GReceiver<GPair<GADoc, GADict>>,
                   public GReceiver<GPair<GADoc, GAObject>>,
                   public GReceiver<GADocInsertPagesMessage>,
                   public GReceiver<GADocDeletePagesMessage>,
                   public GReceiver<GADocReplacePagesMessage>,
                   public GReceiver<GADocMovePagesMessage>,
                   public GReceiver<GADocDidChangePagesMessage>,
                   public GReceiver<GAPageAddAnnotMessage>,
                   public GReceiver<GAPageRemoveAnnotMessage>,
                   public GReceiver<GAOCDidChangeMessage>,
                   public GReceiver<GOPageNumberMessage>,
                   public GReceiver<GOMovePageMessage>,
                   public GReceiver<GODocument*>,
                   public GReceiver<GRef<GOPage>>,
                   public GReceiver<GOPageBoxSignal>,
                   public GReceiver<GOOutputIntent*>,
                   public GReceiver<GOAnnotChangeMessage> {
public:
    // Each message type has its own receiver base, so Connect has to be qualified with the base
    // that takes that type; an unqualified call would be ambiguous among the bases. An id left out
    // here is never recorded, and an edit sending it would still pass as silent.
    Everything() {
        // Both signal namespaces are opened by using directives and both declare kWillChange and
        // kDidChange, so these two names need their namespace written out. The other names in the
        // list are found without it.
        for (int32_t id : {GADocSignal::kWillChange, kWillChangeAgain, GADocSignal::kDidChange,
                           kDidChangeAgain, kAnnotsImported, kArticleThreadAdded, kArticleThreadRemoved,
                           kThumbnailsChanged, kPageLabelsChanged})
            GReceiver<GADoc>::Connect(id);
        for (int32_t id : {kPageContentChanged, kPageContentChangedAgain})
            GReceiver<GPair<GADoc, int32_t>>::Connect(id);
        GReceiver<GPair<GADoc, GADict>>::Connect(kAnnotDictChanged);
        // The bounds are inclusive, and the loop connects every integer between them. An id added
        // inside the range is therefore picked up here, while one added after the last needs the
        // bound moved.
        for (int32_t id = kFirstBookmarkChange; id <= kLastBookmarkChange; ++id)
            GReceiver<GPair<GADoc, GADict>>::Connect(id);
        GReceiver<GPair<GADoc, GADict>>::Connect(kArticleThreadChanged);
        // This too is an inclusive range, so it relies on the name tree and number tree ids
        // staying consecutive and on these two remaining its ends.
        for (int32_t id = kNameTreeChanged; id <= kNumberTreeChangedAgain; ++id)
            GReceiver<GPair<GADoc, GAObject>>::Connect(id);
        for (int32_t id : {kWillInsertPages, kDidInsertPages, kWillInsertPagesAgain, kDidInsertPagesAgain})
            GReceiver<GADocInsertPagesMessage>::Connect(id);
        for (int32_t id : {kWillDeletePages, kDidDeletePages})
            GReceiver<GADocDeletePagesMessage>::Connect(id);
        for (int32_t id : {kWillReplacePages, kDidReplacePages})
            GReceiver<GADocReplacePagesMessage>::Connect(id);
        for (int32_t id : {kWillMovePages, kDidMovePages}) GReceiver<GADocMovePagesMessage>::Connect(id);
        GReceiver<GADocDidChangePagesMessage>::Connect(kDidChangePages);
        GReceiver<GAPageAddAnnotMessage>::Connect(kDidAddAnnot);
        GReceiver<GAPageRemoveAnnotMessage>::Connect(kDidRemoveAnnot);
        GReceiver<GAOCDidChangeMessage>::Connect(kOCDidChange);
        for (int32_t id : {kWillDeletePage, kDidDeletePage, kWillInsertPage, kDidInsertPage, kWillReleasePage,
                           kDidReleasePage, kAnnotationsWritten})
            GReceiver<GOPageNumberMessage>::Connect(id);
        for (int32_t id : {kWillMovePage, kDidMovePage}) GReceiver<GOMovePageMessage>::Connect(id);
        for (int32_t id :
             {GODocumentSignal::kWillChange, GODocumentSignal::kDidChange, kOutputIntentsRemoved})
            GReceiver<GODocument*>::Connect(id);
        for (int32_t id : {GOPage::kContentChangedSignal, GOPage::kContentWrittenSignal,
                           GOPage::kReleasedSignal, GOPage::kOutputIntentsRemovedSignal})
            GReceiver<GRef<GOPage>>::Connect(id);
        GReceiver<GOPageBoxSignal>::Connect(GOPage::kBoxChangedSignal);
        GReceiver<GOOutputIntent*>::Connect(GOOutputIntent::kChangedSignal);
        for (int32_t id : {GOAnnotSignal::kWillChange, GOAnnotSignal::kDidChange})
            GReceiver<GOAnnotChangeMessage>::Connect(id);
    }

    // The overloads differ only in payload type and share one list. That sharing is what preserves
    // the order between signals of different kinds; the payload itself is dropped, so the tests
    // check which ids arrive and when, not what they carry.
    void Receive(int32_t id, const GADoc&) override { seen.push_back(id); }
    void Receive(int32_t id, const GPair<GADoc, int32_t>&) override { seen.push_back(id); }
    void Receive(int32_t id, const GPair<GADoc, GADict>&) override { seen.push_back(id); }
    void Receive(int32_t id, const GPair<GADoc, GAObject>&) override { seen.push_back(id); }
    void Receive(int32_t id, const GADocInsertPagesMessage&) override { seen.push_back(id); }
    void Receive(int32_t id, const GADocDeletePagesMessage&) override { seen.push_back(id); }
    void Receive(int32_t id, const GADocReplacePagesMessage&) override { seen.push_back(id); }
    void Receive(int32_t id, const GADocMovePagesMessage&) override { seen.push_back(id); }
    void Receive(int32_t id, const GADocDidChangePagesMessage&) override { seen.push_back(id); }
    void Receive(int32_t id, const GAPageAddAnnotMessage&) override { seen.push_back(id); }
    void Receive(int32_t id, const GAPageRemoveAnnotMessage&) override { seen.push_back(id); }
    void Receive(int32_t id, const GAOCDidChangeMessage&) override { seen.push_back(id); }
    void Receive(int32_t id, const GOPageNumberMessage&) override { seen.push_back(id); }
    void Receive(int32_t id, const GOMovePageMessage&) override { seen.push_back(id); }
    void Receive(int32_t id, GODocument* const&) override { seen.push_back(id); }
    // A release is dropped only while ignoreReleases is set. The flag is off by default, so the
    // edit cases do see page releases, and the other page signals are recorded either way.
    void Receive(int32_t id, const GRef<GOPage>&) override {
        if (id != GOPage::kReleasedSignal || !ignoreReleases) seen.push_back(id);
    }
    void Receive(int32_t id, const GOPageBoxSignal&) override { seen.push_back(id); }
    void Receive(int32_t id, GOOutputIntent* const&) override { seen.push_back(id); }
    void Receive(int32_t id, const GOAnnotChangeMessage&) override { seen.push_back(id); }

    // Swapping with an empty vector hands over the ids and clears the record in one step, so a
    // second call returns only what arrived since the first.
    std::vector<int32_t> Take() {
        std::vector<int32_t> taken;
        taken.swap(seen);
        return taken;
    }

    std::vector<int32_t> seen;
    // Page objects leaving the cache are no change.
    bool ignoreReleases = false;
};

// Three pages; the first holds a square (5) and its content stream (4); an
// outline of one item (7), page labels and named destinations.
std::string Edited() {
    // The strings refer to one another by position, counted from 1: the catalog is 1, the page
    // tree 2 and the pages 3, 8 and 9. Inserting a string in the middle means renumbering the
    // references after it. Only the first page has a crop box, contents and annotations, which the
    // cases rely on when they choose page 0 or page 1.
    return ClassicPdf({
        "<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R /PageLabels << /Nums [0 << /S /r >> 2 << /S /D >>] "
        ">> "
        "/Names << /Dests << /Names [(first) [3 0 R /Fit]] >> >> >>",
        "<< /Type /Pages /Kids [3 0 R 8 0 R 9 0 R] /Count 3 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /CropBox [10 10 600 780] /Rotate 90 "
        "/Contents 4 0 R /Annots [5 0 R] >>",
        "<< /Length 24 >>\nstream\n0 0 m 5 5 l S 1 1 2 2 re f\nendstream",
        "<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /F 4 /P 3 0 R >>",
        "<< /Type /Outlines /First 7 0 R /Last 7 0 R /Count 1 >>",
        "<< /Title (One) /Parent 6 0 R /Dest [3 0 R /Fit] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] >>",
    });
}

// One object per operator: "0 0 1 1 re f" for each.
void Squares(GOContent& content, GOResourceManager&, GArray<GBuffer>& streams) {
    // The output depends on the object count alone, not on what the objects are. Three objects
    // give three 13-byte lines, 39 bytes in one stream; no objects still append one empty stream.
    std::string text;
    for (int32_t i = 0; i < content.GetCount(); ++i) text += "0 0 1 1 re f\n";
    streams.Append(GBuffer(text.data(), static_cast<int>(text.size())));
}

class GODocumentEditSignalsTest : public PdfDocTest {
protected:
    GODocumentEditSignalsTest() : PdfDocTest("goeditsignals") {}

    void SetUp() override {
        PdfDocTest::SetUp();
        // The generator is set on the class, not on a page, so it applies to pages of every
        // document until TearDown clears it.
        GOPage::SetContentGenerator(Squares);
        path = Write("edited.pdf", Edited());
        // Two pages of different sizes; the insertion case takes both of them, with start 0 and
        // count 2.
        source = Write("source.pdf", ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                                 "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
                                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"}));
    }
    void TearDown() override {
        GOPage::SetContentGenerator(nullptr);
        PdfDocTest::TearDown();
    }

    std::string path;
    std::string source;
};

// One row of the table. The ids must match exactly in number and order, and an empty list means
// that the edit must be silent.
struct EditCase {
    const char* name;
    std::function<void(GODocument&, GODocument& source)> edit;
    std::vector<int32_t> ids;
};

// Each edit of a document and what it announces, in order, heard by a
// receiver connected after the document's own: page edits send the
// document's page signals, only an insertion from another document sends
// the object layer's insert-pages messages (whose "before" and "after" the
// document turns into 307 and 308 first); box edits, content write-backs and
// annotation setters send the page's and annotation's own signals; rotation,
// adding and removing annotations, page labels and outlines send nothing.
TEST_F(GODocumentEditSignalsTest, EachEditSendsItsMessagesInOrder) {
    const std::vector<EditCase> cases = {
        {"remove a page", [](GODocument& d, GODocument&) { d.RemovePage(1); }, {301, 302}},
        {"remove a cached page",
         [](GODocument& d, GODocument&) {
             // The returned reference is dropped at once, but the page stays in the document's
             // cache. Removing it then yields 314 between 301 and 302, which the case before,
             // whose page was never fetched, does not have.
             d.GetPage(2);
             d.RemovePage(2);
         },
         {301, 314, 302}},
        {"insert a new page",
         [](GODocument& d, GODocument&) { d.InsertNewPage(1, GRect(0, 0, 50, 50)); },
         {303, 304}},
        {"insert a page object",
         [](GODocument& d, GODocument&) {
             // Index 3 equals the page count, so this page goes after the last one. It sends the
             // same pair of ids as a page the document makes itself.
             d.InsertPage(3, GRef<GOPage>(new GOPage(&d, GRect(0, 0, 60, 60))));
         },
         {303, 304}},
        {"move a page", [](GODocument& d, GODocument&) { d.MovePage(2, 0); }, {318, 319}},
        {"insert pages of another document",
         [](GODocument& d, GODocument& s) { d.InsertPages(1, s, 0, 2, false, nullptr); },
         {307, kWillInsertPages, 308, kDidInsertPages}},
        {"rotate a page", [](GODocument& d, GODocument&) { d.GetPage(1)->SetRotate(180); }, {}},
        {"set a crop box",
         [](GODocument& d, GODocument&) {
             // Page 1 has no crop box in the file, so this adds one, while the next case removes
             // the one page 0 has. Both send the single id 311.
             d.GetPage(1)->SetPageBox(GOPage::kCropBox, GRect(5, 5, 200, 200), false);
         },
         {311}},
        {"remove a crop box",
         [](GODocument& d, GODocument&) { d.GetPage(0)->RemovePageBox(GOPage::kCropBox); },
         {311}},
        {"change the content",
         [](GODocument& d, GODocument&) {
             // The reference keeps the same page object alive across the deletion and the
             // write-back. Without UpdateContent the changed content would not be written back.
             GRef<GOPage> page = d.GetPage(0);
             page->GetContent()->DeleteAt(0);
             page->UpdateContent();
         },
         {310, 309}},
        {"change the content of a page with a built annotation list",
         [](GODocument& d, GODocument&) {
             GRef<GOPage> page = d.GetPage(0);
             // Called for its effect, not its result: it builds the annotation list. That list is
             // the only difference from the case before and accounts for the extra
             // kAnnotationsWritten at the end.
             page->GetAnnotCount();
             page->GetContent()->DeleteAt(0);
             page->UpdateContent();
         },
         {310, 309, kAnnotationsWritten}},
        {"edit an annotation",
         [](GODocument& d, GODocument&) { d.GetPage(0)->GetAnnot(0)->SetRect(GRect(1, 2, 30, 40)); },
         {GOAnnotSignal::kWillChange, GOAnnotSignal::kDidChange}},
        {"add an annotation",
         [](GODocument& d, GODocument&) {
             GRef<GOPage> page = d.GetPage(1);
             page->GetAnnotCount();
             // Ownership of the new annotation passes to the page.
             page->AddAnnot(std::make_unique<GOAnnotText>(d.GetGADoc(), GRect(10, 10, 30, 30)));
         },
         {}},
        {"remove an annotation",
         [](GODocument& d, GODocument&) {
             GRef<GOPage> page = d.GetPage(0);
             // A failed assertion here returns from the lambda only, so the loop body still goes
             // on to its own checks.
             ASSERT_TRUE(page->RemoveAnnot(page->GetAnnot(0)));
         },
         {}},
        {"set a page label",
         [](GODocument& d, GODocument&) { d.Viewer().SetPageLabel(1, GOPageLabel(1, GString("A-"), 1)); },
         {}},
        {"remove the page labels", [](GODocument& d, GODocument&) { d.Viewer().RemovePageLabels(); }, {}},
        {"add an outline item",
         [](GODocument& d, GODocument&) {
             // The file already has an outline holding One, so the new item becomes its sibling.
             GOBookmark::OutlinesOf(d, true)->AppendChild(GOBookmark::Create(d.GetGADoc(), GString("Two")));
         },
         {}},
        {"remove the outlines", [](GODocument& d, GODocument&) { d.Viewer().RemoveOutlines(); }, {}},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both documents are opened anew for every case and never saved, so no edit leaks into the
        // next case. The receiver is declared last and thus destroyed first, before the documents
        // close.
        GODocument document{filetest::P(path)};
        GODocument from{filetest::P(source)};
        Everything heard;
        c.edit(document, from);
        EXPECT_EQ(heard.Take(), c.ids);
        // For the cases with an empty id list, this is the check that shows the edit reached the
        // document at all.
        EXPECT_TRUE(document.GetGADoc().IsModified());
    }
}

// Opening a document and reading all of it announces no change.
TEST_F(GODocumentEditSignalsTest, ReadingSendsNothing) {
    GODocument document{filetest::P(path)};
    Everything heard;
    // Page references are dropped as the loop below moves on, and a release that follows from that
    // must not count as a change.
    heard.ignoreReleases = true;
    const int32_t count = document.GetPageCount();
    ASSERT_EQ(count, 3);
    for (int32_t p = 0; p < count; ++p) {
        GRef<GOPage> page = document.GetPage(p);
        // The second and third pages define only a media box, so asking for the other four also
        // covers boxes missing from the page; the lookup must not write anything into it.
        for (int32_t type :
             {GOPage::kMediaBox, GOPage::kCropBox, GOPage::kArtBox, GOPage::kTrimBox, GOPage::kBleedBox})
            page->GetPageBox(type);
        page->GetRotate();
        page->GetContent();
        for (int32_t i = 0; i < page->GetAnnotCount(); ++i) {
            GOAnnotation* annotation = page->GetAnnot(i);
            annotation->GetRect();
            annotation->GetFlags();
            // The square has no appearance entry in the file, so this covers loading with nothing
            // stored, which must leave the document unmodified.
            annotation->LoadAppearances();
        }
        GOPageLabel label;
        // The label ranges start at pages 0 and 2: the first two pages are numbered i and ii in
        // lowercase roman, and the third starts again at 1 in decimal.
        document.Viewer().GetPageLabel(p, label);
        label.Format();
    }
    GOBookmark* root = GOBookmark::OutlinesOf(document, false);
    // Asserted rather than expected, because the lines below dereference root and its first child.
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetCount(), 1);
    GString title;
    root->GetFirst()->GetTitle(title);
    root->GetFirst()->GetDest();
    EXPECT_EQ(heard.Take(), std::vector<int32_t>{});
    // Silence alone would not prove that reading is free of side effects, since several edits
    // above change the document without sending anything.
    EXPECT_FALSE(document.GetGADoc().IsModified());
}

}  // namespace
