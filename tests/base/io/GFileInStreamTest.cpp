#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "StreamTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GFileBase.h"
#include "base/io/GFileInStream.h"
#include "base/io/GFileOutStream.h"
#include "base/io/GPathName.h"
#include "base/platform/PUNIXSystemException.h"
#include "support/FileTestSupport.h"

using namespace filetest;
using namespace streamtest;

namespace {

class FileInStreamTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.IsValid());
        data = Pattern(10000, 3);
        WriteFile(temp.Native("data"), data);
    }
    TempFolder temp;
    std::string data;
};

TEST_F(FileInStreamTest, ClonesReadFromTheirOwnPositions) {
    GFileInStream first(temp.Path("data"));
    EXPECT_EQ(ReadN(first, 100), data.substr(0, 100));
    std::unique_ptr<GInStream> second(first.Clone());
    std::unique_ptr<GInStream> third(second->Clone());
    for (int round = 0; round < 20; ++round) {
        size_t at = 100 + round * 37;
        ASSERT_EQ(ReadN(*second, 37), data.substr(at, 37));
        ASSERT_EQ(ReadN(first, 37), data.substr(at, 37));
        ASSERT_EQ(ReadN(*third, 37), data.substr(at, 37));
    }
    EXPECT_EQ(second->Skip(500), 500);
    EXPECT_EQ(ReadN(first, 10), data.substr(840, 10));
    EXPECT_EQ(ReadN(*second, 10), data.substr(1340, 10));
    first.Reset();
    EXPECT_EQ(Drain(first, 999), data);
    EXPECT_EQ(Drain(*third), data.substr(840));
    // The clone outlives the stream it came from, sharing the one open file.
    std::unique_ptr<GInStream> last(first.Clone());
    last->Reset();
    second.reset();
    third.reset();
    EXPECT_EQ(Drain(*last, 4096), data);
}

TEST_F(FileInStreamTest, EndSkipAndSize) {
    GFileInStream in(temp.Path("data"));
    EXPECT_EQ(in.GetSize(), 10000);
    EXPECT_EQ(in.Skip(9990), 9990);
    EXPECT_EQ(in.Skip(50), 10);
    EXPECT_EQ(in.Skip(5), 0);
    EXPECT_EQ(in.Skip(-5), 0);
    GBuffer out = Bytes("stale");
    EXPECT_EQ(in.Read(out, 10), -1);
    EXPECT_EQ(out.GetLength(), 0);
    EXPECT_EQ(in.Read(out, 10), -1);
    in.Reset();
    // A request far beyond the file delivers the file.
    EXPECT_EQ(in.Read(out, 1 << 30), 10000);
    EXPECT_EQ(Str(out), data);
}

// Reads of clones on different threads each set the shared position from
// their own, under the file's lock.
TEST_F(FileInStreamTest, ClonesReadOnDifferentThreads) {
    GFileInStream in(temp.Path("data"));
    std::vector<std::unique_ptr<GInStream>> clones;
    for (int i = 0; i < 4; ++i) clones.emplace_back(in.Clone());
    std::vector<std::string> got(clones.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < clones.size(); ++i) {
        threads.emplace_back([&, i] { got[i] = Drain(*clones[i], static_cast<int32_t>(7 + i * 13)); });
    }
    for (auto& t : threads) t.join();
    for (const std::string& g : got) EXPECT_EQ(g, data);
}

TEST_F(FileInStreamTest, OpeningAMissingFileNamesIt) {
    try {
        GFileInStream in(temp.Path("missing"));
        FAIL() << "opened";
    } catch (const PUNIXSystemException& e) {
        EXPECT_EQ(e.GetErrorNumber(), ENOENT);
        EXPECT_TRUE(e.HasContext());
    }
}

