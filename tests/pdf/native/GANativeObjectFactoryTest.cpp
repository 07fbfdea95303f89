// The file-backed object factory under a document: loading, container
// counts, housekeeping with the temporary store, edits read back before any
// save, and objects that outlive their document.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../../fuzz/PdfFuzzSupport.h"
#include "base/core/GErrorCodes.h"
#include "base/io/GFileSystem.h"
#include "base/io/GInStream.h"
#include "pdf/document/GALib.h"
#include "pdf/engine/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/file/GAXRef.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/native/GADocNativeFactory.h"
#include "pdf/native/GADocNativeImp.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/native/GANativeObjectFactory.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectNativeImp.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAReadLog.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "support/ClassicPdf.h"
#include "support/ExceptionTestSupport.h"
#include "support/FileTestSupport.h"
#include "support/PdfDocTestSupport.h"
#include "support/TestPaths.h"

namespace {

using filetest::TempFolder;

// Restores the process-wide intervals however a test ends.
class IntervalScope {
public:
    IntervalScope(int32_t collect, int32_t discard)
        : oldCollect(GANativeObjectFactory::GetCollectInterval()),
          oldDiscard(GANativeObjectFactory::GetDiscardInterval()) {
        GANativeObjectFactory::SetCollectInterval(collect);
        GANativeObjectFactory::SetDiscardInterval(discard);
    }
    ~IntervalScope() {
        GANativeObjectFactory::SetCollectInterval(oldCollect);
        GANativeObjectFactory::SetDiscardInterval(oldDiscard);
    }

private:
    int32_t oldCollect;
    int32_t oldDiscard;
};

class GANativeObjectFactoryTest : public PdfDocTest {
protected:
    GANativeObjectFactoryTest() : PdfDocTest("ganative") {}

    std::string Pages(int n) {
        const std::string path = folder.Native("pages" + std::to_string(n) + ".pdf");
        if (!filetest::Exists(path)) filetest::WriteFile(path, vandrelfuzz::MakeTestPdf(n));
        return path;
    }

    static GANativeObjectFactory& Factory(const GADoc& doc) { return *Native(doc).GetNativeFactory(); }

    static std::string ReadStream(const GADoc& doc, const GAObject& stream) {
        std::unique_ptr<GInStream> in(
            Native(doc).OpenStreamData(GAObjectID(static_cast<uint32_t>(stream.GetObjectNumber()),
                                                  static_cast<uint16_t>(stream.GetGenerationNumber()))));
        std::string text;
        GBuffer chunk;
        while (in->Read(chunk, 65536) > 0)
            text.append(chunk.GetData(), static_cast<size_t>(chunk.GetLength()));
        return text;
    }
};

}  // namespace

// Every page, its resources and its content read through the document with
// a full collection at every step: the table stays small, and what was
// dropped reads again the same.
TEST_F(GANativeObjectFactoryTest, WalkWithCollectionAtEveryStepStaysFlat) {
    constexpr int kPageCount = 10000;
    IntervalScope intervals(1, 1);
    GADoc doc(filetest::P(Pages(kPageCount)));
    GAArray kids(GADict(doc.GetRoot().Get("Pages")).Get("Kids"));
    ASSERT_EQ(kids.GetCount(), kPageCount);
    int32_t peak = 0;
    std::string first;
    for (int32_t i = 0; i < kids.GetCount(); ++i) {
        GADict page(kids.Get(i));
        GADict resources(page.Get("Resources"));
        EXPECT_TRUE(resources.Has("Font"));
        const std::string text = ReadStream(doc, page.Get("Contents"));
        EXPECT_NE(text.find("(Page " + std::to_string(i + 1) + ")"), std::string::npos) << i;
        if (i == 0) first = text;
        peak = std::max(peak, Native(doc).GetLoadedCount());
    }
    EXPECT_LT(peak, 20);
    // The first page was dropped long ago and reads back the same.
    GADict again(kids.Get(0));
    EXPECT_EQ(ReadStream(doc, again.Get("Contents")), first);
    EXPECT_FALSE(doc.IsModified());
    doc.Close();
}

TEST_F(GANativeObjectFactoryTest, LoadCases) {
    GADoc doc(filetest::P(Pages(3)), GBuffer(), true);
    GANativeObjectFactory& factory = Factory(doc);
    // Not in use: the null object, nothing registered.
    EXPECT_EQ(factory.GetObject(GAObjectID(500, 0)).GetType(), kGANullType);
    EXPECT_FALSE(factory.IsRegistered(GAObjectID(500, 0)));
    GAObject catalog = doc.GetObject(1);
    EXPECT_EQ(catalog.GetType(), kGADictType);
    EXPECT_EQ(catalog.GetCreationState(), -1);
    EXPECT_TRUE(catalog.GetImp()->IsAttached());
    // Read again: the old handle still works but is no longer the table's.
    GAObject reread = factory.GetIndirectObject(1, 0);
    EXPECT_NE(reread.GetImp(), catalog.GetImp());
    EXPECT_TRUE(GADict(catalog).Has("Pages"));

    GADict fresh(doc, kGAIndirect);
    EXPECT_EQ(fresh.GetCreationState(), 0);
    GAArray a(doc, kGADirect);
    GAArray b(doc, kGADirect);
    a.Append(fresh);
    b.Append(fresh);
    EXPECT_EQ(fresh.GetCreationState(), 2);
    a.Remove(0);
    EXPECT_EQ(fresh.GetCreationState(), 1);
    EXPECT_EQ(testsupport::CodeOf([&] { doc.GetObjectOffset(fresh.GetObjectNumber(), 0); }), 1000107);
    EXPECT_EQ(GADict(doc, kGADirect).GetCreationState(), -1);
    doc.Close();
}

