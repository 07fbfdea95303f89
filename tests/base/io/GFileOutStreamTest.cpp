#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "StreamTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GRef.h"
#include "base/io/GFileBase.h"
#include "base/io/GFileInStream.h"
#include "base/io/GFileOutStream.h"
#include "base/io/GPathName.h"
#include "support/FileTestSupport.h"

using namespace filetest;
using namespace streamtest;

namespace {

class FileOutStreamTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.IsValid()); }
    TempFolder temp;
};

TEST_F(FileOutStreamTest, MakesAMissingFileWithItsFolders) {
    {
        GFileOutStream out(temp.Path("new/deeper/file"), true);
        EXPECT_EQ(out.Write(Bytes("hello")), 5);
        EXPECT_EQ(out.Write(Bytes("")), 0);
        EXPECT_EQ(out.GetSize(), 5);
    }
    EXPECT_EQ(ReadFile(temp.Native("new/deeper/file")), "hello");
    EXPECT_EQ(ModeOf(temp.Native("new/deeper/file")), 0666 & ~CurrentUmask());
    EXPECT_EQ(ModeOf(temp.Native("new/deeper")), 0777 & ~CurrentUmask());
}

TEST_F(FileOutStreamTest, TruncateEmptiesOverwriteKeepsTheTail) {
    WriteFile(temp.Native("t"), "0123456789");
    WriteFile(temp.Native("o"), "0123456789");
    ASSERT_EQ(::chmod(temp.Native("o").c_str(), 0640), 0);
    {
        GFileOutStream truncating(temp.Path("t"), true);
        truncating.Write(Bytes("ab"));
        GFileOutStream overwriting(temp.Path("o"), false);
        overwriting.Write(Bytes("ab"));
    }
    EXPECT_EQ(ReadFile(temp.Native("t")), "ab");
    EXPECT_EQ(ReadFile(temp.Native("o")), "ab23456789");
    EXPECT_EQ(ModeOf(temp.Native("o")), 0640u) << "an existing file keeps its mode";
}

TEST_F(FileOutStreamTest, SkipLeavesAGapAndResetStartsOver) {
    {
        GFileOutStream out(temp.Path("s"), true);
        EXPECT_EQ(out.Skip(10), 10);
        out.Write(Bytes("xy"));
        EXPECT_EQ(out.GetSize(), 12);
        EXPECT_EQ(out.Skip(-100), -12) << "never before the start";
        out.Write(Bytes("A"));
        out.Reset();
        out.Write(Bytes("B"));
        out.Flush();
    }
    EXPECT_EQ(ReadFile(temp.Native("s")), std::string("B") + std::string(9, '\0') + "xy");
}

// Measuring the size moves the descriptor and back; a skip made before it
// still decides where the next write lands.
TEST_F(FileOutStreamTest, SizeQueriesDoNotLoseAPendingSkip) {
    WriteFile(temp.Native("m"), "0123456789");
    {
        GFileOutStream out(temp.Path("m"), false);
        out.Skip(4);
        EXPECT_EQ(out.GetSize(), 10);
        out.Write(Bytes("ab"));
        out.Skip(2);
        out.Write(Bytes("cd"));
    }
    EXPECT_EQ(ReadFile(temp.Native("m")), "0123ab67cd");
}

TEST_F(FileOutStreamTest, RelativePathOfAMissingFileCreatesNothing) {
    char* previous = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(temp.Native().c_str()), 0);
    EXPECT_EQ(CodeOf([] { GFileOutStream out(GPathName("rel"), true); }), 40068);
    EXPECT_FALSE(Exists(temp.Native("rel")));
    ASSERT_EQ(::chdir(previous), 0);
    std::free(previous);
}

// A stream over a borrowed file object writes from the file's start and
// leaves the file open; one that is handed the ownership closes it.
TEST_F(FileOutStreamTest, BorrowedAndHandedOverFiles) {
    WriteFile(temp.Native("b"), "----------");
    auto* file = new GFileBase<PUNIXFileImp>(temp.Path("b"), false);
    file->OpenWith(PUNIXFileImp::kWrite);
    {
        GFileOutStream borrowing(file);
        borrowing.Skip(3);
        borrowing.Write(Bytes("xx"));
    }
    EXPECT_TRUE(file->IsOpen());
    EXPECT_EQ(file->GetCachedPosition(), 5);
    bool owned = true;
    {
        GFileOutStream taking(file, owned);
        EXPECT_FALSE(owned);
        taking.Write(Bytes("y"));  // from offset 0 again
    }
    EXPECT_EQ(ReadFile(temp.Native("b")), "y--xx-----");
}

// A file read first and moved to read-write by its first write: the write
// lands where the reader left the cached position.
TEST_F(FileOutStreamTest, ReopenPendingUpgradesOnTheFirstWrite) {
    WriteFile(temp.Native("r"), "abcdef");
    GFileBase<PUNIXFileImp> file(temp.Path("r"), false);
    file.OpenWith(PUNIXFileImp::kRead);
    GBuffer got;
    EXPECT_EQ(file.Read(got, 3), 3);
    EXPECT_EQ(Str(got), "abc");
    file.SetOpenFlags(PUNIXFileImp::kRead | PUNIXFileImp::kWrite);
    file.SetReopenPending(true);
    EXPECT_EQ(file.Write(Bytes("XY")), 2);
    EXPECT_FALSE(file.IsReopenPending());
    EXPECT_EQ(ReadFile(temp.Native("r")), "abcXYf");
    EXPECT_EQ(file.Read(got, 10), 1);
    EXPECT_EQ(Str(got), "f");
}

