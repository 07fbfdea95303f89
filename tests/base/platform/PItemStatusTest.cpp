#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/platform/PItemStatus.h"
#include "support/FileTestSupport.h"

using namespace filetest;

namespace {

class PItemStatusTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.IsValid());
        WriteFile(temp.Native("file"), "12345");
        MakeFolder(temp.Native("folder"));
        MakeLink(temp.Native("file"), temp.Native("to-file"));
        MakeLink(temp.Native("folder"), temp.Native("to-folder"));
        MakeLink(temp.Native("nowhere"), temp.Native("dangling"));
        ASSERT_EQ(::mkfifo(temp.Native("fifo").c_str(), 0600), 0);
    }
    PItemStatus Of(const std::string& name, bool follow) const {
        return PItemStatus::Of(temp.Native(name).c_str(), follow);
    }
    TempFolder temp{"/tmp", "itemstatus"};
};

TEST_F(PItemStatusTest, KindsWithAndWithoutFollowingAFinalLink) {
    struct Case {
        const char* name;
        PItemStatus::Kind itself;
        PItemStatus::Kind followed;
    };
    const Case cases[] = {
        {"file", PItemStatus::kFile, PItemStatus::kFile},
        {"folder", PItemStatus::kFolder, PItemStatus::kFolder},
        {"to-file", PItemStatus::kLink, PItemStatus::kFile},
        {"to-folder", PItemStatus::kLink, PItemStatus::kFolder},
        {"dangling", PItemStatus::kLink, PItemStatus::kMissing},
        {"fifo", PItemStatus::kOther, PItemStatus::kOther},
        {"missing", PItemStatus::kMissing, PItemStatus::kMissing},
        {"file/inside", PItemStatus::kMissing, PItemStatus::kMissing},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Of(c.name, false).kind, c.itself) << c.name;
        EXPECT_EQ(Of(c.name, true).kind, c.followed) << c.name;
        EXPECT_EQ(Of(c.name, false).Exists(), c.itself != PItemStatus::kMissing) << c.name;
    }
    EXPECT_EQ(Of("file", true).size, 5);
    EXPECT_EQ(PItemStatus::Of(nullptr, false).kind, PItemStatus::kMissing);
}

TEST_F(PItemStatusTest, SameItemByIdentityNotByName) {
    ASSERT_EQ(::link(temp.Native("file").c_str(), temp.Native("hard").c_str()), 0);
    WriteFile(temp.Native("copy"), "12345");
    EXPECT_TRUE(Of("file", true).IsSameItem(Of("hard", true)));
    EXPECT_TRUE(Of("file", true).IsSameItem(Of("to-file", true)));
    EXPECT_FALSE(Of("file", true).IsSameItem(Of("to-file", false)));
    EXPECT_FALSE(Of("file", true).IsSameItem(Of("copy", true)));
    EXPECT_FALSE(Of("missing", true).IsSameItem(Of("missing", true)));
}

// Permission bits and times read back as they were set, through a final link.
TEST_F(PItemStatusTest, PermissionsAndTimesAreReadAndSet) {
    ASSERT_EQ(::chmod(temp.Native("file").c_str(), 02751), 0);
    EXPECT_EQ(Of("file", true).permissions, 02751u);
    EXPECT_TRUE(PItemStatus::SetPermissions(temp.Native("to-file").c_str(), 0640));
    EXPECT_EQ(Of("file", false).permissions, 0640u);
    const PItemStatus::Time accessed{1600000000, 123456789};
    const PItemStatus::Time modified{1700000000, 5};
    EXPECT_TRUE(PItemStatus::SetTimes(temp.Native("to-file").c_str(), accessed, modified));
    const PItemStatus file = Of("file", false);
    EXPECT_EQ(file.accessed.seconds, accessed.seconds);
    EXPECT_EQ(file.accessed.nanoseconds, accessed.nanoseconds);
    EXPECT_EQ(file.modified.seconds, modified.seconds);
    EXPECT_EQ(file.modified.nanoseconds, modified.nanoseconds);
    EXPECT_FALSE(PItemStatus::SetPermissions(temp.Native("missing").c_str(), 0600));
    EXPECT_FALSE(PItemStatus::SetTimes(temp.Native("dangling").c_str(), accessed, modified));
}

}  // namespace
