// The file-backed object factory under a document: loading, container
// counts, housekeeping with the temporary store, edits read back before any
// save, and objects that outlive their document.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../../../fuzz/PdfFuzzSupport.h"
#include "base/io/GFileSystem.h"
#include "base/io/GInStream.h"
#include "pdf/document/GADocNativeFactory.h"
#include "pdf/document/GADocNativeImp.h"
#include "pdf/document/GANativeObjectFactory.h"
#include "pdf/document/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/file/GAXRef.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectNativeImp.h"
#include "support/ExceptionTestSupport.h"
#include "support/FileTestSupport.h"
#include "support/PdfDocTestSupport.h"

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

TEST_F(GANativeObjectFactoryTest, AnObjectAtAWrongOffsetReadsAsNull) {
    std::string bytes = vandrelfuzz::MakeTestPdf(2);
    // Object 4's table entry points at object 3.
    const size_t entries = bytes.find('\n', bytes.rfind("\nxref") + 6) + 1;
    const size_t entry3 = entries + 20 * 3;
    bytes.replace(entry3 + 20, 10, bytes.substr(entry3, 10));
    const std::string path = folder.Native("wrong.pdf");
    filetest::WriteFile(path, bytes);
    GADoc doc(filetest::P(path));
    EXPECT_EQ(doc.GetObject(4).GetType(), kGANullType);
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
