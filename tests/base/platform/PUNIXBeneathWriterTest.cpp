#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/platform/PUNIXBeneathWriter.h"
#include "support/FileTestSupport.h"

using namespace filetest;
using Outcome = PUNIXBeneathWriter::Outcome;

namespace {

class PUNIXBeneathWriterTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.IsValid());
        MakeFolder(temp.Native("root"));
        MakeFolder(temp.Native("outside"));
        WriteFile(temp.Native("outside/victim"), "keep");
        MakeLink(temp.Native("outside"), temp.Native("root/away"));
        MakeLink(temp.Native("outside/victim"), temp.Native("root/victim"));
        ASSERT_EQ(::mkfifo(temp.Native("root/fifo").c_str(), 0600), 0);
        ASSERT_TRUE(writer.Open(temp.Native("root")));
    }
    Outcome Save(const std::vector<std::string>& steps, const std::string& bytes) {
        const Outcome opened = writer.OpenFile(steps);
        if (opened != Outcome::kDone) return opened;
        EXPECT_TRUE(writer.Write(bytes.data(), bytes.size()));
        return writer.CloseFile(1600000000, 0640) ? Outcome::kDone : Outcome::kFailed;
    }
    TempFolder temp{"/tmp", "beneath"};
    PUNIXBeneathWriter writer;
};

TEST_F(PUNIXBeneathWriterTest, NoLinkIsFollowedOnTheWayOrAtTheFile) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        Outcome outcome;
    };
    const Case cases[] = {
        {"a new file in new folders", {"a", "b", "new.txt"}, Outcome::kDone},
        {"a folder that is a link", {"away", "evil.txt"}, Outcome::kLink},
        {"a file that is a link", {"victim"}, Outcome::kLink},
        {"a pipe", {"fifo"}, Outcome::kFailed},
        {"a file where a folder should be", {"a", "b", "new.txt", "below"}, Outcome::kFailed},
        {"a step that climbs", {"..", "outside", "x"}, Outcome::kFailed},
        {"a step with a separator", {"a/b", "x"}, Outcome::kFailed},
        {"no steps", {}, Outcome::kFailed},
    };
    for (const Case& c : cases) EXPECT_EQ(Save(c.steps, "evil"), c.outcome) << c.name;
    EXPECT_EQ(ReadFile(temp.Native("root/a/b/new.txt")), "evil");
    EXPECT_EQ(ModeOf(temp.Native("root/a/b/new.txt")), 0640u);
    struct stat st;
    ASSERT_EQ(::stat(temp.Native("root/a/b/new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1600000000);
    EXPECT_EQ(Names(temp.Native("outside")), std::vector<std::string>{"victim"});
    EXPECT_EQ(ReadFile(temp.Native("outside/victim")), "keep");
    EXPECT_EQ(writer.MakeFolders({"away", "deeper"}), Outcome::kLink);
    EXPECT_EQ(Names(temp.Native("outside")), std::vector<std::string>{"victim"});
}

TEST_F(PUNIXBeneathWriterTest, ExistingFilesAreEmptiedAndRemovedFilesGo) {
    WriteFile(temp.Native("root/old.txt"), "a much longer old text");
    ASSERT_EQ(::chmod(temp.Native("root/old.txt").c_str(), 0444), 0);
    ASSERT_EQ(writer.OpenFile({"old.txt"}), Outcome::kDone);
    ASSERT_TRUE(writer.Write("new", 3));
    // No mode given: the file keeps its own, with the owner's write right
    // it needed, and the added bits join.
    writer.SetAddedPermissions(0001);
    EXPECT_TRUE(writer.CloseFile(std::nullopt, std::nullopt));
    EXPECT_EQ(ReadFile(temp.Native("root/old.txt")), "new");
    EXPECT_EQ(ModeOf(temp.Native("root/old.txt")), 0645u);

    ASSERT_EQ(writer.OpenFile({"sub", "half.txt"}), Outcome::kDone);
    ASSERT_TRUE(writer.Write("half", 4));
    writer.RemoveFile();
    EXPECT_EQ(Names(temp.Native("root/sub")), std::vector<std::string>{});
    EXPECT_FALSE(writer.Write("x", 1));

    // A folder made last gains the added bits.
    EXPECT_EQ(writer.MakeFolders({"made"}), Outcome::kDone);
    EXPECT_EQ(ModeOf(temp.Native("root/made")) & 0001, 0001u);
}

TEST_F(PUNIXBeneathWriterTest, AFileLeftOpenGoesWithTheWriter) {
    {
        PUNIXBeneathWriter scoped;
        ASSERT_TRUE(scoped.Open(temp.Native("root")));
        ASSERT_EQ(scoped.OpenFile({"unfinished"}), Outcome::kDone);
    }
    EXPECT_FALSE(Exists(temp.Native("root/unfinished")));
    PUNIXBeneathWriter closed;
    EXPECT_FALSE(closed.Open(temp.Native("outside/victim")));
    EXPECT_EQ(closed.OpenFile({"x"}), Outcome::kFailed);
}

}  // namespace
