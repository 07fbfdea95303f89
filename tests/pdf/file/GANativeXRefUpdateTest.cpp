/*
 * Exercises an update layer over a small two-object PDF held in memory. The fixture builds a table
 * for that file and hands it to the update, which then takes new object texts through output
 * streams and gives them back through input streams. Texts wait in a temporary store that gets a
 * file on disk only when it is flushed. The tests follow that path through flushing, failing to
 * flush, numbering, deleting and patching bytes in place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../../../fuzz/PdfFuzzSupport.h"
#include "base/io/GFileSystem.h"
#include "base/io/GInStream.h"
#include "base/io/GOutStream.h"
#include "pdf/file/GANativePDFTempFile.h"
#include "pdf/file/GANativeTempStore.h"
#include "pdf/file/GANativeXRefUpdate.h"
#include "pdf/file/GAXRefOriginal.h"
#include "support/FileTestSupport.h"

namespace {

using filetest::TempFolder;
using vandrelfuzz::MemoryPDFFile;

// Asks for 1000 bytes at a time and stops at the first result of zero or less, so the 4111-byte
// object below needs several rounds. A null stream gives an empty string instead of a crash.
std::string ReadAll(std::unique_ptr<GInStream> in) {
    std::string all;
    GBuffer chunk;
    while (in && in->Read(chunk, 1000) > 0)
        all.append(chunk.GetData(), static_cast<size_t>(chunk.GetLength()));
    return all;
}

// Takes the stream over and destroys it on return, so the object is finished before the caller
// reads it back. The length is passed along, which means the text need not end at a NUL.
void Write(std::unique_ptr<GOutStream> out, const std::string& text) {
    out->Write(GBuffer(text.data(), static_cast<int32_t>(text.size())));
    out->Flush();
}

class XRefUpdateTest : public ::testing::Test {
protected:
    // The offsets are those of the text: the header line takes 9 bytes, so object 1 stands at 9,
    // and its 21 bytes put object 2 at 30. Whoever changes the text must change these numbers too.
    void SetUp() override {
        ASSERT_TRUE(folder.IsValid());
        GFileSystem::SetSpecialFolder(GFileSystem::kTempFolder, folder.Path());
        // Objects 1 and 2 in use, 3 free.
        content = "%PDF-1.4\n1 0 obj\n(one)\nendobj\n2 0 obj\n(two)\nendobj\n";
        file = std::make_unique<MemoryPDFFile>(content);
        auto table = std::make_unique<GAXRefOriginal>(file.get());
        table->AddEntry(1, 0, 9, true, false, false);
        table->AddEntry(2, 0, 30, true, false, false);
        table->BuildFreeList();
        // The update takes over the table, but the table was built on a raw pointer to file, so
        // file has to outlive update.
        update = std::make_unique<GANativeXRefUpdate>(std::move(table));
    }
    // Destroying the update must remove its store file. It therefore goes first, and the empty
    // folder afterwards proves that nothing was left behind.
    void TearDown() override {
        update.reset();
        GFileSystem::RemoveSpecialFolder(GFileSystem::kTempFolder);
        EXPECT_TRUE(std::filesystem::is_empty(folder.Native()));
    }

    TempFolder folder{"/tmp", "xrefupdate"};
    std::string content;
    std::unique_ptr<MemoryPDFFile> file;
    std::unique_ptr<GANativeXRefUpdate> update;
};

TEST_F(XRefUpdateTest, StoreFileIsMadeWhenPagesGoOutPrivateAndNamed) {
    // Objects stored in memory make no file.
    Write(update->CreateObjectStream(GAObjectID(1, 0)), "1 0 obj\n(uno)\nendobj\n");
    EXPECT_TRUE(update->GetStore().GetPathName().IsEmpty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.Native()));
    // The flush is what gives the store a path; the checks before it show that writing an object
    // alone does not.
    update->GetStore().Flush();
    const std::string path = filetest::NativeOf(update->GetStore().GetPathName());
    EXPECT_NE(path.find("/Orv_xRefUpdate_"), std::string::npos);
    // Mode 0600 lets only the owner read and write the file, which matters in a temporary folder
    // shared with other users.
    EXPECT_EQ(filetest::ModeOf(path) & 0777, 0600u);
    // Read back from the file once the memory copy is gone.
    bool fromFile = true;
    EXPECT_EQ(ReadAll(update->OpenObject(GAObjectID(1, 0), fromFile)), "1 0 obj\n(uno)\nendobj\n");
}

TEST_F(XRefUpdateTest, AStoreFileThatCannotBeMadeFailsTheWriteOutAndKeepsThePages) {
    Write(update->CreateObjectStream(GAObjectID(1, 0)), "1 0 obj\n(uno)\nendobj\n");
    // A plain file where the temporary folder should be.
    filetest::WriteFile(folder.Native("plain"), "x");
    // The new folder path runs through a plain file, so nothing can be created below it and the
    // flush has to throw.
    GFileSystem::SetSpecialFolder(GFileSystem::kTempFolder, folder.Path("plain/tmp"));
    EXPECT_ANY_THROW(update->GetStore().Flush());
    EXPECT_TRUE(update->GetStore().GetPathName().IsEmpty());
    // The failed flush must leave the store usable: no path is set and the object still reads back
    // in full.
    bool fromFile = true;
    EXPECT_EQ(ReadAll(update->OpenObject(GAObjectID(1, 0), fromFile)), "1 0 obj\n(uno)\nendobj\n");
    // Both steps undo the setup of the failure. With the plain file still there, the check for an
    // empty folder in TearDown would fail.
    GFileSystem::SetSpecialFolder(GFileSystem::kTempFolder, folder.Path());
    std::filesystem::remove(folder.Native("plain"));
}

TEST_F(XRefUpdateTest, NewIdsNewVersionsAndDeletes) {
    bool fromFile = false;
    // Only the first nine characters are compared, so the test does not depend on where a stream
    // over the file itself ends.
    EXPECT_EQ(ReadAll(update->OpenObject(GAObjectID(1, 0), fromFile)).substr(0, 9), "1 0 obj\n(");
    EXPECT_TRUE(fromFile);

    // A new version of a file object reads back from the store.
    Write(update->CreateObjectStream(GAObjectID(1, 0)), "1 0 obj\n(uno)\nendobj\n");
    EXPECT_TRUE(update->IsChanged(GAObjectID(1, 0)));
    EXPECT_EQ(ReadAll(update->OpenObject(GAObjectID(1, 0), fromFile)), "1 0 obj\n(uno)\nendobj\n");
    EXPECT_FALSE(fromFile);
    EXPECT_FALSE(update->IsListed(GAObjectID(1, 0)));

    const GAObjectID fresh = update->NewObjectID();
    // Numbers 1 and 2 are taken, so the next one is 3, and the size follows the highest number
    // given out.
    EXPECT_EQ(fresh.GetNumber(), 3u);
    EXPECT_EQ(update->GetSize(), 3u);
    EXPECT_EQ(update->GetOffset(fresh), 0);
    Write(update->CreateObjectStream(fresh), "<< /Length 0 >>");
    EXPECT_TRUE(update->IsInUse(fresh));
    // A new object counts as in use but not as changed, unlike object 1 above, which replaces one
    // from the file.
    EXPECT_FALSE(update->IsChanged(fresh));

    // Deleting the highest new object gives its number back.
    EXPECT_TRUE(update->DeleteObject(fresh));
    EXPECT_FALSE(update->IsInUse(fresh));
    EXPECT_EQ(update->GetSize(), 2u);
    // A deleted object yields a null stream, not an exception.
    EXPECT_EQ(update->OpenObject(fresh, fromFile), nullptr);

    // A file object deleted comes back with the next generation.
    EXPECT_TRUE(update->DeleteObject(GAObjectID(2, 0)));
    EXPECT_FALSE(update->IsInUse(GAObjectID(2, 0)));
    GArray<GAObjectID> free;
    update->GetFreeList(free);
    EXPECT_GE(free.GetCount(), 1);
    const GAObjectID reused = update->NewObjectID();
    // The freed number 2 is handed out again before a higher one, with generation 1, so old
    // references to 2 0 do not reach the new object.
    EXPECT_EQ(reused.GetNumber(), 2u);
    EXPECT_EQ(reused.generation, 1);
}

TEST_F(XRefUpdateTest, KeyPatchesFindTheKeyOrNothing) {
    const GAObjectID id = update->NewObjectID();
    // The key sits across the first 4,096-byte chunk's end.
    std::string text(4090, ' ');
    text += "/Length 0000000000 >>";
    // The slash is byte 4090 and the key starts at 4091, so "Lengt" ends the first chunk and "h"
    // is byte 4096, the first of the second. A search that looks at each chunk alone would miss
    // it.
    Write(update->CreateObjectStream(id), text);
    {
        std::unique_ptr<GANativeTempPatchStream> patch(update->OpenPatchStream(id, GBuffer("Length")));
        ASSERT_NE(patch, nullptr);
        // The patch starts at the key, behind the slash, and overwrites. Both texts are 17 bytes
        // long, so the object keeps its size and the closing >> stays in place.
        patch->Write(GBuffer("Length 0000001234"));
    }
    bool fromFile = false;
    const std::string back = ReadAll(update->OpenObject(id, fromFile));
    EXPECT_EQ(back.substr(4090), "/Length 0000001234 >>");
    EXPECT_EQ(back.size(), text.size());
    EXPECT_EQ(update->OpenPatchStream(id, GBuffer("Filter")), nullptr);
    // Objects not stored in this update have nothing to patch.
    EXPECT_EQ(update->OpenPatchStream(GAObjectID(2, 0), GBuffer("Length")), nullptr);
}

// A key matches only when the name ends there: ContentsX is passed over and the search goes on to
// a later Contents. A bracket ends a name as well as a space does.
TEST_F(XRefUpdateTest, KeyPatchesMatchWholeKeys) {
    struct Case {
        const char* text;
        const char* key;
        const char* patched;  // after writing the key and " 9"; nullptr: no patch
    };
    for (const Case& c :
         {Case{"<< /ContentsX 1 /Contents 0 >>", "Contents", "<< /ContentsX 1 /Contents 9 >>"},
          Case{"<< /ContentsX 1 >>", "Contents", nullptr},
          Case{"<< /Contents[0 ] >>", "Contents", "<< /Contents 9 ] >>"},
          Case{"<< /LengthFoo 1 /Length 12345", "Length", "<< /LengthFoo 1 /Length 92345"}}) {
        SCOPED_TRACE(c.text);
        const GAObjectID id = update->NewObjectID();
        Write(update->CreateObjectStream(id), c.text);
        std::unique_ptr<GANativeTempPatchStream> patch(update->OpenPatchStream(id, GBuffer(c.key)));
        if (!c.patched) {
            EXPECT_EQ(patch, nullptr);
            continue;
        }
        ASSERT_NE(patch, nullptr);
        // Writing the key and " 9" replaces just that many bytes. In "/Length 12345" it covers the
        // 1 alone, which leaves 92345, and in "/Contents[0" it covers the bracket and the 0.
        patch->Write(GBuffer((std::string(c.key) + " 9").c_str()));
        // The patch is destroyed before the object is read, so the check sees what a finished
        // patch leaves behind.
        patch.reset();
        bool fromFile = false;
        EXPECT_EQ(ReadAll(update->OpenObject(id, fromFile)), c.patched);
    }
}

}  // namespace