// The reading stream and the writing stream take advisory locks that another
// process honours: a reader and a writer never meet, two readers may.
TEST_F(FileInStreamTest, AdvisoryLocksHoldAcrossProcesses) {
    struct Row {
        bool childWrites;
        bool parentWrites;
        bool parentMayOpen;
    } rows[] = {
        {true, false, false},
        {true, true, false},
        {false, true, false},
        {false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "child writes " << row.childWrites << ", parent writes " << row.parentWrites);
        int ready[2];
        int done[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(done), 0);
        pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            char c = 0;
            int status = 0;
            std::unique_ptr<GInStream> in;
            std::unique_ptr<GFileOutStream> out;
            try {
                if (row.childWrites) {
                    out = std::make_unique<GFileOutStream>(temp.Path("data"), false);
                } else {
                    in = std::make_unique<GFileInStream>(temp.Path("data"));
                }
                c = 1;
            } catch (...) {
                status = 1;
            }
            // Hold the stream open until the parent has tried.
            if (::write(ready[1], &c, 1) != 1) status = 2;
            if (::read(done[0], &c, 1) != 1) status = 3;
            ::_exit(status);
        }
        ::close(ready[1]);
        ::close(done[0]);
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ASSERT_EQ(c, 1) << "the child could not open the file";
        bool opened = false;
        int error = 0;
        try {
            if (row.parentWrites) {
                GFileOutStream out(temp.Path("data"), false);
            } else {
                GFileInStream in(temp.Path("data"));
            }
            opened = true;
        } catch (const PUNIXSystemException& e) {
            error = e.GetErrorNumber();
        }
        EXPECT_EQ(opened, row.parentMayOpen);
        if (!row.parentMayOpen) {
            EXPECT_TRUE(error == EAGAIN || error == EACCES) << error;
        }
        ASSERT_EQ(::write(done[1], &c, 1), 1);
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        ::close(ready[0]);
        ::close(done[1]);
        // Once the child is gone the file opens either way.
        GFileOutStream after(temp.Path("data"), false);
    }
    EXPECT_EQ(ReadFile(temp.Native("data")), data);
}

// The same locks hold between two opens in this one process; clones share
// their original's open and meet no lock.
TEST_F(FileInStreamTest, ASecondWriterInThisProcessIsRefused) {
    auto refusal = [&](bool writes) {
        try {
            if (writes) {
                GFileOutStream out(temp.Path("data"), true);
            } else {
                GFileInStream in(temp.Path("data"));
            }
        } catch (const PUNIXSystemException& e) {
            return e.GetErrorNumber();
        }
        return 0;
    };
    {
        GFileOutStream writer(temp.Path("data"), false);
        for (bool writes : {true, false}) {
            int error = refusal(writes);
            EXPECT_TRUE(error == EAGAIN || error == EACCES) << writes << ": " << error;
        }
        EXPECT_EQ(writer.Write(Bytes("XY")), 2);
    }
    {
        GFileInStream reader(temp.Path("data"));
        std::unique_ptr<GInStream> clone(reader.Clone());
        EXPECT_EQ(refusal(false), 0);
        int error = refusal(true);
        EXPECT_TRUE(error == EAGAIN || error == EACCES) << error;
        EXPECT_EQ(Drain(*clone), "XY" + data.substr(2));
    }
    EXPECT_EQ(refusal(true), 0);
    EXPECT_EQ(ReadFile(temp.Native("data")), "");
}

TEST(FilesHaveSameContents, ComparesSizesFirstThenChunks) {
    TempFolder temp;
    ASSERT_TRUE(temp.IsValid());
    std::string big = Pattern(9000, 5);
    std::string changed = big;
    changed[8500] ^= 1;  // in the third chunk
    WriteFile(temp.Native("a"), big);
    WriteFile(temp.Native("b"), big);
    WriteFile(temp.Native("c"), changed);
    WriteFile(temp.Native("d"), big.substr(0, 8999));
    WriteFile(temp.Native("e"), "");
    WriteFile(temp.Native("f"), "");
    struct Row {
        const char* first;
        const char* second;
        bool same;
    } rows[] = {
        {"a", "a", true}, {"a", "b", true},        {"a", "c", false},       {"a", "d", false},
        {"e", "f", true}, {"a", "missing", false}, {"missing", "e", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GFilesHaveSameContents(temp.Path(row.first), temp.Path(row.second)), row.same)
            << row.first << " " << row.second;
    }
}

}  // namespace
