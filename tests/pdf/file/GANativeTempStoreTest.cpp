#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GSignal.h"
#include "base/io/GTempFileGuard.h"
#include "pdf/file/GANativePDFTempFile.h"
#include "pdf/file/GANativeTempStore.h"
#include "support/FileTestSupport.h"

namespace {

using filetest::TempFolder;

std::string Pattern(int n, int seed = 0) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + (i * 7 + seed) % 26));
    return s;
}

GBuffer B(const std::string& s) { return GBuffer(s.data(), static_cast<int32_t>(s.size())); }

std::string S(const GBuffer& b) { return std::string(b.GetData(), static_cast<size_t>(b.GetLength())); }

class TempStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.IsValid());
        file = std::make_unique<GANativePDFTempFile>(folder.Path("Orv_xRefUpdate_00001"));
    }

    void Store(const GAObjectID& id, const std::string& bytes) {
        GANativeTempOutStream out(id, *file);
        out.Write(B(bytes));
    }
    std::string Load(const GAObjectID& id) {
        GANativeTempInStream in(id, *file);
        std::string all;
        GBuffer chunk;
        while (in.Read(chunk, 300) > 0) all += S(chunk);
        return all;
    }
    std::vector<uint32_t> Chain(const GAObjectID& id) {
        std::vector<uint32_t> pages;
        for (uint32_t p = file->GetIndex().GetFirstPage(id); p != 0; p = file->GetIndex().GetNextPage(p))
            pages.push_back(p);
        return pages;
    }
    std::vector<uint32_t> FreeChain() {
        GArray<uint32_t> free;
        file->GetIndex().GetFreeChain(free);
        return std::vector<uint32_t>(free.begin(), free.end());
    }

    TempFolder folder{"/tmp", "tempstore"};
    std::unique_ptr<GANativePDFTempFile> file;
};