// Reads after a move are positioned reads that leave the descriptor alone;
// a later write still lands at the cached position, and plain reads go on
// from there.
TEST_F(FileOutStreamTest, MovedReadsKeepWritesAndLaterReadsInPlace) {
    WriteFile(temp.Native("m"), "0123456789abcdef");
    GFileBase<PUNIXFileImp> file(temp.Path("m"), false);
    file.OpenWith(PUNIXFileImp::kRead | PUNIXFileImp::kWrite);
    GBuffer got;
    file.MoveTo(4);
    EXPECT_EQ(file.Read(got, 3), 3);
    EXPECT_EQ(Str(got), "456");
    EXPECT_EQ(file.Read(got, 2), 2);
    EXPECT_EQ(Str(got), "78");
    EXPECT_EQ(file.GetCachedPosition(), 9);
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_TRUE(file.IsSeekPending());
    EXPECT_EQ(file.Write(Bytes("XY")), 2);
    EXPECT_FALSE(file.IsSeekPending());
    EXPECT_EQ(file.Read(got, 3), 3);
    EXPECT_EQ(Str(got), "bcd");
    EXPECT_EQ(file.Tell(), 14);
    EXPECT_EQ(ReadFile(temp.Native("m")), "012345678XYbcdef");
    // Past the end: nothing, and the position stays.
    file.MoveTo(40);
    EXPECT_EQ(file.Read(got, 3), 0);
    EXPECT_EQ(got.GetLength(), 0);
    EXPECT_EQ(file.GetCachedPosition(), 40);
}

TEST_F(FileOutStreamTest, DeleteOnCloseRemovesTheFileWithTheLastHolder) {
    WriteFile(temp.Native("scratch"), "temporary");
    auto file = std::make_unique<GFileBase<PUNIXFileImp>>(temp.Path("scratch"), true);
    file->OpenWith(PUNIXFileImp::kRead);
    GRef<GSharedFileHolder> holder = GMakeRef<GSharedFileHolder>(std::move(file));
    {
        GFileInStream in(holder.Get());
        holder = nullptr;
        EXPECT_EQ(Drain(in), "temporary");
        EXPECT_TRUE(Exists(temp.Native("scratch")));
    }
    EXPECT_FALSE(Exists(temp.Native("scratch")));
    // A file already gone raises nothing when its object goes.
    WriteFile(temp.Native("gone"), "");
    {
        GFileBase<PUNIXFileImp> vanishing(temp.Path("gone"), true);
        vanishing.OpenWith(PUNIXFileImp::kRead);
        ASSERT_EQ(::unlink(temp.Native("gone").c_str()), 0);
    }
    SUCCEED();
}

TEST_F(FileOutStreamTest, AppendWritesAfterTheEndBesideAReaderOfTheFile) {
    WriteFile(temp.Native("doc"), "0123");
    // The reader holds its read lock: the appending open takes none.
    GFileInStream reader(temp.Path("doc"));
    {
        GFileOutStream out(temp.Path("doc"), GFileOutStream::kAppend);
        EXPECT_EQ(out.GetSize(), 4);
        EXPECT_EQ(out.Write(Bytes("45")), 2);
        out.Flush();
        out.Sync();
        EXPECT_EQ(out.GetSize(), 6);
        out.Close();
    }
    EXPECT_EQ(ReadFile(temp.Native("doc")), "012345");
    EXPECT_EQ(Drain(reader), "012345");
}

TEST_F(FileOutStreamTest, AppendNeitherMakesNorEmptiesAFile) {
    EXPECT_THROW(GFileOutStream(temp.Path("missing"), GFileOutStream::kAppend), GException);
    EXPECT_FALSE(Exists(temp.Native("missing")));
    WriteFile(temp.Native("ro"), "kept");
    ASSERT_EQ(::chmod(temp.Native("ro").c_str(), 0400), 0);
    if (::geteuid() != 0) {
        EXPECT_THROW(GFileOutStream(temp.Path("ro"), GFileOutStream::kAppend), GException);
    }
    EXPECT_EQ(ReadFile(temp.Native("ro")), "kept");
}

TEST_F(FileOutStreamTest, TruncateCutsBackAndTheNextWriteGoesToTheEnd) {
    WriteFile(temp.Native("cut"), "0123");
    {
        GFileOutStream out(temp.Path("cut"), GFileOutStream::kAppend);
        out.Write(Bytes("failed half"));
        out.Truncate(4);
        EXPECT_EQ(out.GetSize(), 4);
        out.Write(Bytes("x"));
    }
    EXPECT_EQ(ReadFile(temp.Native("cut")), "0123x");
}

}  // namespace