// A key, or a copy's record, names the object the table holds, loaded or
// not yet: every answer is that object, and its edits are the document's.
TEST_F(GANativeObjectFactoryTest, KeysAndCopyRecordsGiveTheTablesObject) {
    GADoc doc(filetest::P(Pages(3)), GBuffer(), true);
    const GAObject pages = doc.GetObject(2);
    GADeepCloneStrategy copies;
    const GAObject source = doc.GetObject(1);
    // The Pages node is loaded already, the first page's resources not.
    for (int32_t number : {2, 5}) {
        SCOPED_TRACE(number);
        GAObjectKey key;
        key.doc = doc.GetDocImp();
        key.number = static_cast<uint32_t>(number);
        const GAObject first = GAObjectFromKey(key);
        if (number == 2) {
            EXPECT_EQ(first.GetImp(), pages.GetImp());
        }
        copies.Register(source, first);
        GAObject recorded;
        ASSERT_TRUE(copies.Lookup(source, recorded));
        for (const GAObject& again : {GAObjectFromKey(key), recorded, doc.GetObject(number)})
            EXPECT_EQ(again.GetImp(), first.GetImp());
        GADict(first).Put("Edited", GANumber(doc, kGADirect, number));
        EXPECT_EQ(GADict(doc.GetObject(number)).GetNumber("Edited").GetInt(), number);
    }
    doc.Close();
}

// Values nested in an object read from the file belong to it and to the
// document as the parse makes them: an edit at any depth marks that object
// only, in a dictionary and in a stream's dictionary alike.
TEST_F(GANativeObjectFactoryTest, NestedValuesBelongToTheirObjectAsRead) {
    const std::string path = folder.Native("nested.pdf");
    filetest::WriteFile(
        path, ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>",
                          "<< /A [1 [2 << /B (x) /C 5 0 R >>]] /N /Name >>",
                          "<< /Length 3 /D [1 [2]] >>\nstream\nabc\nendstream", "42"}));
    GADoc doc(filetest::P(path), GBuffer(), true);
    GANativeObjectFactory& factory = Factory(doc);
    const GADict object(doc.GetObject(3));
    const GAArray outer(object.Get("A"));
    const GADict inner(GAArray(outer.Get(1)).Get(1));
    struct Case {
        GAObject value;
        uint32_t owner;
    };
    const GAObject stream = doc.GetObject(4);
    const GAArray streamArray(GADict(stream).Get("D"));
    const std::vector<Case> cases = {{object.Get("N"), 3},    {outer, 3},
                                     {outer.Get(0), 3},       {inner, 3},
                                     {inner.Get("B"), 3},     {streamArray, 4},
                                     {streamArray.Get(1), 4}, {GAArray(streamArray.Get(1)).Get(0), 4}};
    for (const Case& c : cases) {
        const GAObjectNativeImp* native = GAObjectNativeImp::From(c.value.GetImp());
        ASSERT_NE(native, nullptr);
        EXPECT_TRUE(native->IsDirect());
        EXPECT_EQ(native->GetBoundNumber(), c.owner);
        EXPECT_EQ(c.value.GetDoc().GetImp(), doc.GetImp());
    }
    EXPECT_EQ(inner.GetNumber("C").GetInt(), 42);
    EXPECT_EQ(doc.GetObject(3).GetObjectNumber(), 3);
    EXPECT_FALSE(factory.IsObjectModified(GAObjectID(3, 0)));
    GADict(inner).Put("E", GANull());
    GADict(inner).Put("E", GAName(doc, GBuffer("F"), kGADirect));
    EXPECT_TRUE(factory.IsObjectModified(GAObjectID(3, 0)));
    EXPECT_FALSE(factory.IsObjectModified(GAObjectID(4, 0)));
    GAArray(streamArray.Get(1)).Append(GAName(doc, GBuffer("G"), kGADirect));
    EXPECT_TRUE(factory.IsObjectModified(GAObjectID(4, 0)));
    EXPECT_FALSE(factory.IsObjectModified(GAObjectID(5, 0)));
    EXPECT_EQ(ReadStream(doc, stream), "abc");
    doc.Close();
}

// At close the objects only the document holds go, at once or one by one
// when some are held; what is held outlives the document and raises 1000102.
TEST_F(GANativeObjectFactoryTest, CloseReleasesWhatOnlyTheDocumentHolds) {
    for (const bool holdIndirect : {false, true}) {
        SCOPED_TRACE(holdIndirect);
        GAArray kids;
        GADict page;
        {
            GADoc doc(filetest::P(Pages(4)));
            GADict pages(doc.GetRoot().Get("Pages"));
            for (int32_t i = 0; i < 4; ++i) GADict(GAArray(pages.Get("Kids")).Get(i)).Get("Contents");
            kids = GAArray(pages.Get("Kids"));
            if (holdIndirect) page = GADict(kids.Get(2));
            EXPECT_GT(Factory(doc).GetLoadedCount(), 4);
            doc.Close();
        }
        GADocNativeFactory::GetInstance()->Sweep();
        EXPECT_EQ(kids.GetCount(), 4);
        EXPECT_EQ(testsupport::CodeOf([&] { kids.Get(0); }), 1000102);
        EXPECT_EQ(testsupport::CodeOf([&] { kids.Append(GANull()); }), 1000102);
        if (holdIndirect) {
            EXPECT_TRUE(page.Has("Contents"));
            EXPECT_EQ(testsupport::CodeOf([&] { page.GetDoc(); }), 1000102);
        }
    }
}

