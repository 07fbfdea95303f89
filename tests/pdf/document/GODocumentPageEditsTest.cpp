/*
 * Edits the pages of small generated PDFs through GODocument and checks the result from several
 * sides: the signals sent, the page order in memory, the cached page objects and pins, and the
 * file a save writes. Pages are told apart by width, since the page with first index n is 100 + n
 * wide, so an order reads as a list of small numbers. A Recorder hears only what is sent while it
 * lives, so where it is created decides which signals a test sees. Saved files are also read by
 * qpdf and exiftool where those tools are available.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "base/core/GSignal.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentInfo.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/document/GODocumentSigning.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GONativeDocumentImp.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GODocSignParams.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"
#include "support/ClassicPdf.h"
#include "support/ExceptionTestSupport.h"
#include "support/PageTreePdf.h"
#include "support/PdfDocTestSupport.h"

namespace {

using namespace GODocumentKey;

// Every signal a page edit or a save sends, in order, as "id:numbers".
class Recorder : public GReceiver<GOPageNumberMessage>,
                 public GReceiver<GOMovePageMessage>,
                 public GReceiver<GOSaveMessage>,
                 public GReceiver<GODocument*> {
public:
    // Each id is connected through the base whose message type it carries. The four bases all
    // bring a Connect of their own, so each call has to name its base.
    Recorder() {
        for (int32_t id : {301, 302, 303, 304}) GReceiver<GOPageNumberMessage>::Connect(id);
        for (int32_t id : {318, 319}) GReceiver<GOMovePageMessage>::Connect(id);
        GReceiver<GOSaveMessage>::Connect(317);
        for (int32_t id : {307, 308}) GReceiver<GODocument*>::Connect(id);
    }
    // Mirrors the constructor id for id; an id added there has to be added here as well.
    ~Recorder() override {
        for (int32_t id : {301, 302, 303, 304}) GReceiver<GOPageNumberMessage>::Disconnect(id);
        for (int32_t id : {318, 319}) GReceiver<GOMovePageMessage>::Disconnect(id);
        GReceiver<GOSaveMessage>::Disconnect(317);
        for (int32_t id : {307, 308}) GReceiver<GODocument*>::Disconnect(id);
    }
    // Only the second half of the message is kept, the page number: removing page 2 gives "301:2"
    // and then "302:2".
    void Receive(int32_t id, const GOPageNumberMessage& m) override {
        seen.push_back(std::to_string(id) + ":" + std::to_string(m.second));
    }
    // The pair comes in the order of MovePage's arguments, target before source, so MovePage(0, 4)
    // is recorded as "318:0,4".
    void Receive(int32_t id, const GOMovePageMessage& m) override {
        seen.push_back(std::to_string(id) + ":" + std::to_string(m.second.first) + "," +
                       std::to_string(m.second.second));
    }
    // Records only whether the message carries save parameters, not what they hold.
    void Receive(int32_t id, const GOSaveMessage& m) override {
        seen.push_back(std::to_string(id) + (m.second != nullptr ? ":params" : ":none"));
    }
    // The document pointer is left out, so these entries are the bare id.
    void Receive(int32_t id, GODocument* const&) override { seen.push_back(std::to_string(id)); }

    // Grows as long as the recorder lives and is not cleared; a test that wants a fresh list opens
    // a new block with a new Recorder.
    std::vector<std::string> seen;
};

class GODocumentPageEditsTest : public PdfDocTest {
protected:
    GODocumentPageEditsTest() : PdfDocTest("gopageedits") {}

    // The pages' widths in tree order, less 100: their first indexes.
    static std::vector<int> Order(GODocument& doc) {
        // The cached count is -1 until the pages have been counted, and the loop below would then
        // run zero times and return an empty list.
        doc.UpdatePageCount();
        std::vector<int> ids;
        // Reads the page dictionaries by index. The width is the third number of the MediaBox, so
        // [0 0 103 200] gives 3.
        for (int i = 0; i < doc.Pages().GetCachedCount(); ++i)
            ids.push_back(doc.Pages().FindPageDict(i).GetArray(kMediaBox).GetNumber(2).GetInt() - 100);
        return ids;
    }
    // The page order qpdf shows: each page object's MediaBox width less 100.
    static std::vector<int> QpdfOrder(const std::string& path) {
        // Asks qpdf for its page list first, where each page's line gives its object and
        // generation numbers, then shows those objects one at a time to find their boxes.
        const std::string pages = tooltest::RunCommand("qpdf --show-pages '" + path + "' 2>&1");
        std::vector<int> ids;
        const std::regex pageLine(R"(page \d+: (\d+) (\d+) R)");
        // Matches a box that starts at 0 0 and stands in the page object itself; the width may
        // have decimals, which the cast to int below drops.
        const std::regex width(R"(/MediaBox \[ *0 +0 +([0-9.]+))");
        for (std::sregex_iterator it(pages.begin(), pages.end(), pageLine), end; it != end; ++it) {
            const std::string object = tooltest::RunCommand("qpdf --show-object=" + (*it)[1].str() + "," +
                                                            (*it)[2].str() + " '" + path + "' 2>&1");
            std::smatch m;
            // A page without a matching box still takes its place as -1, so the list keeps one
            // entry for each page and the comparison fails at the right position.
            ids.push_back(std::regex_search(object, m, width) ? static_cast<int>(std::stod(m[1].str())) - 100
                                                              : -1);
        }
        return ids;
    }
    // The width is what goes beyond 100: NewPage(d, 60) makes a page 160 wide, which Order()
    // reports as 60. The page is created for the document it will be inserted into, because
    // InsertPage refuses one that belongs to another.
    GRef<GOPage> NewPage(GODocument& doc, int width) {
        return GRef<GOPage>(new GOPage(&doc, GRect(0, 0, 100 + width, 200)));
    }
};

}  // namespace

// Each case makes one edit on a freshly opened five-page document and checks it four times: by its
// signals, by the order in memory, by the order after saving and reopening, and by what qpdf reads
// from the saved file.
TEST_F(GODocumentPageEditsTest, EditsAtTheFirstAMiddleAndTheLastIndexSaveInOurOrder) {
    struct Case {
        const char* name;
        std::function<void(GODocument&)> edit;
        // Widths less 100 in the expected order. 0 to 4 are the original pages, 50 is a new page
        // 150 wide and 60 is one from NewPage.
        std::vector<int> order;
        std::vector<std::string> signals;
    };
    // MovePage takes the target first, and the target is the index the page has afterwards:
    // MovePage(2, 0) on 0 1 2 3 4 gives 1 2 0 3 4. An insert index equal to the page count, here
    // 5, appends.
    const std::vector<Case> cases = {
        {"remove first", [](GODocument& d) { d.RemovePage(0); }, {1, 2, 3, 4}, {"301:0", "302:0"}},
        {"remove middle", [](GODocument& d) { d.RemovePage(2); }, {0, 1, 3, 4}, {"301:2", "302:2"}},
        {"remove last", [](GODocument& d) { d.RemovePage(4); }, {0, 1, 2, 3}, {"301:4", "302:4"}},
        {"new page first",
         [](GODocument& d) { d.InsertNewPage(0, GRect(0, 0, 150, 200)); },
         {50, 0, 1, 2, 3, 4},
         {"303:0", "304:0"}},
        {"new page middle",
         [](GODocument& d) { d.InsertNewPage(2, GRect(0, 0, 150, 200)); },
         {0, 1, 50, 2, 3, 4},
         {"303:2", "304:2"}},
        {"new page last",
         [](GODocument& d) { d.InsertNewPage(5, GRect(0, 0, 150, 200)); },
         {0, 1, 2, 3, 4, 50},
         {"303:5", "304:5"}},
        {"page object first",
         [this](GODocument& d) { d.InsertPage(0, NewPage(d, 60)); },
         {60, 0, 1, 2, 3, 4},
         {"303:0", "304:0"}},
        {"page object middle",
         [this](GODocument& d) { d.InsertPage(3, NewPage(d, 60)); },
         {0, 1, 2, 60, 3, 4},
         {"303:3", "304:3"}},
        {"page object last",
         [this](GODocument& d) { d.InsertPage(5, NewPage(d, 60)); },
         {0, 1, 2, 3, 4, 60},
         {"303:5", "304:5"}},
        {"move last to first",
         [](GODocument& d) { d.MovePage(0, 4); },
         {4, 0, 1, 2, 3},
         {"318:0,4", "319:0,4"}},
        {"move first to middle",
         [](GODocument& d) { d.MovePage(2, 0); },
         {1, 2, 0, 3, 4},
         {"318:2,0", "319:2,0"}},
        {"move middle to last",
         [](GODocument& d) { d.MovePage(4, 2); },
         {0, 1, 3, 4, 2},
         {"318:4,2", "319:4,2"}},
    };
    const std::string source = Write("example.pdf", pagetree::ExampleTree());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case saves under its own name, edit0.pdf onwards, so the shared source file stays
        // as it was for the next case.
        const std::string saved = folder.Native("edit" + std::to_string(n++) + ".pdf");
        {
            // The block closes the edited document before the saved file is opened, so the second
            // check rests on the file alone.
            GODocument doc{filetest::P(source)};
            // Created after the document is open and compared before Save, so the list holds the
            // signals of the edit and not those of opening or saving.
            Recorder recorder;
            c.edit(doc);
            EXPECT_EQ(recorder.seen, c.signals);
            EXPECT_EQ(Order(doc), c.order);
            EXPECT_EQ(doc.GetPageCount(), static_cast<int32_t>(c.order.size()));
            doc.Save(GADocSaveParams(0, filetest::P(saved), 0, 0));
        }
        GODocument reopened{filetest::P(saved)};
        EXPECT_EQ(Order(reopened), c.order);
        // Reopening uses the same library that wrote the file; qpdf is an independent reader that
        // could show an error both sides share.
        if (tooltest::RequireTool("qpdf")) {
            std::string out;
            EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + saved + "' 2>&1", out)) << out;
            EXPECT_EQ(QpdfOrder(saved), c.order);
        }
    }
}

// Page objects are cached by index, so an edit that shifts pages has to give them new keys. Each
// case holds and pins pages 1, 2 and 3, edits, and then looks for the same objects at their new
// indexes. MovePage(3, 1) turns 0 1 2 3 4 into 0 2 3 1 4, which puts pages 1, 2 and 3 at 3, 1 and
// 2.
TEST_F(GODocumentPageEditsTest, TheCacheAndThePinsFollowTheNewOrder) {
    const std::string source = Write("flat.pdf", pagetree::FlatTree(5));
    struct Case {
        const char* name;
        std::function<void(GODocument&)> edit;
        // Where the objects of pages 1, 2 and 3 are afterwards (-1: gone).
        std::vector<int> moved;
    };
    const std::vector<Case> cases = {
        {"remove 2", [](GODocument& d) { d.RemovePage(2); }, {1, -1, 2}},
        {"move 1 to 3", [](GODocument& d) { d.MovePage(3, 1); }, {3, 1, 2}},
        {"move 3 to 1", [](GODocument& d) { d.MovePage(1, 3); }, {2, 3, 1}},
        {"insert at 0", [](GODocument& d) { d.InsertNewPage(0, GRect(0, 0, 10, 10)); }, {2, 3, 4}},
        {"insert at 2", [](GODocument& d) { d.InsertNewPage(2, GRect(0, 0, 10, 10)); }, {1, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GODocument doc{filetest::P(source)};
        // These references keep the page objects alive through the edit, so that their addresses
        // can be compared afterwards, even for a removed page.
        std::vector<GRef<GOPage>> held;
        for (int i : {1, 2, 3}) {
            held.push_back(doc.GetPage(i));
            doc.Pages().PinPage(i);
        }
        c.edit(doc);
        std::vector<int32_t> pins;
        for (int32_t i = 0; i < doc.Pages().GetPinnedPages().GetCount(); ++i)
            pins.push_back(doc.Pages().GetPinnedPages()[i]);
        std::vector<int32_t> expectedPins;
        for (size_t i = 0; i < held.size(); ++i) {
            const int to = c.moved[i];
            // A page object that is still held after its page was removed reports -1 as its index.
            EXPECT_EQ(held[i]->GetStoredIndex(), to) << "page " << i + 1;
            // A removed page has no index to look up and adds nothing to the expected pins.
            if (to < 0) continue;
            expectedPins.push_back(to);
            // Compares addresses: the cache must return the very object handed out before the
            // edit, not a second one for the same page.
            EXPECT_EQ(doc.GetPage(to).Get(), held[i].Get())
                << "the cache keys page " << i + 1 << " by " << to;
            // The tree has to agree with the cache, with the same page dictionary at the new
            // index.
            EXPECT_TRUE(GOPageTree::IsSameObject(doc.Pages().FindPageDict(to), held[i]->GetDict()));
        }
        // Only the set of pins matters here, so both lists are sorted before they are compared.
        std::sort(pins.begin(), pins.end());
        std::sort(expectedPins.begin(), expectedPins.end());
        EXPECT_EQ(pins, expectedPins) << "a removed page's pin goes with it";
    }
}

// Pins in the order given, one past the end among them: a new page placed
// before a pinned index raises it, an appended one moves no page and no pin.
TEST_F(GODocumentPageEditsTest, ANewPageRaisesOnlyThePinsAtOrAfterItsIndex) {
    const std::string source = Write("flat.pdf", pagetree::FlatTree(3));
    // The pins start as {3, 1}. Inserting at 2 raises 3 to 4 and leaves 1 alone; inserting at 1
    // raises both, since a pin exactly at the index moves too. Index 7 lies past the end and
    // appends like 3.
    const struct {
        int32_t at;
        std::vector<int32_t> pins;
    } cases[] = {
        {3, {3, 1}}, {7, {3, 1}}, {2, {4, 1}}, {1, {4, 2}}, {0, {4, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        GODocument doc{filetest::P(source)};
        const GRef<GOPage> held = doc.GetPage(1);
        // The document has pages 0 to 2, so this pin names no page yet. When a page is appended at
        // index 3 the pin stays 3 and is not pushed to 4.
        doc.Pages().PinPage(3);
        doc.Pages().PinPage(1);
        doc.InsertNewPage(c.at, GRect(0, 0, 10, 10));
        std::vector<int32_t> pins;
        for (int32_t i = 0; i < doc.Pages().GetPinnedPages().GetCount(); ++i)
            pins.push_back(doc.Pages().GetPinnedPages()[i]);
        // Compared unsorted: raising the pins must also keep the order in which they were set.
        EXPECT_EQ(pins, c.pins);
        EXPECT_EQ(doc.GetPageCount(), 4);
        // The held page is page 1, so a new page at 0 or 1 pushes it to 2 and any later index
        // leaves it in place.
        const int32_t moved = c.at <= 1 ? 2 : 1;
        EXPECT_EQ(held->GetStoredIndex(), moved);
        EXPECT_EQ(doc.GetPage(moved).Get(), held.Get());
    }
}

TEST_F(GODocumentPageEditsTest, WithoutTheAssembleRightEveryEditIsRefusedSilently) {
    // qpdf writes a copy of the flat document that withholds the rights to assemble and to modify.
    const std::string restricted = QpdfFixture("restricted.pdf", pagetree::FlatTree(3),
                                               "--encrypt \"\" owner 256 --assemble=n --modify=none --");
    // Without a fixture there is nothing to open, and the test ends here with no checks made.
    if (restricted.empty()) return;
    GODocument doc{filetest::P(restricted)};
    Recorder recorder;
    // The right is checked ahead of an edit's other conditions: copying pages gives
    // kNoModifyPermission here, but kCouldNotInsertPage on the unrestricted document of the next
    // test.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"remove", [&] { doc.RemovePage(1); }},
        {"new page", [&] { doc.InsertNewPage(1, GRect(0, 0, 10, 10)); }},
        {"page object", [&] { doc.InsertPage(1, GRef<GOPage>(new GOPage(&doc, GRect(0, 0, 10, 10)))); }},
        {"move", [&] { doc.MovePage(0, 2); }},
        {"copy pages", [&] { doc.InsertPages(0, doc, 0, 1, false, nullptr); }},
    };
    for (const auto& [name, edit] : edits)
        EXPECT_EQ(testsupport::CodeOf(edit), GOExceptionCode::kNoModifyPermission) << name;
    // A refused edit sends neither signal of its pair, so a listener does not hear of a change
    // that never came.
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_EQ(Order(doc), (std::vector<int>{0, 1, 2}));
}

TEST_F(GODocumentPageEditsTest, BadNumbersAndCopyingPagesChangeNothing) {
    GODocument doc{filetest::P(Write("flat.pdf", pagetree::FlatTree(3)))};
    Recorder recorder;
    // Index 3 is one past the last page and throws, while -1 in the next check returns without an
    // exception, which CodeOf reports as 0.
    EXPECT_EQ(testsupport::CodeOf([&] { doc.RemovePage(3); }), GOExceptionCode::kCouldNotAcquirePage);
    EXPECT_EQ(testsupport::CodeOf([&] { doc.RemovePage(-1); }), 0) << "no such number: nothing";
    // The target 7 does not exist: the call returns normally and moves nothing, yet it sends both
    // move signals, as the last check shows.
    EXPECT_EQ(testsupport::CodeOf([&] { doc.MovePage(7, 0); }), 0);
    EXPECT_EQ(testsupport::CodeOf([&] { doc.InsertPages(0, doc, 0, 1, false, nullptr); }),
              GOExceptionCode::kCouldNotInsertPage);
    GODocument other;
    EXPECT_EQ(
        testsupport::CodeOf([&] { doc.InsertPage(0, GRef<GOPage>(new GOPage(&other, GRect(0, 0, 9, 9)))); }),
        GOExceptionCode::kCouldNotRemovePage)
        << "a page of another PDF document";
    EXPECT_EQ(Order(doc), (std::vector<int>{0, 1, 2}));
    // Only the move was announced; the failed removals and inserts sent nothing. Signals 318 and
    // 319 are therefore no proof that the order changed.
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"318:7,0", "319:7,0"}));
}

TEST_F(GODocumentPageEditsTest, SaveSignalsInOrderAndASignedSaveWithoutItsFieldFailsAfterAPlainSave) {
    const std::string source = Write("flat.pdf", pagetree::FlatTree(2));
    GODocument doc{filetest::P(source)};
    {
        // The recorder lives only for this save, so the signed save below starts with an empty
        // list.
        Recorder recorder;
        doc.Save(GADocSaveParams(0, filetest::P(folder.Native("plain.pdf")), 0, 0));
        // The document's own 307 and 308 around the object layer's save,
        // whose will-save and did-save messages give one each too.
        EXPECT_EQ(recorder.seen, (std::vector<std::string>{"317:params", "307", "307", "308", "308"}));
    }
    const std::string signedPath = folder.Native("signed.pdf");
    // The document has no signature field of this name, so the next save finds nothing to sign.
    doc.SetSignatureParams(
        GODocSignParams(GString("Sig1"), filetest::P(folder.Native("id.p12")), GBuffer("secret")));
    EXPECT_TRUE(doc.Signing().HasParams());
    {
        Recorder recorder;
        // The exception comes only after a complete plain save: the signals match those of the
        // first save, and the file exists afterwards.
        EXPECT_EQ(testsupport::CodeOf([&] { doc.Save(GADocSaveParams(0, filetest::P(signedPath), 0, 0)); }),
                  GOExceptionCode::kSignatureNotFound);
        EXPECT_EQ(recorder.seen, (std::vector<std::string>{"317:params", "307", "307", "308", "308"}))
            << "one plain save, announced as any other";
    }
    EXPECT_TRUE(filetest::Exists(signedPath)) << "the plain save in place of the signed one";
    // The failed save has used up the parameters. If they stayed set, the save below would look
    // for the missing field again and fail the same way.
    EXPECT_FALSE(doc.Signing().HasParams());
    EXPECT_EQ(testsupport::CodeOf([&] { doc.Save(GADocSaveParams(0, filetest::P(signedPath), 0, 0)); }), 0)
        << "the next save is a plain one";
}

TEST_F(GODocumentPageEditsTest, ARemovedPageLeavesItsDocumentPartsRange) {
    // Pages 0 to 2 form the one document part; page 3 is outside it.
    std::vector<std::string> o = {
        "<< /Type /Catalog /Pages 2 0 R /DPartRoot 7 0 R >>",
        "<< /Type /Pages /Count 4 /Kids [3 0 R 4 0 R 5 0 R 6 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] /DPart 8 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 101 200] /DPart 8 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 102 200] /DPart 8 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 103 200] >>",
        "<< /Type /DPartRoot /DPartRootNode 8 0 R >>",
        "<< /Type /DPart /Start 3 0 R /End 5 0 R >>",
    };
    // Objects are numbered from 1 in list order, so pages 0 to 3 are objects 3 to 6 and the
    // document part runs from object 3 to object 5.
    GODocument doc{filetest::P(Write("dpart.pdf", ClassicPdf(o)))};
    // Fetched once, before the edits; the checks below see the changes through this same handle.
    const GADict node = doc.GetGADoc().GetRoot().GetDict("DPartRoot").GetDict("DPartRootNode");
    doc.RemovePage(0);
    EXPECT_EQ(node.GetDict("Start").GetObjectNumber(), 4) << "the start moves to the next page";
    EXPECT_EQ(node.GetDict("End").GetObjectNumber(), 5);
    // Object 3 is gone, so index 1 is now object 5, the end of the range. Only object 4 remains in
    // it, and a one-page range is written as Start without End.
    doc.RemovePage(1);
    EXPECT_EQ(node.GetDict("Start").GetObjectNumber(), 4);
    EXPECT_FALSE(node.Has("End")) << "the last of two pages leaves Start alone";
    // Index 1 is now object 6, the page that was never part of the range.
    doc.RemovePage(1);
    EXPECT_EQ(node.GetDict("Start").GetObjectNumber(), 4) << "a page outside the range changes nothing";
    EXPECT_FALSE(node.Has("End"));
    // Removes object 4, the last page of both the range and the document.
    doc.RemovePage(0);
    EXPECT_FALSE(node.Has("Start")) << "a one-page range goes";
    EXPECT_FALSE(node.Has("End"));
    EXPECT_EQ(doc.GetPageCount(), 0);
}

TEST_F(GODocumentPageEditsTest, ASaveStampsModDateAndMetadataDateInUTC) {
    const std::string saved = folder.Native("stamped.pdf");
    {
        GODocument doc{filetest::P(Write("flat.pdf", pagetree::FlatTree(2)))};
        doc.Info().SetInfoValue(GODocumentKey::kTitle, GString("Stamped"));
        // Leaves only page 0, the single entry qpdf has to show at the end.
        doc.RemovePage(1);
        doc.Save(GADocSaveParams(0, filetest::P(saved), 0, 0));
        EXPECT_FALSE(doc.Info().HasExplicitModDate()) << "the stamp is no explicit date";
    }
    // Without exiftool the test stops here, so the qpdf check at the end is skipped as well.
    if (!tooltest::RequireTool("exiftool")) return;
    // The -G1 option prints each tag's group in brackets, which is how the patterns below tell the
    // PDF date from the XMP one.
    const std::string out = tooltest::RunCommand(
        "exiftool -a -G1 -s -PDF:ModifyDate -XMP-xmp:MetadataDate "
        "-XMP-xmp:ModifyDate -PDF:Title '" +
        saved + "' 2>&1");
    std::smatch info;
    std::smatch metadata;
    // ASSERT rather than EXPECT, because the comparisons below read the captured groups, which are
    // there only after a match. The group takes date and time as two words.
    ASSERT_TRUE(std::regex_search(out, info, std::regex(R"(\[PDF\]\s+ModifyDate\s+: (\S+ \S+))"))) << out;
    ASSERT_TRUE(std::regex_search(out, metadata, std::regex(R"(\[XMP-xmp\]\s+MetadataDate\s+: (\S+ \S+))")))
        << out;
    // Equal strings mean that both dates come from one moment, written in the same zone.
    EXPECT_EQ(info[1].str(), metadata[1].str()) << out;
    EXPECT_EQ(info[1].str().back(), 'Z') << "UTC keeps its zone: " << out;
    EXPECT_NE(out.find("Stamped"), std::string::npos) << out;
    if (tooltest::RequireTool("qpdf")) {
        std::string check;
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + saved + "' 2>&1", check)) << check;
        EXPECT_EQ(QpdfOrder(saved), (std::vector<int>{0}));
    }
}

TEST_F(GODocumentPageEditsTest, ThePageListOfTheEditsFollowsEditsMadeBesideIt) {
    // Twelve pages less page 11 leave 0 to 10; moving the page at index 10 to the front gives the
    // first expected order.
    GODocument doc{filetest::P(Write("flat.pdf", pagetree::FlatTree(12)))};
    doc.RemovePage(11);
    doc.MovePage(0, 10);
    EXPECT_EQ(Order(doc), (std::vector<int>{10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // A page put into the tree by the implementation itself.
    GADict page(doc.GetGADoc(), kGAIndirect);
    page.Put(kType, GAName(doc.GetGADoc(), GODocumentValue::kPage, kGADirect));
    GAArray box(doc.GetGADoc(), kGADirect);
    // The box is 177 wide, so Order() shows the page as 77, a number no original page has.
    for (int v : {0, 0, 177, 200}) box.Append(GANumber(doc.GetGADoc(), kGADirect, v));
    page.Put(kMediaBox, box);
    // Goes past the document's own InsertPage, so the edits that follow have to notice a page they
    // did not add. The unchecked cast relies on the document being backed by a
    // GONativeDocumentImp.
    static_cast<GONativeDocumentImp*>(doc.GetImp())->InsertPageDict(1, page);
    EXPECT_EQ(Order(doc), (std::vector<int>{10, 77, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Has to remove the page shown as 77. A list kept from before the direct insert would still
    // have page 0 at index 1 and remove that one instead.
    doc.RemovePage(1);
    doc.RemovePage(0);
    EXPECT_EQ(Order(doc), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}
