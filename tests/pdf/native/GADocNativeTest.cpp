/*
 * Follows native PDF documents through creation, opening, repair, encryption, saving, closing and
 * sweeping. A GADoc handle opens its document on construction, further Open calls need their own
 * Close, and a document whose handles are gone stays in the factory until a Sweep frees it. The
 * factory's document count, the temporary folder setting and the signals outlive a single test, so
 * tests compare with a count taken at their start and put back what they change. Tests that need a
 * file written by qpdf skip themselves when the fixture path comes back empty, while the others
 * build their bytes or documents themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../../fuzz/DocFuzzEntries.h"
#include "base/core/GSignal.h"
#include "base/io/GFileSystem.h"
#include "base/io/GInStream.h"
#include "base/io/GStreamUtils.h"
#include "pdf/engine/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/native/GADocNativeFactory.h"
#include "pdf/native/GADocNativeImp.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANativeIndirectReference.h"
#include "pdf/objects/GANumber.h"
#include "support/ExceptionTestSupport.h"
#include "support/FileTestSupport.h"
#include "support/PdfDocTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

using filetest::TempFolder;

// Adds a numbered-page fixture and a content walk to PdfDocTest. Page texts count from 1 but the
// collected vector from 0, so texts[4] must hold "(page 5)".
class GADocNativeTest : public PdfDocTest {
protected:
    // The temporary folder that several tests inspect is "tmp" below this fixture's own folder,
    // reached through folder.Native("tmp").
    GADocNativeTest() : PdfDocTest("gadoc") {}

    // The fixture written by qpdf from the raw text; empty when qpdf is missing.
    std::string Fixture(const std::string& name, int pages, const std::string& qpdfArgs = "") {
        return QpdfFixture(
            name,
            RawPagesPdf(pages,
                        [](int i) { return "BT /F1 12 Tf (page " + std::to_string(i + 1) + ") Tj ET"; }),
            qpdfArgs);
    }

    // Every page's decoded content, in page order.
    static std::vector<std::string> WalkPages(const GADoc& doc) {
        std::vector<std::string> texts;
        // The walk is the one the fuzz entries use, so a page that reads here has gone through the
        // same path as fuzzed input.
        vandrelfuzz::WalkDocPages(Native(doc), [&](const std::string& text) { texts.push_back(text); });
        return texts;
    }
};

TEST_F(GADocNativeTest, NewDocumentWritesTheEmptyFileAndRemovesIt) {
    const GBuffer& empty = GADocNativeFactory::EmptyDocument();
    ASSERT_EQ(empty.GetLength(), 114);
    EXPECT_EQ(std::string(empty.GetData() + 43, 4), "xref");
    // Declared outside the block because the path is needed after the handle is gone: a sweep
    // frees documents that nothing holds, and the file can be checked for removal only then.
    std::string path;
    {
        GADoc doc(GADocNativeFactory::GetInstance()->NewDocument());
        path = filetest::NativeOf(doc.GetPathName());
        EXPECT_NE(path.find("/Orv_NewDoc_"), std::string::npos);
        EXPECT_EQ(filetest::ReadFile(path), std::string(empty.GetData(), 114));
        // The mask drops the file type bits and keeps the permission bits; 0600 means that the
        // owner alone may read and write the file.
        EXPECT_EQ(filetest::ModeOf(path) & 0777, 0600u);
        int32_t major = 0;
        int32_t minor = 0;
        doc.GetVersion(major, minor);
        // Version 1.4 folds into one number, 1 * 10 + 4 = 14, so one comparison covers both parts.
        EXPECT_EQ(major * 10 + minor, 14);
        // The catalog is made on first use.
        EXPECT_TRUE(doc.GetRoot().IsValid());
        doc.Close();
    }
    GADocNativeFactory::GetInstance()->Sweep();
    EXPECT_FALSE(filetest::Exists(path));
}

// The engine's stop takes the files of the new documents still held (the
// scratch document's too); a process that exits without the stop takes the
// files of its own new documents and leaves those of the process it was
// forked from.
TEST_F(GADocNativeTest, NewDocumentFilesGoAtTheStopOrTheExit) {
    const std::string temp = folder.Native("tmp");
    const std::vector<std::string> scratch = filetest::Names(temp);
    // One file is expected before the test makes any of its own: the scratch document's. The list
    // serves as the baseline for the child process below.
    ASSERT_EQ(scratch.size(), 1u);
    // The statement runs in a child process. std::exit does not unwind the stack, so doc is still
    // held when the process ends and its destructor cannot be what removes the file. Exit code 0
    // reports that the file existed until then.
    EXPECT_EXIT(
        {
            GADoc doc(GADocNativeFactory::GetInstance()->NewDocument());
            doc.GetRoot();
            std::exit(filetest::Exists(filetest::NativeOf(doc.GetPathName())) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // Equality proves two things at once: the child's file is gone, and the scratch file, which
    // belongs to the parent, was left alone.
    EXPECT_EQ(filetest::Names(temp), scratch);

    // This handle stays alive across the stop on purpose, to show that a held document does not
    // keep its file.
    GADoc held(GADocNativeFactory::GetInstance()->NewDocument());
    const std::string path = filetest::NativeOf(held.GetPathName());
    ASSERT_TRUE(filetest::Exists(path));
    GOLib::Terminate();
    EXPECT_TRUE(std::filesystem::is_empty(temp));
    // Lets go of the document of the stopped engine before the engine starts again, so that no
    // handle from the earlier run lives on into the new one.
    held = GADoc();
    ASSERT_TRUE(GOLib::Initialize());
}

// A sweep closes only what its own thread made, or what a thread that has
// ended left: a document another thread still works on is never closed
// under it, even when that thread holds no handle to the document itself.
TEST_F(GADocNativeTest, ConcurrentSweepsLeaveOtherThreadsDocuments) {
    GADocNativeFactory* factory = GADocNativeFactory::GetInstance();
    // Clears what earlier work left unheld, so that the sweeps below change the count by this
    // test's documents alone.
    factory->Sweep();
    const int32_t before = factory->GetDocumentCount();
    // The two latches fix the order: the worker makes its document, the main thread sweeps, and
    // then the worker looks at what is left. Without them the sweep could run before the document
    // exists or after the worker has dropped it.
    std::latch made(1);
    std::latch swept(1);
    // The worker stores its findings here and the main thread checks them after join, which makes
    // the reads free of races. The start value -1 cannot pass for a valid count.
    int32_t openBeforeOwnSweep = -1;
    int32_t countAfterOwnSweep = -1;
    std::thread worker([&] {
        // Lives outside the inner block so that it outlasts the GADoc handle; from then on the
        // catalog object is the worker's one tie to the document.
        GADict root;
        {
            GADoc doc(factory->NewDocument());
            root = GADict(doc.GetRoot());
        }
        made.count_down();
        swept.wait();
        // Only its own object holds the document now.
        GADocNativeImp* native = static_cast<GADocNativeImp*>(root.GetDoc().GetDocImp());
        // A count above zero shows that the main thread's sweep did not close the document. It is
        // read before the worker's own sweep, after which the pointer must not be used.
        openBeforeOwnSweep = native->GetOpenCount();
        // Dropped before the sweep, since a document that is still held would survive it and the
        // count would stay at before + 1.
        root = GADict();
        factory->Sweep();
        countAfterOwnSweep = factory->GetDocumentCount();
    });
    made.wait();
    factory->Sweep();
    // The main thread's sweep has finished and the worker is still waiting, so its document must
    // still be counted.
    EXPECT_EQ(factory->GetDocumentCount(), before + 1);
    swept.count_down();
    worker.join();
    EXPECT_GT(openBeforeOwnSweep, 0);
    EXPECT_EQ(countAfterOwnSweep, before);

    // What an ended thread left goes with the next sweep on any thread.
    std::thread([&] { GADoc(factory->NewDocument()).GetRoot(); }).join();
    // The end of the thread does not free the document by itself; the count falls only with the
    // sweep that follows.
    EXPECT_EQ(factory->GetDocumentCount(), before + 1);
    factory->Sweep();
    EXPECT_EQ(factory->GetDocumentCount(), before);
}

TEST_F(GADocNativeTest, OpensAndWalksAllPages) {
    const std::string path = Fixture("plain.pdf", 5);
    if (path.empty()) GTEST_SKIP();
    GADoc doc(filetest::P(path));
    // An intact table must be used as it stands; the rebuilt flag is for files whose table had to
    // be made anew.
    EXPECT_FALSE(doc.WasRebuilt());
    const std::vector<std::string> texts = WalkPages(doc);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_NE(texts[4].find("(page 5)"), std::string::npos);
    doc.Close();
}

TEST_F(GADocNativeTest, OpensObjectStreamsAndCompressedContents) {
    // Here objects sit inside compressed streams and page contents are compressed too, so finding
    // the plain page text proves that both layers were decoded.
    const std::string path = Fixture("objstm.pdf", 7, "--object-streams=generate --compress-streams=y");
    if (path.empty()) GTEST_SKIP();
    GADoc doc(filetest::P(path));
    const std::vector<std::string> texts = WalkPages(doc);
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_NE(texts[0].find("(page 1)"), std::string::npos);
    doc.Close();
}

TEST_F(GADocNativeTest, DamagedFileIsRebuiltAndSaysSoAfterClose) {
    const std::string path = Fixture("plain.pdf", 3);
    if (path.empty()) GTEST_SKIP();
    std::string bytes = filetest::ReadFile(path);
    const size_t at = bytes.rfind("startxref");
    ASSERT_NE(at, std::string::npos);
    // Offset 9 falls just behind a nine-byte header line such as "%PDF-1.4" with its newline,
    // where no table begins. The objects themselves stay untouched, so a rebuild can still find
    // all three pages.
    bytes = bytes.substr(0, at) + "startxref\n9\n%%EOF\n";
    filetest::WriteFile(folder.Native("damaged.pdf"), bytes);
    GADoc doc(folder.Path("damaged.pdf"));
    // A second open on top of the constructor's, which is why two Close calls are needed below to
    // bring the count from 2 to 0.
    doc.Open();
    EXPECT_TRUE(doc.WasRebuilt());
    EXPECT_EQ(WalkPages(doc).size(), 3u);
    doc.Close();
    doc.Close();
    EXPECT_EQ(Native(doc).GetOpenCount(), 0);
    // Asked after the last close on purpose: the flag must outlive the open file.
    EXPECT_TRUE(doc.WasRebuilt());
}

TEST_F(GADocNativeTest, PostScriptWrappedAndRootlessFilesOpen) {
    const std::string path = Fixture("plain.pdf", 2);
    if (path.empty()) GTEST_SKIP();
    const std::string bytes = filetest::ReadFile(path);
    // The two added lines take 23 + 7 = 30 bytes, so the offsets stored in the file are all 30 too
    // small unless the reader allows for the prefix.
    filetest::WriteFile(folder.Native("wrapped.pdf"), "%!PS-Adobe-3.0 PDF-1.4\n%%Junk\n" + bytes);
    std::string rootless = bytes;
    const size_t root = rootless.rfind("/Root 1 0 R");
    ASSERT_NE(root, std::string::npos);
    // Eleven blanks replace the eleven characters of the entry, so nothing in the file moves and
    // the missing Root is the one defect.
    rootless.replace(root, 11, "           ");
    filetest::WriteFile(folder.Native("rootless.pdf"), rootless);
    for (const char* name : {"wrapped.pdf", "rootless.pdf"}) {
        SCOPED_TRACE(name);
        GADoc doc(folder.Path(name));
        EXPECT_EQ(WalkPages(doc).size(), 2u);
        doc.Close();
    }
}

TEST_F(GADocNativeTest, ARootlessTrailerRecoversTheCatalogItsPagesName) {
    const std::string raw = RawPagesPdf(3, [](int) { return ""; });
    // Blanks out part without changing the length, so offsets stay right. The part must occur in
    // the text: if find returns npos, replace throws std::out_of_range.
    auto without = [](std::string text, const std::string& part) {
        const size_t at = text.find(part);
        text.replace(at, part.size(), std::string(part.size(), ' '));
        return text;
    };
    struct Case {
        const char* name;
        std::string bytes;
        bool recovered;
    };
    const std::string rootless = without(raw, "/Root 1 0 R");
    // The rooted file has a table of its own: its trailer is read, not
    // rebuilt.
    const std::string rooted = Fixture("plain.pdf", 3);
    for (const Case& c :
         std::vector<Case>{{"rooted", rooted.empty() ? "" : filetest::ReadFile(rooted), false},
                           {"typed", rootless, true},
                           {"untyped", without(rootless, "/Type /Catalog"), true}}) {
        SCOPED_TRACE(c.name);
        // Without qpdf the rooted case has no bytes and is passed over; the two rootless cases
        // come from raw text and still run.
        if (c.bytes.empty()) continue;
        filetest::WriteFile(folder.Native("recover.pdf"), c.bytes);
        GADoc doc(folder.Path("recover.pdf"));
        // In the untyped case neither Root nor the Catalog type is left, so object 1 can be
        // recognized only through its link to the page tree.
        EXPECT_EQ(doc.IsCatalogRecovered(), c.recovered);
        GADict root = doc.GetRoot();
        EXPECT_EQ(root.GetObjectNumber(), 1);
        EXPECT_EQ(root.GetDict("Pages").GetNumber("Count").GetInt(), 3);
        // Recovering the catalog happens in memory and must not count as a change by the user of
        // the document.
        EXPECT_FALSE(doc.IsModified());
        doc.Close();
    }
}

TEST_F(GADocNativeTest, SavingANewDocumentRemovesItsTemporaryFile) {
    const std::string target = folder.Native("saved.pdf");
    std::string temporary;
    {
        GADoc doc(GADocNativeFactory::GetInstance()->NewDocument());
        temporary = filetest::NativeOf(doc.GetPathName());
        doc.GetRoot();
        doc.Save(GADocSaveParams(0, filetest::P(target), 0, 0));
        // The temporary file goes as part of the save, before any Close or Sweep, and the
        // document's path name moves to the target.
        EXPECT_FALSE(filetest::Exists(temporary));
        EXPECT_EQ(filetest::NativeOf(doc.GetPathName()), target);
        doc.Close();
    }
    GADocNativeFactory::GetInstance()->Sweep();
    // The written file is the caller's and stays.
    EXPECT_TRUE(filetest::Exists(target));
    GADoc again(filetest::P(target));
    EXPECT_TRUE(again.GetRoot().IsValid());
    again.Close();
}

TEST_F(GADocNativeTest, ReloadTrailerReadsTheFileAgainAndItsEncryption) {
    const std::string plain = Fixture("plain.pdf", 2);
    if (plain.empty()) GTEST_SKIP();
    GADoc doc(filetest::P(plain));
    GBuffer first;
    GBuffer second;
    doc.GetID(first, second);
    // Changes the ID in memory alone, so that the reload has something to undo; getting the first
    // value back proves that the trailer came from the file.
    doc.SetID(GBuffer("a"), GBuffer("b"));
    doc.ReloadTrailer(GBuffer());
    GBuffer reread;
    doc.GetID(reread, second);
    EXPECT_EQ(reread, first);
    EXPECT_EQ(doc.GetRoot().GetDict("Pages").GetNumber("Count").GetInt(), 2);
    doc.Close();

    const std::string encrypted = Fixture("aes.pdf", 3, "--encrypt user owner 128 --use-aes=y --");
    GADoc locked(filetest::P(encrypted), GBuffer("user"), false);
    // Bit 0x100 tells the two passwords apart in this fixture: clear under "user", set under
    // "owner".
    EXPECT_EQ(locked.GetPermissions() & 0x100, 0);
    // The owner password now opens the handler the trailer names.
    locked.ReloadTrailer(GBuffer("owner"));
    EXPECT_NE(locked.GetPermissions() & 0x100, 0);
    EXPECT_EQ(WalkPages(locked).size(), 3u);
    EXPECT_EQ(testsupport::CodeOf([&] { locked.ReloadTrailer(GBuffer("wrong")); }),
              GAExceptionCode::kUnknownPassword);
    locked.Close();
}

TEST_F(GADocNativeTest, FailuresLeaveNoDocumentAndNoFile) {
    // The temporary folder's files: those of the scratch document only.
    auto TempFiles = [&] {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(folder.Native("tmp")))
            names.push_back(item.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted to make two listings
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> held = TempFiles();
    GADocNativeFactory& factory = *GADocNativeFactory::GetInstance();
    const int32_t before = factory.GetDocumentCount();
    // The temporary folder cannot take the new file: a plain file is in the way.
    filetest::WriteFile(folder.Native("junk.pdf"), "not a pdf at all");
    // junk.pdf is a plain file, so no folder can exist below it and creating the document's file
    // has to fail. The same file serves later as input that is no PDF.
    GFileSystem::SetSpecialFolder(GFileSystem::kTempFolder, folder.Path("junk.pdf/tmp"));
    // The item in the way of the folder: 40015.
    EXPECT_EQ(testsupport::CodeOf([&] { factory.NewDocument(); }), 40015);
    // Must be put back before anything else asks for a temporary file, as the setting is not bound
    // to this test's documents.
    GFileSystem::SetSpecialFolder(GFileSystem::kTempFolder, folder.Path("tmp"));
    EXPECT_EQ(factory.GetDocumentCount(), before);
    // A file that is no PDF fails its open and is released.
    EXPECT_EQ(testsupport::CodeOf([&] { GADoc doc(folder.Path("junk.pdf")); }), GAExceptionCode::kNoHeader);
    EXPECT_EQ(factory.GetDocumentCount(), before);
    // Neither failure left a file behind.
    EXPECT_EQ(TempFiles(), held);
}

TEST_F(GADocNativeTest, VersionsOffsetsAndObjects) {
    const std::string path = Fixture("plain.pdf", 2);
    if (path.empty()) GTEST_SKIP();
    std::string bytes = filetest::ReadFile(path);
    GADoc doc(filetest::P(path));
    int32_t major = 0;
    int32_t minor = 0;
    doc.GetHeaderVersion(major, minor);
    EXPECT_EQ(major, 1);
    GADict root = doc.GetRoot();
    EXPECT_TRUE(root.Has(GName("Pages")));
    // The catalog's number from the trailer; its offset holds its definition.
    GAObject rootRef = Native(doc).GetTrailer().Get(GName("Root"));
    // The raw trailer entry is still a reference, which gives the object number; GetRoot above
    // hands out the dictionary behind it.
    ASSERT_EQ(rootRef.GetType(), kGAReferenceType);
    const int32_t number = rootRef.GetObjectNumber();
    const int64_t offset = doc.GetObjectOffset(number, 0);
    // Compares the digits of the number plus the six characters of " 0 obj"; for object 1 that is
    // the seven characters "1 0 obj" at the offset.
    EXPECT_EQ(bytes.compare(static_cast<size_t>(offset), std::to_string(number).size() + 6,
                            std::to_string(number) + " 0 obj"),
              0);
    EXPECT_EQ(doc.GetObject(number).GetType(), kGADictType);
    EXPECT_EQ(testsupport::CodeOf([&] { doc.GetObjectOffset(999, 0); }), GAExceptionCode::kNoOffsetForNew);
    EXPECT_FALSE(doc.IsEncrypted());
    EXPECT_EQ(doc.GetEncryptionMethod(), 1);
    doc.Close();
}

TEST_F(GADocNativeTest, EncryptedFilesOpenWithTheirPassword) {
    const std::string path = Fixture("aes.pdf", 3, "--encrypt user owner 128 --use-aes=y --");
    if (path.empty()) GTEST_SKIP();
    // The user password is not empty, so opening without one must fail instead of giving an
    // unreadable document.
    EXPECT_EQ(testsupport::CodeOf([&] { GADoc doc(filetest::P(path)); }), GAExceptionCode::kUnknownPassword);
    GADoc doc(filetest::P(path), GBuffer("user"), false);
    EXPECT_TRUE(doc.IsEncrypted());
    EXPECT_EQ(doc.GetEncryptionMethod(), 64);
    const std::vector<std::string> texts = WalkPages(doc);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[2].find("(page 3)"), std::string::npos);
    // The user password gives no owner access.
    EXPECT_EQ(doc.GetPermissions() & 0x100, 0);
    doc.Close();
    GADoc owner(filetest::P(path), GBuffer("owner"), false);
    EXPECT_NE(owner.GetPermissions() & 0x100, 0);
    owner.Close();
}

TEST_F(GADocNativeTest, MissingFileThrows1000127) {
    EXPECT_EQ(testsupport::CodeOf([&] { GADoc doc(folder.Path("none.pdf")); }),
              GAExceptionCode::kCannotOpenDocument);
}

// Notes signal ids in the order they arrive. It lives on a test's stack, so it must be removed
// from its signals before the test returns, or they would keep a dangling pointer.
struct Recorder : GReceiver<GADoc> {
    void Receive(int32_t id, const GADoc&) override { ids.push_back(id); }
    std::vector<int32_t> ids;
};

TEST_F(GADocNativeTest, LastCloseSendsTheCloseSignalsInOrder) {
    const std::string path = Fixture("plain.pdf", 1);
    if (path.empty()) GTEST_SKIP();
    Recorder recorder;
    // Skips 704 and 706, leaving 705, 707 and 708. They are registered in ascending order, so the
    // expected 707, 705, 708 reflects the order of sending, not of registration.
    for (int32_t id : {704, 705, 706, 707, 708}) {
        if (id != 704 && id != 706) GSignal<GADoc>::Instance(id)->AddReceiver(&recorder);
    }
    {
        GADoc doc(filetest::P(path));
        doc.Open();
        doc.Close();
        // The constructor and Open make two opens; the first Close leaves one, so nothing is sent
        // yet.
        EXPECT_TRUE(recorder.ids.empty());
        doc.Close();
        EXPECT_EQ(recorder.ids, (std::vector<int32_t>{707, 705, 708}));
        // Closing a document that is already closed is harmless and sends nothing more.
        doc.Close();
        EXPECT_EQ(recorder.ids.size(), 3u);
    }
    for (int32_t id : {705, 707, 708}) GSignal<GADoc>::Instance(id)->RemoveReceiver(&recorder);
}

TEST_F(GADocNativeTest, SweepClosesAndFreesUnheldDocuments) {
    const std::string path = Fixture("plain.pdf", 1);
    if (path.empty()) GTEST_SKIP();
    GADocNativeFactory& factory = *GADocNativeFactory::GetInstance();
    const int32_t before = factory.GetDocumentCount();
    Recorder recorder;
    GSignal<GADoc>::Instance(708)->AddReceiver(&recorder);
    {
        GADoc held(filetest::P(path));
        // Opening the same path twice gives two separate documents, hence before + 2.
        GADoc dropped(filetest::P(path));
        EXPECT_EQ(factory.GetDocumentCount(), before + 2);
    }
    GADoc kept(filetest::P(path));
    factory.Sweep();
    EXPECT_EQ(factory.GetDocumentCount(), before + 1);
    // Neither handle was closed before its scope ended, so both 708 signals come from the sweep
    // closing the documents itself.
    EXPECT_EQ(recorder.ids.size(), 2u);
    GSignal<GADoc>::Instance(708)->RemoveReceiver(&recorder);
    kept.Close();
}

TEST_F(GADocNativeTest, PermissionsFollowDocMDP) {
    GADoc doc(GADocNativeFactory::GetInstance()->NewDocument());
    EXPECT_EQ(doc.GetPermissions() & 0x024, 0x024);
    GADict root = doc.GetRoot();
    // The structure is built from the inside out: parameters, signature reference, array, DocMDP
    // entry, Perms. Direct objects have no number of their own and are stored within their parent,
    // up to the catalog.
    GADict params(doc, kGADirect);
    params.Put(GName("P"), GANumber(doc, kGADirect, 1.0));
    GADict ref(doc, kGADirect);
    ref.Put(GName("TransformMethod"), GAName(doc, GBuffer("DocMDP"), kGADirect));
    ref.Put(GName("TransformParams"), params);
    GAArray refs(doc, kGADirect);
    refs.Append(ref);
    // A form field that is not a dictionary is passed over.
    GADict mdp(doc, kGADirect);
    mdp.Put(GName("Reference"), refs);
    GADict perms(doc, kGADirect);
    perms.Put(GName("DocMDP"), mdp);
    root.Put(GName("Perms"), perms);
    // Permissions were already asked for above, before Perms existed; they must be invalidated so
    // that the next call takes the new entry into account.
    doc.InvalidatePermissions();
    EXPECT_EQ(doc.GetPermissions() & 0x024, 0);
    doc.Close();
}

}  // namespace

namespace {

TEST_F(GADocNativeTest, TheNativeFactoryReadsAndWritesFilterChainsAsADocFactory) {
    // Held as the base type so that the calls go through the GADocFactory interface.
    GADocFactory& factory = *GADocNativeFactory::GetInstance();
    GADoc doc(GADocNativeFactory::GetInstance()->NewDocument());
    GADict dict(doc, kGADirect);
    // Appended in encoding order: the data is deflated first and then written as ASCII85. A PDF
    // filter array lists the decoding steps, so reading it back yields the reverse, ASCII85 and
    // then Flate.
    GArray<GAFilter> chain;
    chain.Append(GAFilters::MakeFlate(1, 1, 1, 8));
    chain.Append(GAFilters::MakeASCII85());
    factory.WriteFilters(dict, chain);
    GArray<GAFilter> back;
    factory.ReadFilters(dict, back);
    ASSERT_EQ(back.GetCount(), 2);
    // Decoding order: the last encoding first.
    EXPECT_EQ(back[0].GetType(), GAFilterKind::kASCII85);
    EXPECT_EQ(back[1].GetType(), GAFilterKind::kFlate);
    doc.Close();
}

}  // namespace