TEST_F(GANativeObjectFactoryTest, AnObjectAtAWrongOffsetIsFoundByTheScan) {
    std::string bytes = vandrelfuzz::MakeTestPdf(2);
    // Object 4's table entry points at object 3.
    const size_t entries = bytes.find('\n', bytes.rfind("\nxref") + 6) + 1;
    const size_t entry3 = entries + 20 * 3;
    bytes.replace(entry3 + 20, 10, bytes.substr(entry3, 10));
    const std::string path = folder.Native("wrong.pdf");
    filetest::WriteFile(path, bytes);
    GADoc doc(filetest::P(path));
    EXPECT_EQ(doc.GetObject(4).GetType(), kGAStreamType);
    EXPECT_EQ(doc.GetObject(3).GetType(), kGADictType);
    doc.Close();
}

// Housekeeping: a new object nobody refers to is deleted and its number
// reused; one a container refers to is written to the temporary store and
// read back; unchanged objects are dropped and read from the file.
TEST_F(GANativeObjectFactoryTest, DiscardSwapOutAndReadBack) {
    IntervalScope intervals(1000000, 1000000);
    GADoc doc(filetest::P(Pages(3)), GBuffer(), true);
    GANativeObjectFactory& factory = Factory(doc);
    int32_t orphan = 0;
    {
        GADict lost(doc, kGAIndirect);
        orphan = lost.GetObjectNumber();
    }
    EXPECT_TRUE(factory.DiscardOne());
    EXPECT_FALSE(factory.IsRegistered(GAObjectID(static_cast<uint32_t>(orphan), 0)));
    EXPECT_EQ(GADict(doc, kGAIndirect).GetObjectNumber(), orphan);
    factory.Tick(true);

    int32_t number = 0;
    {
        GADict root = doc.GetRoot();
        GADict added(doc, kGAIndirect);
        added.Put("Answer", GANumber(doc, kGADirect, 42));
        number = added.GetObjectNumber();
        root.Put("Added", added);
        GADict page(GAArray(GADict(root.Get("Pages")).Get("Kids")).Get(1));
        page.Put("Rotate", GANumber(doc, kGADirect, 90));
        page.Remove("Resources");
    }
    const int32_t before = factory.GetLoadedCount();
    factory.Tick(true);
    EXPECT_LT(factory.GetLoadedCount(), before);
    EXPECT_FALSE(factory.IsRegistered(GAObjectID(static_cast<uint32_t>(number), 0)));
    // Read back from the temporary store through the document.
    GADict root = doc.GetRoot();
    GADict added(root.Get("Added"));
    EXPECT_EQ(added.GetObjectNumber(), number);
    EXPECT_EQ(GANumber(added.Get("Answer")).GetInt(), 42);
    EXPECT_EQ(GANumber(GADict(doc.GetObject(number)).Get("Answer")).GetInt(), 42);
    GADict page(GAArray(GADict(root.Get("Pages")).Get("Kids")).Get(1));
    EXPECT_EQ(GANumber(page.Get("Rotate")).GetInt(), 90);
    EXPECT_FALSE(page.Has("Resources"));
    GADict other(GAArray(GADict(root.Get("Pages")).Get("Kids")).Get(0));
    EXPECT_TRUE(other.Has("Resources"));
    EXPECT_TRUE(doc.IsModified());
    doc.Close();
}

TEST_F(GANativeObjectFactoryTest, EditsReadBackWithCollectionAtEveryStep) {
    IntervalScope intervals(1, 1);
    GADoc doc(filetest::P(Pages(4)), GBuffer(), true);
    for (int i = 0; i < 4; ++i) {
        GADict page(GAArray(GADict(doc.GetRoot().Get("Pages")).Get("Kids")).Get(i));
        GADict note(doc, kGAIndirect);
        note.Put("Page", GANumber(doc, kGADirect, i));
        GAArray list(doc, kGADirect);
        list.Append(note);
        page.Put("Notes", list);
    }
    for (int i = 0; i < 4; ++i) {
        GADict page(GAArray(GADict(doc.GetRoot().Get("Pages")).Get("Kids")).Get(i));
        GADict note(GAArray(page.Get("Notes")).Get(0));
        EXPECT_EQ(GANumber(note.Get("Page")).GetInt(), i);
        EXPECT_EQ(note.GetCreationState(), -1);
    }
    doc.Close();
}

// The changed and new objects are listed once each, in memory or written to
// the temporary store; an incremental save writes them and none of the
// unchanged objects, also where only unchanged ones lead to them.
TEST_F(GANativeObjectFactoryTest, ChangedObjectsAreListedAndAloneUpdated) {
    const std::string path = folder.Native("update.pdf");
    const std::string original = vandrelfuzz::MakeTestPdf(20);
    // Page 5's resources are object 17, page 10 is object 30.
    for (const int32_t interval : {1000000, 1}) {
        SCOPED_TRACE(interval);
        filetest::WriteFile(path, original);
        IntervalScope intervals(interval, interval);
        GADoc doc(filetest::P(path), GBuffer(), true);
        GANativeObjectFactory& factory = Factory(doc);
        uint32_t note = 0;
        {
            GAArray kids(GADict(doc.GetRoot().Get("Pages")).Get("Kids"));
            GADict(GADict(kids.Get(4)).Get("Resources")).Put("Extra", GANumber(doc, kGADirect, 1));
            GADict added(doc, kGAIndirect);
            added.Put("Page", GANumber(doc, kGADirect, 10));
            note = static_cast<uint32_t>(added.GetObjectNumber());
            GADict(kids.Get(9)).Put("Note", added);
        }
        factory.Tick(true);
        GArray<GAObjectID> listed;
        factory.GetModifiedObjectIds(listed);
        std::vector<uint32_t> numbers;
        for (const GAObjectID& id : listed) numbers.push_back(id.GetNumber());
        std::sort(numbers.begin(), numbers.end());
        EXPECT_EQ(numbers, (std::vector<uint32_t>{17, 30, note}));
        doc.Save(GADocSaveParams(GADocSaveParams::kIncremental));
        doc.Close();
        const std::string bytes = filetest::ReadFile(path);
        ASSERT_EQ(bytes.compare(0, original.size(), original), 0);
        const std::string update = bytes.substr(original.size());
        for (int n = 1; n <= 62; ++n) {
            const bool changed = n == 17 || n == 30;
            EXPECT_EQ(update.find("\r" + std::to_string(n) + " 0 obj") != std::string::npos, changed)
                << n << update;
        }
        GADoc reread(filetest::P(path), GBuffer(), false);
        GAArray kids(GADict(reread.GetRoot().Get("Pages")).Get("Kids"));
        EXPECT_EQ(GANumber(GADict(GADict(kids.Get(4)).Get("Resources")).Get("Extra")).GetInt(), 1);
        EXPECT_EQ(GANumber(GADict(GADict(kids.Get(9)).Get("Note")).Get("Page")).GetInt(), 10);
        EXPECT_TRUE(GADict(GADict(kids.Get(5)).Get("Resources")).Has("Font"));
        reread.Close();
    }
}