TEST_F(TempStoreTest, PageChainsAndTheFreeChain) {
    const GAObjectID seven(7, 0);
    const std::string first = Pattern(2500);
    Store(seven, first);
    EXPECT_EQ(Chain(seven), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(file->GetIndex().GetFrontier(), 4u);
    EXPECT_EQ(Load(seven), first);

    // A new version takes page 4 and frees 1 to 3 on commit.
    {
        GANativeTempOutStream out(seven, *file);
        out.Write(B(Pattern(500, 3)));
        EXPECT_EQ(Chain(seven), (std::vector<uint32_t>{1, 2, 3}));
    }
    EXPECT_EQ(Chain(seven), (std::vector<uint32_t>{4}));
    EXPECT_EQ(FreeChain(), (std::vector<uint32_t>{1, 2, 3, 5}));
    EXPECT_EQ(Load(seven), Pattern(500, 3));
    Store(GAObjectID(8, 0), "x");
    EXPECT_EQ(Chain(GAObjectID(8, 0)), (std::vector<uint32_t>{1}));

    // Exactly a page leaves an empty page at the chain's end.
    Store(GAObjectID(9, 0), Pattern(1024));
    EXPECT_EQ(Chain(GAObjectID(9, 0)).size(), 2u);
    EXPECT_EQ(file->GetIndex().GetLength(GAObjectID(9, 0)), 1024);
    EXPECT_EQ(Load(GAObjectID(9, 0)), Pattern(1024));
    // Never stored: empty.
    EXPECT_EQ(Load(GAObjectID(10, 0)), "");
}

TEST_F(TempStoreTest, ReadsEndAtTheLengthAndSurviveAFlush) {
    const GAObjectID id(7, 0);
    Store(id, Pattern(2500));
    file->Flush();
    EXPECT_EQ(file->GetCachedPageCount(), 0);
    GANativeTempInStream in(id, *file);
    EXPECT_EQ(in.Skip(2450), 2450);
    GBuffer out;
    EXPECT_EQ(in.Read(out, 100), 50);
    EXPECT_EQ(S(out), Pattern(2500).substr(2450));
    EXPECT_EQ(in.Read(out, 100), -1);
    in.Reset();
    EXPECT_EQ(in.Read(out, 10), 10);
    EXPECT_EQ(S(out), Pattern(10));
}

TEST_F(TempStoreTest, PatchesInPlaceAcrossPagesAndNeverPastTheChain) {
    const GAObjectID id(7, 0);
    std::string expected = Pattern(2500);
    Store(id, expected);
    {
        GANativeTempPatchStream patch(id, 1022, *file);
        EXPECT_EQ(patch.Write(B("12345")), 5);
    }
    expected.replace(1022, 5, "12345");
    EXPECT_EQ(Load(id), expected);
    EXPECT_EQ(file->GetIndex().GetLength(id), 2500);
    {
        GANativeTempPatchStream far(id, 5000, *file);
        EXPECT_TRUE(far.IsStopped());
        EXPECT_EQ(far.Write(B("zz")), 0);
    }
    GANativeTempPatchStream none(GAObjectID(99, 0), 0, *file);
    EXPECT_TRUE(none.IsStopped());
    EXPECT_EQ(Load(id), expected);
}

TEST_F(TempStoreTest, PageWritesCheckTheirBounds) {
    EXPECT_TRUE(file->WritePage(3, B("0123456789"), 100));
    GBuffer out;
    EXPECT_TRUE(file->ReadPage(3, out, 100, 10));
    EXPECT_EQ(S(out), "0123456789");
    EXPECT_FALSE(file->WritePage(3, B("0123456789"), 1020));
    EXPECT_FALSE(file->WritePage(3, B("x"), -1));
    EXPECT_FALSE(file->ReadPage(3, out, 1020, 10));
    // A page never written cannot be read from the file.
    EXPECT_FALSE(file->ReadPage(40, out, 0, 1));
}

TEST_F(TempStoreTest, FlushCoalescesRunsExceptUnderLowMemory) {
    const GBuffer page = B(Pattern(1024));
    for (uint32_t p : {3u, 4u, 5u, 9u}) file->WritePage(p, page, 0);
    file->Flush();
    EXPECT_EQ(file->GetWriteCount(), 2);
    EXPECT_EQ(filetest::ReadFile(folder.Native("Orv_xRefUpdate_00001")).size(), 10u * 1024);

    for (uint32_t p : {3u, 4u, 5u, 9u}) file->WritePage(p, page, 0);
    // The low-memory call flushes one page a write and leaves the mode.
    GSignal<GEmptyMessage>::Instance(102)->Send(GEmptyMessage{});
    EXPECT_EQ(file->GetWriteCount(), 2 + 4);
    EXPECT_FALSE(file->IsLowMemoryMode());
    EXPECT_EQ(file->GetCachedPageCount(), 0);
    GBuffer out;
    EXPECT_TRUE(file->ReadPage(9, out, 0, 1024));
    EXPECT_EQ(S(out), Pattern(1024));
}

TEST_F(TempStoreTest, TheFileGoesWithTheObject) {
    Store(GAObjectID(1, 0), "abc");
    file->Flush();
    ASSERT_TRUE(filetest::Exists(folder.Native("Orv_xRefUpdate_00001")));
    file.reset();
    EXPECT_FALSE(filetest::Exists(folder.Native("Orv_xRefUpdate_00001")));
}

TEST(TempStoreOnDemand, TheFileIsMadeOnlyWhenPagesGoOut) {
    TempFolder folder{"/tmp", "tempstore"};
    ASSERT_TRUE(folder.IsValid());
    int made = 0;
    GANativePDFTempFile store([&] {
        ++made;
        return GTempFileGuard::CreateUnique(folder.Path("Orv_xRefUpdate_XXXXX"));
    });
    const GBuffer page = B(Pattern(1024));
    GBuffer out;
    // A page never written reads as missing, with or without a file.
    EXPECT_FALSE(store.ReadPage(7, out, 0, 10));
    // An empty flush and pages that stay in memory make no file.
    store.Flush();
    EXPECT_TRUE(store.WritePage(3, page, 0));
    EXPECT_TRUE(store.WritePage(4, B("part"), 100));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(store.ReadPage(3, out, 0, 1024));
        EXPECT_EQ(S(out), Pattern(1024));
    }
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(store.GetPathName().IsEmpty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.Native()));

    // The low-memory call writes them out: the file is made then, once.
    GSignal<GEmptyMessage>::Instance(102)->Send(GEmptyMessage{});
    EXPECT_EQ(made, 1);
    EXPECT_EQ(store.GetCachedPageCount(), 0);
    const std::string path = filetest::NativeOf(store.GetPathName());
    EXPECT_EQ(filetest::ReadFile(path).size(), 5u * 1024);
    EXPECT_EQ(filetest::ModeOf(path) & 0777, 0600u);
    EXPECT_TRUE(store.ReadPage(4, out, 100, 4));
    EXPECT_EQ(S(out), "part");
    EXPECT_TRUE(store.WritePage(3, B("x"), 0));
    store.Flush();
    EXPECT_EQ(made, 1);
}

TEST(TempStoreOnDemand, AFileThatCannotBeMadeKeepsThePagesInMemory) {
    GANativePDFTempFile store([]() -> GTempFileGuard { throw GException(GExceptionCode::kInvalidPath); });
    EXPECT_TRUE(store.WritePage(1, B(Pattern(1024)), 0));
    // The low-memory call cannot write them out and leaves them.
    GSignal<GEmptyMessage>::Instance(102)->Send(GEmptyMessage{});
    EXPECT_EQ(store.GetCachedPageCount(), 1);
    EXPECT_ANY_THROW(store.Flush());
    GBuffer out;
    EXPECT_TRUE(store.ReadPage(1, out, 0, 1024));
    EXPECT_EQ(S(out), Pattern(1024));
}

}  // namespace
