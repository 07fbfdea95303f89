/*
 * Checks what a graphics document does when the object layer announces a change to its GADoc:
 * which signals it sends on, and whether it drops cached state such as the page count. Tests send
 * the messages by hand or cause them by saving and closing, while a Recorder notes the document
 * signals in order of arrival. A cached count of -1 is the sign that state was dropped. Other
 * tests cover messages about a foreign document, pinned and held pages, and the tie between a
 * document and its XMP object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core/GPair.h"
#include "base/core/GSignal.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentInfo.h"
#include "pdf/document/GODocumentMessages.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/PdfDocTestSupport.h"

namespace {

using namespace GADocSignal;
using PageSignal = GPair<GODocument*, int>;

// Every signal of the graphics documents, in arrival order: "307", "305:2".
struct Recorder : GReceiver<GODocument*>, GReceiver<PageSignal> {
    // The two bases carry different payloads: 307 and 308 come with the document, 305 and 306 with
    // the document and a page index. Both have a Connect, so each call names its base.
    Recorder() {
        for (int32_t id : {GODocumentSignal::kWillChange, GODocumentSignal::kDidChange})
            GReceiver<GODocument*>::Connect(id);
        for (int32_t id : {GODocumentSignal::kWillReleasePage, GODocumentSignal::kDidReleasePage})
            GReceiver<PageSignal>::Connect(id);
    }
    void Receive(int32_t id, GODocument* const& document) override {
        seen.push_back(std::to_string(id) + Who(document));
        // The count is read while the signal is being delivered, which shows whether the state was
        // already gone at that moment. Reading it afterwards could not prove the order.
        if (id == GODocumentSignal::kDidChange && watched != nullptr)
            cachedAtDidChange.push_back(watched->Pages().GetCachedCount());
    }
    void Receive(int32_t id, const PageSignal& signal) override {
        seen.push_back(std::to_string(id) + Who(signal.first) + ":" + std::to_string(signal.second));
    }
    // Marks signals of the second document, so "307b" is its change signal and "305b:2" would be
    // its page signal. Other documents get no mark.
    std::string Who(const GODocument* document) const { return document == second ? "b" : ""; }

    // Hands over the signals and empties the list, so that each step of a test sees just its own.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(seen);
        return taken;
    }

    std::vector<std::string> seen;
    const GODocument* second = nullptr;
    // Used during later signals, so it must be set to null before the document it points to is
    // deleted.
    GODocument* watched = nullptr;
    std::vector<int32_t> cachedAtDidChange;
};

class GODocumentMessagesTest : public PdfDocTest {
protected:
    GODocumentMessagesTest() : PdfDocTest("godocmsg") {}

    std::string FivePages() {
        const std::string path = folder.Native("five.pdf");
        filetest::WriteFile(path, RawPagesPdf(5, [](int) { return ""; }));
        return path;
    }
};

TEST_F(GODocumentMessagesTest, EachMessageDropsStateAndSendsItsSignals) {
    GODocument doc(filetest::P(FivePages()));
    GADoc& ga = doc.GetGADoc();
    Recorder recorder;
    struct Case {
        const char* name;
        std::function<void()> send;
        std::vector<std::string> signals;
        // True when the message must reset the cached page count to -1.
        bool drops;
    };
    const std::vector<Case> cases = {
        {"700", [&] { GASendDocSignal(kWillChange, ga); }, {"307"}, true},
        {"702", [&] { GASendDocSignal(kWillChangeAgain, ga); }, {"307"}, true},
        {"701", [&] { GASendDocSignal(kDidChange, ga); }, {"308"}, true},
        {"703", [&] { GASendDocSignal(kDidChangeAgain, ga); }, {"308"}, true},
        {"705", [&] { GASendDocSignal(kReleaseObjects, ga); }, {}, true},
        {"708", [&] { GASendDocSignal(kDidClose, ga); }, {}, false},
        {"704",
         [&] {
             // Announcing a save sends 307 but keeps the count. The state goes with the message
             // after the save, 706.
             GASendDocMessage(kWillSave, GADocWillSaveMessage{ga, nullptr});
         },
         {"307"},
         false},
        {"706",
         [&] {
             GASendDocMessage(kDidSave, GADocDidSaveMessage{ga, 0, false});
         },
         {"308"},
         true},
        {"712",
         [&] {
             GASendDocMessage(kWillInsertPages, GADocInsertPagesMessage{ga, 0, ga, 0, 0, 0});
         },
         {"307"},
         true},
        {"714",
         [&] {
             GASendDocMessage(kWillInsertPagesAgain, GADocInsertPagesMessage{ga, 0, ga, 0, 0, 0});
         },
         {"307"},
         true},
        {"713",
         [&] {
             GASendDocMessage(kDidInsertPages, GADocInsertPagesMessage{ga, 0, ga, 0, 0, 0});
         },
         {"308"},
         true},
        {"715",
         [&] {
             GASendDocMessage(kDidInsertPagesAgain, GADocInsertPagesMessage{ga, 0, ga, 0, 0, 0});
         },
         {"308"},
         true},
        {"719",
         [&] {
             GASendDocMessage(kWillDeletePages, GADocDeletePagesMessage{ga, 1, 2});
         },
         {"307"},
         true},
        {"716",
         [&] {
             GASendDocMessage(kDidDeletePages, GADocDeletePagesMessage{ga, 1, 2});
         },
         {"308"},
         true},
        {"717",
         [&] {
             GASendDocMessage(kWillReplacePages, GADocReplacePagesMessage{ga, 0, 0});
         },
         {"307"},
         true},
        {"718",
         [&] {
             GASendDocMessage(kDidReplacePages, GADocReplacePagesMessage{ga, 0, 0});
         },
         {"308"},
         true},
        {"720", [&] { GASendDocMessage(kWillMovePages, GADocMovePagesMessage{ga}); }, {"307"}, true},
        {"721", [&] { GASendDocMessage(kDidMovePages, GADocMovePagesMessage{ga}); }, {"308"}, true},
        {"722 type 7",
         [&] {
             // The range includes both ends, so 2 to 4 means three pages. The release is announced
             // for the whole range before the first 306 follows. Of the types tried here, 7 and 10
             // release pages, while 6 and 11 do nothing, although they name a range as well.
             GASendDocMessage(kDidChangePages, GADocDidChangePagesMessage{ga, 2, 4, 0, 7});
         },
         {"305:2", "305:3", "305:4", "306:2", "306:3", "306:4"},
         false},
        {"722 type 10",
         [&] {
             GASendDocMessage(kDidChangePages, GADocDidChangePagesMessage{ga, 0, 0, 0, 10});
         },
         {"305:0", "306:0"},
         false},
        {"722 type 6",
         [&] {
             GASendDocMessage(kDidChangePages, GADocDidChangePagesMessage{ga, 0, 4, 0, 6});
         },
         {},
         false},
        {"722 type 11",
         [&] {
             GASendDocMessage(kDidChangePages, GADocDidChangePagesMessage{ga, 0, 4, 0, 11});
         },
         {},
         false},
        {"737",
         [&] {
             // A content change concerns one page: its pair of signals is sent, and the page count
             // stays valid.
             GASendDocMessage(kPageContentChanged, GPair<GADoc, int>{ga, 3});
         },
         {"305:3", "306:3"},
         false},
        {"738",
         [&] {
             GASendDocMessage(kPageContentChangedAgain, GPair<GADoc, int>{ga, 1});
         },
         {"305:1", "306:1"},
         false},
        {"752", [&] { GASendDocMessage(kOCDidChange, GAOCDidChangeMessage{ga}); }, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have dropped the count, so it is filled again and checked. A count
        // of -1 after the message can then come from this case alone.
        doc.UpdatePageCount();
        ASSERT_EQ(doc.Pages().GetCachedCount(), 5);
        // Throws away whatever was recorded while the count was refilled.
        recorder.Take();
        c.send();
        EXPECT_EQ(recorder.Take(), c.signals);
        EXPECT_EQ(doc.Pages().GetCachedCount() == -1, c.drops);
    }
}

TEST_F(GODocumentMessagesTest, MessagesAboutAnotherDocumentChangeNothing) {
    GODocument doc(filetest::P(FivePages()));
    GODocument other(1);
    GADoc& ga = other.GetGADoc();
    Recorder recorder;
    recorder.second = &other;
    doc.UpdatePageCount();
    // The handle keeps page 2 in the cache, so a wrongly handled release or drop would show in the
    // counts at the end.
    const GRef<GOPage> held = doc.GetPage(2);
    recorder.Take();
    for (int32_t id : {700, 701, 702, 703, 705, 707}) GASendDocSignal(id, ga);
    GASendDocMessage(kDidSave, GADocDidSaveMessage{ga, 0, false});
    GASendDocMessage(kDidChangePages, GADocDidChangePagesMessage{ga, 0, 4, 0, 7});
    GASendDocMessage(kPageContentChanged, GPair<GADoc, int>{ga, 2});
    GASendDocMessage(kOCDidChange, GAOCDidChangeMessage{ga});
    // The other document heard its own; this one nothing.
    const std::vector<std::string> seen = recorder.Take();
    EXPECT_FALSE(seen.empty());
    // The first three characters are the signal number, so the fourth is "b" for the other
    // document. A signal from doc would have nothing or a colon there.
    for (const std::string& signal : seen) EXPECT_EQ(signal.substr(3, 1), "b") << signal;
    EXPECT_EQ(doc.Pages().GetCachedCount(), 5);
    EXPECT_EQ(doc.Pages().GetCachedPageObjectCount(), 1);
}

TEST_F(GODocumentMessagesTest, PageMessagesReleaseUnheldPagesAndKeepThePins) {
    GODocument doc(filetest::P(FivePages()));
    GADoc& ga = doc.GetGADoc();
    doc.Pages().PinPage(3);
    doc.Pages().PinPage(3);
    // The returned handle is dropped at once; the pin is what keeps page 3 cached. Together with
    // the held page 1 that makes two objects.
    doc.GetPage(3);
    GRef<GOPage> held = doc.GetPage(1);
    EXPECT_EQ(doc.Pages().GetCachedPageObjectCount(), 2);
    // A content message releases the pinned page nobody holds; the held one
    // stays, and the pins are as they were.
    GASendDocMessage(kPageContentChanged, GPair<GADoc, int>{ga, 3});
    EXPECT_EQ(doc.Pages().GetCachedPageObjectCount(), 1);
    doc.GetPage(3);
    // Page 3 is loaded again without a new pin and without a handle, so it survives the purge just
    // because the earlier pins are still counted.
    doc.Pages().PurgeUnusedPages();
    EXPECT_EQ(doc.Pages().GetCachedPageObjectCount(), 2);
    GASendDocMessage(kPageContentChanged, GPair<GADoc, int>{ga, 1});
    EXPECT_EQ(doc.Pages().GetCachedPageObjectCount(), 2);

    // Pages about to go leave the tag set; the first missing one stops the
    // handler with the page error.
    ga.TagObject(doc.Pages().GetPageDict(4), GName("LastModified"));
    GASendDocMessage(kWillDeletePages, GADocDeletePagesMessage{ga, 4, 4});
    int32_t code = 0;
    try {
        // Index 5 is one past the last page. If nothing were thrown, code would stay 0 and the
        // check below would fail.
        GASendDocMessage(kWillDeletePages, GADocDeletePagesMessage{ga, 5, 5});
    } catch (const GException& e) {
        code = e.GetCode();
    }
    EXPECT_EQ(code, 1119000);
}

TEST_F(GODocumentMessagesTest, OwnInsertionsKeepTheCache) {
    GODocument doc(filetest::P(FivePages()));
    GADoc& ga = doc.GetGADoc();
    Recorder recorder;
    doc.UpdatePageCount();
    // While the flag is set, the document treats insertions as its own work: the signals still go
    // out, but the count stays at 5. The same messages drop it in the first test, where the flag
    // is not set.
    doc.Messages().SetInsertingPages(true);
    GASendDocMessage(kWillInsertPages, GADocInsertPagesMessage{ga, 4, ga, 0, 0, 0});
    GASendDocMessage(kDidInsertPages, GADocInsertPagesMessage{ga, 4, ga, 0, 0, 0});
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"307", "308"}));
    EXPECT_EQ(doc.Pages().GetCachedCount(), 5);
    doc.Messages().SetInsertingPages(false);
}

TEST_F(GODocumentMessagesTest, SavingAndClosingAsTheObjectLayerSendsThem) {
    GADoc ga(filetest::P(FivePages()));
    Recorder recorder;
    // Made with new because the test has to destroy it halfway, while the second document lives on
    // over the same GADoc.
    auto* first = new GODocument(ga, 1);
    GODocument second(ga, 0);
    recorder.second = &second;
    recorder.watched = first;
    first->UpdatePageCount();
    ga.Save(GADocSaveParams(0, filetest::P(folder.Native("saved.pdf")), 0, 0));
    // Both documents over the GADoc: 307 each before, 308 each after, with
    // the state dropped by then.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"307", "307b", "308", "308b"}));
    // Both entries are the count of the first document, read once at its own 308 and once at that
    // of the second. It was 5 before the save and is -1 each time.
    EXPECT_EQ(recorder.cachedAtDidChange, (std::vector<int32_t>{-1, -1}));

    // A destroyed document sends 307; the last close makes the other one
    // send 307 and drop its state, and no 308 follows.
    recorder.watched = nullptr;
    delete first;
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"307"}));
    // The save dropped the count, so it is filled again; otherwise the -1 after the close would
    // prove nothing.
    second.UpdatePageCount();
    ga.Close();
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"307b"}));
    EXPECT_EQ(second.Pages().GetCachedCount(), -1);
}

TEST_F(GODocumentMessagesTest, ClosingDetachesTheDocumentFromItsXmpObject) {
    GADoc ga(filetest::P(FivePages()));
    {
        // The inner scope destroys the document while the GADoc is still open, so the lookup after
        // it shows what the document left behind.
        GODocument doc(ga, 1);
        GOXMPMetadata* meta = doc.GetXMPMetadata(true);
        ASSERT_NE(meta, nullptr);
        // Asking for the object makes the document its one observer, and Info lists it among its
        // subjects. Later writes to the object depend on this link.
        EXPECT_EQ(meta->GetObserverCount(), 1);
        EXPECT_TRUE(doc.Info().GetSubjects().Contains(meta));
        // The document's write of the object goes into the catalog.
        doc.Info().SetInfoValue(GName("Title"), GString("t"));
        EXPECT_EQ(ga.GetRoot().Get("Metadata").GetType(), kGAStreamType);
    }
    // The lookup finds no XMP object for this GADoc any more, so the document let go of it when it
    // was destroyed, before the GADoc itself is closed.
    EXPECT_EQ(GOObjectFactory::GetInstance()->GetXMPMetadata(ga, false, false), nullptr);
    ga.Close();
}

}  // namespace