TEST_F(GANativeObjectFactoryTest, KeepModifiedRestoresTheFlag) {
    GADoc doc(filetest::P(Pages(1)), GBuffer(), true);
    doc.BeginKeepModified();
    doc.GetRoot().Put("X", GANumber(doc, kGADirect, 1));
    EXPECT_TRUE(doc.IsModified());
    doc.EndKeepModified();
    EXPECT_FALSE(doc.IsModified());
    doc.GetRoot().Put("Y", GANumber(doc, kGADirect, 1));
    EXPECT_TRUE(doc.IsModified());
    doc.Close();
}

TEST_F(GANativeObjectFactoryTest, ReadOnlyDocumentsRefuseNewIndirectObjects) {
    GADoc doc(filetest::P(Pages(1)), GBuffer(), false);
    EXPECT_EQ(testsupport::CodeOf([&] { GADict(doc, kGAIndirect); }), 1000104);
    GADict direct(doc, kGADirect);
    EXPECT_EQ(direct.GetCount(), 0);
    doc.Close();
}

// After the document is closed and gone, held objects raise 1000102.
TEST_F(GANativeObjectFactoryTest, ObjectsThatOutliveTheirDocumentRaise1000102) {
    GADict page;
    GADict resources;
    {
        GADoc doc(filetest::P(Pages(2)));
        page = GADict(GAArray(GADict(doc.GetRoot().Get("Pages")).Get("Kids")).Get(0));
        resources = GADict(page.Get("Resources"));
        doc.Close();
    }
    GADocNativeFactory::GetInstance()->Sweep();
    EXPECT_EQ(testsupport::CodeOf([&] { page.GetDoc(); }), 1000102);
    EXPECT_EQ(testsupport::CodeOf([&] { page.Get("Contents"); }), 1000102);
    EXPECT_EQ(testsupport::CodeOf([&] { page.Put("Rotate", GANull()); }), 1000102);
    EXPECT_EQ(testsupport::CodeOf([&] { page.GetCreationState(); }), 1000102);
    EXPECT_EQ(testsupport::CodeOf([&] { resources.Put("A", GANull()); }), 1000102);
    // What needs no document still answers.
    EXPECT_TRUE(page.Has("Contents"));
    EXPECT_EQ(page.GetObjectNumber(), 3);
}

TEST_F(GANativeObjectFactoryTest, KeyPatchesNeedTheKey) {
    GADoc doc(filetest::P(Pages(1)), GBuffer(), true);
    GANativeObjectFactory& factory = Factory(doc);
    GADict dict(doc, kGAIndirect);
    dict.Put("VQTR:Placeholder", GANumber(doc, kGADirect, 999999999));
    const GAObjectID id(static_cast<uint32_t>(dict.GetObjectNumber()), 0);
    factory.SwapOut(dict.GetImp());
    // "VQTR:Placeholder 999999999" is 26 bytes.
    const std::string text = "Answer" + std::string(18, ' ') + "42";
    factory.PatchStoredKey(id, GBuffer("VQTR:Placeholder"), GBuffer(text.c_str()));
    EXPECT_EQ(GANumber(GADict(doc.GetObject(dict.GetObjectNumber())).Get("Answer")).GetInt(), 42);
    // Not stored, or stored without the key: an error.
    EXPECT_EQ(
        testsupport::CodeOf([&] { factory.PatchStoredKey(GAObjectID(1, 0), GBuffer("Type"), GBuffer("X")); }),
        1000002);
    EXPECT_EQ(testsupport::CodeOf([&] { factory.PatchStoredKey(id, GBuffer("Missing"), GBuffer("X")); }),
              1000002);
    doc.Close();
}

// A deleted object's number comes back with the next generation, and the
// document answers the new version under the number.
TEST_F(GANativeObjectFactoryTest, DeletedNumbersComeBackAsNewVersions) {
    GADoc doc(filetest::P(Pages(2)), GBuffer(), true);
    GANativeObjectFactory& factory = Factory(doc);
    EXPECT_TRUE(factory.GetXRef().ReleaseObjectId(GAObjectID(5, 0)));
    GADict fresh(doc, kGAIndirect);
    fresh.Put("New", GANumber(doc, kGADirect, 1));
    EXPECT_EQ(fresh.GetObjectNumber(), 5);
    EXPECT_EQ(fresh.GetGenerationNumber(), 1);
    GAObject answered = doc.GetObject(5);
    EXPECT_EQ(answered.GetImp(), fresh.GetImp());
    EXPECT_EQ(GANumber(GADict(answered).Get("New")).GetInt(), 1);
    // Asked again by id, a changed object stays as it is.
    EXPECT_EQ(factory.GetIndirectObject(5, 1).GetImp(), fresh.GetImp());
    doc.Close();
}

// A read-only document keeps changed objects in memory: nothing is lost and
// no collection fails for want of a store.
TEST_F(GANativeObjectFactoryTest, ReadOnlyDocumentsKeepChangesInMemory) {
    IntervalScope intervals(1, 1);
    GADoc doc(filetest::P(Pages(2)), GBuffer(), false);
    GADict(GAArray(GADict(doc.GetRoot().Get("Pages")).Get("Kids")).Get(0))
        .Put("Rotate", GANumber(doc, kGADirect, 180));
    for (int i = 0; i < 3; ++i) doc.GetObject(4 + i);
    GADict page(GAArray(GADict(doc.GetRoot().Get("Pages")).Get("Kids")).Get(0));
    EXPECT_EQ(GANumber(page.Get("Rotate")).GetInt(), 180);
    doc.Close();
}

// Each incremental save adds a revision: the factory offers one table per
// revision, oldest first, and an older one does not list what came later.
TEST_F(GANativeObjectFactoryTest, TrailerAndRevisionFacesAnswerFromTheFile) {
    const std::string path = folder.Native("faces.pdf");
    std::filesystem::copy_file(Pages(1), path);
    {
        // A second revision that moves the catalog.
        GADoc doc(filetest::P(path), GBuffer(), true);
        doc.GetRoot().Put("Marked", GANumber(doc, kGADirect, 1));
        doc.Save(GADocSaveParams(GADocSaveParams::kIncremental));
        doc.Close();
    }
    GADoc doc(filetest::P(path));
    GANativeObjectFactory& factory = Factory(doc);
    EXPECT_FALSE(factory.IsEncrypted());
    EXPECT_FALSE(factory.GetEncryptDict().IsValid());
    EXPECT_TRUE(factory.GetCatalog().Has("Marked"));
    EXPECT_EQ(factory.GetInfo().GetType(), factory.GetTrailer().Has("Info") ? kGADictType : kGANullType);
    EXPECT_EQ(factory.GetFileID().GetType(), kGAArrayType);
    EXPECT_EQ(factory.GetLinearizationDict().GetType(), kGANullType);
    GArray<int64_t> ends;
    factory.GetRevisionEnds(ends);
    ASSERT_EQ(ends.GetCount(), 2);
    EXPECT_LT(ends[0], ends[1]);
    EXPECT_EQ(factory.GetRevisionXRef(1), &factory.GetXRef());
    const GAObject root = factory.GetTrailer().Get("Root");
    const GAObjectID catalog(static_cast<uint32_t>(root.GetObjectNumber()),
                             static_cast<uint16_t>(root.GetGenerationNumber()));
    // The catalog of each revision lies where that revision says.
    const std::string bytes = filetest::ReadFile(path);
    const int64_t old = factory.GetObjectOffset(catalog, 0);
    const int64_t now = factory.GetObjectOffset(catalog, 1);
    EXPECT_LT(old, ends[0]);
    EXPECT_GE(now, ends[0]);
    const std::string head = std::to_string(catalog.GetNumber()) + " 0 obj";
    EXPECT_EQ(bytes.substr(static_cast<size_t>(old), head.size()), head);
    EXPECT_EQ(bytes.substr(static_cast<size_t>(now), head.size()), head);
    EXPECT_EQ(testsupport::CodeOf([&] { factory.GetObjectOffset(GAObjectID(999, 0), 1); }),
              GAExceptionCode::kNoOffsetForNew);
    EXPECT_EQ(testsupport::CodeOf([&] { factory.GetRevisionXRef(2); }), GAExceptionCode::kParserError);
    doc.Close();
}

TEST_F(GANativeObjectFactoryTest, RevisionTablesFollowTheIncrementalUpdates) {
    const std::string path = folder.Native("revisions.pdf");
    std::filesystem::copy_file(Pages(2), path);
    for (const char* key : {"First", "Second"}) {
        GADoc doc(filetest::P(path), GBuffer(), true);
        GADict extra(doc, kGAIndirect);
        extra.Put("Answer", GANumber(doc, kGADirect, 42));
        doc.GetRoot().Put(key, extra);
        doc.Save(GADocSaveParams(GADocSaveParams::kIncremental));
        doc.Close();
    }
    GADoc doc(filetest::P(path));
    const auto id = [&](const char* key) {
        GAObject value = doc.GetRoot().Get(key);
        return GAObjectID(static_cast<uint32_t>(value.GetObjectNumber()),
                          static_cast<uint16_t>(value.GetGenerationNumber()));
    };
    const GAObjectID first = id("First"), second = id("Second");
    GArray<GAXRef*> tables;
    Factory(doc).GetRevisionXRefs(tables);
    ASSERT_EQ(tables.GetCount(), 3);
    EXPECT_FALSE(tables[0]->IsInUse(first));
    EXPECT_TRUE(tables[1]->IsInUse(first));
    EXPECT_FALSE(tables[1]->IsInUse(second));
    EXPECT_TRUE(tables[2]->IsInUse(second));
    EXPECT_EQ(tables[2], &Factory(doc).GetXRef().GetOriginal());
    // Asked again, the same tables.
    GArray<GAXRef*> again;
    Factory(doc).GetRevisionXRefs(again);
    EXPECT_EQ(again[0], tables[0]);
    doc.Close();
}

namespace {

// A file whose objects 4 on lie in object stream 3 (not compressed), with a
// cross-reference stream. header replaces the stream's pairs when given
// (First stays where the computed pairs end); count replaces N.
std::string ObjectStreamPdf(const std::vector<std::string>& objects, const std::string& header = "",
                            int count = -1) {
    std::string pairs;
    std::string data;
    for (size_t i = 0; i < objects.size(); ++i) {
        pairs += std::to_string(4 + i) + " " + std::to_string(data.size()) + " ";
        data += objects[i] + "\n";
    }
    const std::string written = header.empty() ? pairs : header;
    const size_t first = written.size();
    std::string out = "%PDF-1.5\n";
    std::vector<size_t> offsets;
    auto object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Count 0 /Kids [] >>");
    const std::string stream = written + data;
    object("<< /Type /ObjStm /N " + std::to_string(count < 0 ? static_cast<int>(objects.size()) : count) +
           " /First " + std::to_string(first) + " /Length " + std::to_string(stream.size()) +
           " >>\nstream\n" + stream + "\nendstream");
    const size_t size = 4 + objects.size() + 1;
    const size_t xrefAt = out.size();
    std::string rows;
    auto row = [&](int type, uint32_t field2, uint16_t field3) {
        rows += static_cast<char>(type);
        for (int shift = 24; shift >= 0; shift -= 8) rows += static_cast<char>((field2 >> shift) & 0xFF);
        rows += static_cast<char>(field3 >> 8);
        rows += static_cast<char>(field3 & 0xFF);
    };
    row(0, 0, 65535);
    for (size_t offset : offsets) row(1, static_cast<uint32_t>(offset), 0);
    for (size_t i = 0; i < objects.size(); ++i) row(2, 3, static_cast<uint16_t>(i));
    row(1, static_cast<uint32_t>(xrefAt), 0);
    out += std::to_string(size - 1) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(size) +
           " /W [1 4 2] /Root 1 0 R /Length " + std::to_string(rows.size()) + " >>\nstream\n" + rows +
           "\nendstream\nendobj\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
    return out;
}

}  // namespace

// Objects of an object stream are parsed one at a time, when first asked
// for, at the places its header gives; a header that names a wrong place
// falls back to the objects' positions; what the header does not name at
// all, or a stream that cannot be read, fails with 1000110 every time.
TEST_F(GANativeObjectFactoryTest, ObjectStreamObjectsLoadWhenFirstAskedFor) {
    const std::vector<std::string> objects = {"<< /Kind /First /Value 1 >>", "[ 1 2 3 ]", "42", "(text)",
                                              "null"};
    struct Case {
        const char* name;
        std::string header;
        int count;
        int loadedAfterOne;  // -1: every load fails
    };
    // The computed header is "4 0 5 28 6 38 7 41 8 48 ".
    const Case cases[] = {
        {"by the header", "", -1, 1},
        // Neither by number nor by place: the ends come out the same.
        {"a header out of order", "6 38 4 0 8 48 5 28 7 41 ", -1, 1},
        // Object 6's offset lies past the data: the positions decide, once.
        {"a place past the end", "4 0 5 28 6 9999 7 41 8 48 ", -1, 4},
        {"a header shorter than N", "4 0 5 28", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Native("objstm.pdf");
        filetest::WriteFile(path, ObjectStreamPdf(objects, c.header, c.count));
        GADoc doc(filetest::P(path));
        GANativeObjectFactory& factory = Factory(doc);
        const int32_t before = factory.GetLoadedCount();
        if (c.loadedAfterOne < 0) {
            for (int round = 0; round < 2; ++round)
                EXPECT_EQ(testsupport::CodeOf([&] { doc.GetObject(6); }), 1000110);
            doc.Close();
            continue;
        }
        EXPECT_EQ(GANumber(doc.GetObject(6)).GetInt(), 42);
        // The stream object itself and the objects asked for.
        EXPECT_EQ(factory.GetLoadedCount() - before, 1 + c.loadedAfterOne);
        EXPECT_EQ(GAString(doc.GetObject(7)).GetBytes(), GBuffer("text"));
        {
            GAArray array(doc.GetObject(5));
            ASSERT_EQ(array.GetCount(), 3);
            EXPECT_EQ(GANumber(array.Get(2)).GetInt(), 3);
            GADict dict(doc.GetObject(4));
            EXPECT_EQ(GAName(dict.Get("Kind")), "First");
        }
        EXPECT_EQ(doc.GetObject(8).GetType(), kGANullType);
        // Dropped and read again, the same.
        factory.Tick(true);
        EXPECT_FALSE(factory.IsRegistered(GAObjectID(4, 0)));
        EXPECT_EQ(GANumber(GADict(doc.GetObject(4)).Get("Value")).GetInt(), 1);
        doc.Close();
    }
    // Not named by the header at all: the object is nowhere, and reads as
    // null with a warning.
    const std::string path = folder.Native("unnamed.pdf");
    filetest::WriteFile(path, ObjectStreamPdf(objects, "4 0 5 28 6 38 7 41 9 48 "));
    GADoc doc(filetest::P(path));
    EXPECT_EQ(GANumber(doc.GetObject(6)).GetInt(), 42);
    EXPECT_EQ(doc.GetObject(8).GetType(), kGANullType);
    const GArray<GAReadWarning>& warnings = doc.GetReadLog()->GetWarnings();
    ASSERT_EQ(warnings.GetCount(), 1);
    EXPECT_EQ(warnings[0].kind, GAReadWarning::kMissingObject);
    EXPECT_EQ(warnings[0].number, 8);
    doc.Close();
}

// The decompression bomb of the seeds fails with 40290 at every load out of
// its stream, without decoding past the cap again and again, and leaves the
// rest of the file readable.
TEST_F(GANativeObjectFactoryTest, ObjectStreamCapsFailEveryLoadAlike) {
    const std::string seed = std::string(testpaths::FuzzCorpus()) + "/PdfOpenFuzz/objstm-bomb.pdf";
    GADoc doc(filetest::P(seed));
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(testsupport::CodeOf([&] { doc.GetObject(1); }), GExceptionCode::kBufferTooLong);
    EXPECT_EQ(doc.GetObject(3).GetType(), kGADictType);
    doc.Close();
    // A header that claims more pairs than the bytes before First hold.
    const std::string path = folder.Native("short.pdf");
    filetest::WriteFile(path, ObjectStreamPdf({"1", "2"}, "", 2000000000));
    GADoc shortHeader(filetest::P(path));
    EXPECT_EQ(testsupport::CodeOf([&] { shortHeader.GetObject(4); }), 1000110);
    shortHeader.Close();
}

// A walk of a file in object streams with a small collect interval keeps
// the loaded-object table small and reads every page right.
TEST_F(GANativeObjectFactoryTest, ObjectStreamWalkWithASmallCollectIntervalStaysBounded) {
    constexpr int kPageCount = 3000;
    const std::string packed =
        QpdfFixture("packed.pdf", vandrelfuzz::MakeTestPdf(kPageCount), "--object-streams=generate");
    if (packed.empty()) GTEST_SKIP() << "qpdf is missing";
    IntervalScope intervals(200, 1000);
    GADoc doc(filetest::P(packed));
    GAArray kids(GADict(doc.GetRoot().Get("Pages")).Get("Kids"));
    ASSERT_EQ(kids.GetCount(), kPageCount);
    ASSERT_TRUE(Factory(doc).GetXRef().IsCompressed(
        GAObjectID(static_cast<uint32_t>(GADict(kids.Get(kPageCount - 1)).GetObjectNumber()), 0)));
    int32_t peak = 0;
    for (int32_t i = 0; i < kids.GetCount(); ++i) {
        GADict page(kids.Get(i));
        EXPECT_TRUE(GADict(page.Get("Resources")).Has("Font"));
        const std::string text = ReadStream(doc, page.Get("Contents"));
        EXPECT_NE(text.find("(Page " + std::to_string(i + 1) + ")"), std::string::npos) << i;
        peak = std::max(peak, Native(doc).GetLoadedCount());
    }
    EXPECT_LT(peak, 1000);
    doc.Close();
}

// Objects of neighbouring numbers in different object streams, more
// streams than are kept decoded at first, read in number order, backwards
// and again with a collection at every step: every page reads right.
TEST_F(GANativeObjectFactoryTest, ObjectsFilledIntoStreamsByTurnsReadInAnyOrder) {
    constexpr int kPageCount = 300;
    const std::string path = folder.Native("turns.pdf");
    filetest::WriteFile(path, vandrelfuzz::MakeInterleavedObjectStreamsPdf(kPageCount, 30));
    IntervalScope intervals(1, 1);
    GADoc doc(filetest::P(path));
    ASSERT_TRUE(Factory(doc).GetXRef().IsCompressed(GAObjectID(3, 0)));
    ASSERT_NE(Factory(doc).GetXRef().GetObjectStreamId(GAObjectID(3, 0)),
              Factory(doc).GetXRef().GetObjectStreamId(GAObjectID(5, 0)));
    for (const bool backwards : {false, true, false}) {
        for (int k = 0; k < kPageCount; ++k) {
            const int i = backwards ? kPageCount - 1 - k : k;
            GADict page(doc.GetObject(3 + 3 * i));
            ASSERT_EQ(GAName(page.Get("Type")), "Page") << i;
            EXPECT_EQ(GANumber(GAArray(page.Get("MediaBox")).Get(3)).GetInt(), 792);
            GADict font(GADict(GADict(doc.GetObject(5 + 3 * i)).Get("Font")).Get("F1"));
            EXPECT_EQ(GAName(font.Get("BaseFont")), "Helvetica") << i;
            EXPECT_NE(ReadStream(doc, page.Get("Contents")).find("(Page " + std::to_string(i + 1) + ")"),
                      std::string::npos)
                << i;
        }
    }
    doc.Close();
}

// Held objects space the full collections: with every page held, a pass
// waits as many steps as the table kept, so a small interval does not walk
// the held pages again every few loads; what nobody holds still goes.
TEST_F(GANativeObjectFactoryTest, HeldObjectsSpaceTheFullCollections) {
    constexpr int kPageCount = 2000;
    IntervalScope intervals(10, 1000000);
    GADoc doc(filetest::P(Pages(kPageCount)));
    GANativeObjectFactory& factory = Factory(doc);
    GAArray kids(GADict(doc.GetRoot().Get("Pages")).Get("Kids"));
    std::vector<GADict> held;
    for (int32_t i = 0; i < kids.GetCount(); ++i) held.push_back(GADict(kids.Get(i)));
    // Three rounds over every page's content: 6,000 loads, which with the
    // objects their parses make count some 18,000 steps, a pass every 10
    // without the held pages.
    const int64_t before = factory.GetCollectionCount();
    int32_t peak = 0;
    for (int round = 0; round < 3; ++round) {
        for (int32_t i = 0; i < kPageCount; ++i) {
            const std::string text = ReadStream(doc, held[static_cast<size_t>(i)].Get("Contents"));
            ASSERT_NE(text.find("(Page " + std::to_string(i + 1) + ")"), std::string::npos) << i;
            peak = std::max(peak, factory.GetLoadedCount());
        }
    }
    const int64_t passes = factory.GetCollectionCount() - before;
    EXPECT_GE(passes, 2);
    EXPECT_LE(passes, 20);
    EXPECT_LT(peak, 2 * kPageCount + 20);
    // Let go of the pages: the next pass drops them, and passes come at the
    // interval again.
    held.clear();
    kids = GAArray();
    factory.Tick(true);
    EXPECT_LT(factory.GetLoadedCount(), 10);
    const int64_t after = factory.GetCollectionCount();
    for (int32_t i = 0; i < 100; ++i) doc.GetObject(3 + 3 * i);
    EXPECT_GE(factory.GetCollectionCount() - after, 9);
    doc.Close();
}

// DiscardOne looks only through new objects no container refers to: it
// deletes those nothing holds and gives their numbers back, and never
// touches what a container or a handle holds, nor what was read.
TEST_F(GANativeObjectFactoryTest, DiscardCandidatesAreNewObjectsNoContainerRefersTo) {
    IntervalScope intervals(1000000, 1000000);
    GADoc doc(filetest::P(Pages(50)), GBuffer(), true);
    GANativeObjectFactory& factory = Factory(doc);
    for (int i = 1; i <= 152; ++i) doc.GetObject(i);
    EXPECT_EQ(factory.GetDiscardCandidateCount(), 0);
    EXPECT_FALSE(factory.DiscardOne());

    GADict held(doc, kGAIndirect);
    GAArray holder(doc, kGADirect);
    int32_t contained = 0;
    int32_t orphan = 0;
    int32_t released = 0;
    {
        GADict inArray(doc, kGAIndirect);
        holder.Append(inArray);
        contained = inArray.GetObjectNumber();
        orphan = GADict(doc, kGAIndirect).GetObjectNumber();
        // In a container once, then taken out again: a candidate again.
        GADict once(doc, kGAIndirect);
        released = once.GetObjectNumber();
        holder.Append(once);
        holder.Remove(1);
    }
    EXPECT_EQ(factory.GetDiscardCandidateCount(), 3);
    const int32_t loadedBefore = factory.GetLoadedCount();
    EXPECT_TRUE(factory.DiscardOne());
    EXPECT_TRUE(factory.DiscardOne());
    EXPECT_FALSE(factory.DiscardOne());
    EXPECT_EQ(factory.GetLoadedCount(), loadedBefore - 2);
    EXPECT_EQ(factory.GetDiscardCandidateCount(), 1);
    for (int32_t number : {orphan, released})
        EXPECT_FALSE(factory.IsRegistered(GAObjectID(static_cast<uint32_t>(number), 0))) << number;
    for (int32_t number : {held.GetObjectNumber(), contained, 1, 2, 152})
        EXPECT_TRUE(factory.IsRegistered(GAObjectID(static_cast<uint32_t>(number), 0))) << number;
    // The numbers come back.
    GADict a(doc, kGAIndirect);
    GADict b(doc, kGAIndirect);
    EXPECT_EQ(std::min(a.GetObjectNumber(), b.GetObjectNumber()), std::min(orphan, released));
    EXPECT_EQ(std::max(a.GetObjectNumber(), b.GetObjectNumber()), std::max(orphan, released));
    // Let go, the held one goes too.
    held = GADict();
    a = GADict();
    b = GADict();
    while (factory.DiscardOne()) {
    }
    EXPECT_EQ(factory.GetDiscardCandidateCount(), 0);
    EXPECT_TRUE(factory.IsRegistered(GAObjectID(static_cast<uint32_t>(contained), 0)));
    doc.Close();
}

// Another document's close is announced to every factory on the closing
// thread: a factory whose streams borrow nothing of it is left alone while
// its own thread clones and drops streams.
TEST_F(GANativeObjectFactoryTest, ConcurrentClosesOfOtherDocumentsLeaveItsStreamsAlone) {
    constexpr int kRounds = 300;
    GADoc mine(GADocNativeFactory::GetInstance()->NewDocument());
    GADoc other(GADocNativeFactory::GetInstance()->NewDocument());
    const GAStream source(mine, GADict(mine, kGADirect), GBuffer("q 1 0 0 1 0 0 cm Q"), GArray<GAFilter>(),
                          false);
    std::latch start(2);
    std::thread closer([&] {
        start.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i) GASendDocSignal(GADocSignal::kReleaseObjects, other);
    });
    start.arrive_and_wait();
    for (int i = 0; i < kRounds; ++i) {
        GADeepCloneStrategy strategy;
        GAObject copy = source;
        copy.Clone(strategy, mine);
        EXPECT_EQ(ReadStream(mine, copy), "q 1 0 0 1 0 0 cm Q");
    }
    closer.join();
    // The borrowed copies still read their source's data.
    EXPECT_GT(Factory(mine).GetMemoryStreams().GetCount(), 0);
    other.Close();
    mine.Close();
}

// The intervals are the process's settings: a host may change them while
// other threads walk their documents, each of which reads them at every step.
TEST_F(GANativeObjectFactoryTest, ConcurrentIntervalChangesWhileAnotherThreadWalks) {
    IntervalScope intervals(1000, 1000);
    GADoc doc(filetest::P(Pages(200)));
    std::latch start(2);
    std::thread host([&] {
        start.arrive_and_wait();
        for (int32_t i = 0; i < 200; ++i) {
            GALib::SetCollectInterval(1 + i % 3);
            GALib::SetDiscardInterval(1 + i % 5);
        }
    });
    start.arrive_and_wait();
    GAArray kids(GADict(doc.GetRoot().Get("Pages")).Get("Kids"));
    for (int32_t i = 0; i < kids.GetCount(); ++i) {
        GADict page(kids.Get(i));
        EXPECT_NE(ReadStream(doc, page.Get("Contents")).find("(Page " + std::to_string(i + 1) + ")"),
                  std::string::npos)
            << i;
    }
    host.join();
    EXPECT_EQ(GALib::GetCollectInterval(), 2);
    EXPECT_EQ(GALib::GetDiscardInterval(), 5);
    doc.Close();
}
