#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/core/GException.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFileSystemIterator.h"
#include "base/io/GPathName.h"
#include "support/FileTestSupport.h"

using namespace filetest;

namespace {

class FileSystemIteratorTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.IsValid()); }

    // The entries a walk hands out, relative to the temporary folder, in
    // walk order.
    std::vector<std::string> Walk(const std::string& folder, int32_t returnMask, int32_t descentMask) {
        std::vector<std::string> seen;
        for (GFileSystemIterator it(temp.Path(folder), returnMask, descentMask); it.HasCurrent(); it.Next()) {
            std::string native = NativeOf(*it.GetCurrent());
            EXPECT_EQ(native.rfind(temp.Native() + "/", 0), 0u) << native;
            seen.push_back(native.substr(temp.Native().size() + 1));
        }
        return seen;
    }

    static std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    TempFolder temp;
};

TEST_F(FileSystemIteratorTest, EmptyAndMissingFoldersEndAtOnce) {
    MakeFolder(temp.Native("empty"));
    GFileSystemIterator empty(temp.Path("empty"), -1, -1);
    GFileSystemIterator missing(temp.Path("missing"), -1, -1);
    GFileSystemIterator end;
    EXPECT_FALSE(empty.HasCurrent());
    EXPECT_EQ(empty.GetCurrent(), nullptr);
    EXPECT_TRUE(empty == GFileSystemIterator::GetEnd());
    EXPECT_TRUE(missing == end);
    EXPECT_TRUE(end == GFileSystemIterator::GetEnd());
    WriteFile(temp.Native("file"), "x");
    GFileSystemIterator onFile(temp.Path("file"), -1, -1);
    EXPECT_FALSE(onFile.HasCurrent());
    EXPECT_EQ(CodeOf([] { GFileSystemIterator it(GPathName("relative"), -1, 0); }), 40068);
}

TEST_F(FileSystemIteratorTest, MasksSelectWhatIsHandedOutAndEntered) {
    MakeFolder(temp.Native("r"));
    WriteFile(temp.Native("r/f1"), "");
    WriteFile(temp.Native("r/f2"), "");
    WriteFile(temp.Native("r/.DS_Store"), "");
    MakeFolder(temp.Native("r/sub"));
    WriteFile(temp.Native("r/sub/inner"), "");
    MakeFolder(temp.Native("r/.hid"));
    WriteFile(temp.Native("r/.hid/deep"), "");
    struct Row {
        int32_t returnMask, descentMask;
        std::vector<std::string> expected;
    } rows[] = {
        // What the facade uses: everything, nothing entered.
        {-1, 0, {"r/.DS_Store", "r/.hid", "r/f1", "r/f2", "r/sub"}},
        {1, 0, {"r/f1", "r/f2"}},
        {1 | 8, 0, {"r/.DS_Store", "r/f1", "r/f2"}},
        {2, 0, {"r/sub"}},
        {3, 2, {"r/f1", "r/f2", "r/sub", "r/sub/inner"}},
        // Hidden folders are entered only with descent bit 8.
        {1, 2, {"r/f1", "r/f2", "r/sub/inner"}},
        {1 | 8, 2 | 8, {"r/.DS_Store", "r/.hid/deep", "r/f1", "r/f2", "r/sub/inner"}},
        {-1, -1, {"r/.DS_Store", "r/.hid", "r/.hid/deep", "r/f1", "r/f2", "r/sub", "r/sub/inner"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "return " << row.returnMask << " descent " << row.descentMask);
        EXPECT_EQ(Sorted(Walk("r", row.returnMask, row.descentMask)), row.expected);
    }
}

TEST_F(FileSystemIteratorTest, FoldersComeBeforeTheirContents) {
    MakeFolder(temp.Native("a"));
    MakeFolder(temp.Native("a/b"));
    MakeFolder(temp.Native("a/b/c"));
    WriteFile(temp.Native("a/b/c/f"), "");
    WriteFile(temp.Native("a/g"), "");
    std::vector<std::string> seen = Walk("a", -1, 2);
    auto at = [&](const std::string& name) {
        return std::find(seen.begin(), seen.end(), name) - seen.begin();
    };
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_LT(at("a/b"), at("a/b/c"));
    EXPECT_LT(at("a/b/c"), at("a/b/c/f"));
    // The contents of a folder come right after it.
    EXPECT_EQ(at("a/b/c"), at("a/b") + 1);
    EXPECT_EQ(at("a/b/c/f"), at("a/b") + 2);
}

TEST_F(FileSystemIteratorTest, FollowedLinksHandOutTheLinkThenItsTarget) {
    MakeFolder(temp.Native("w"));
    MakeFolder(temp.Native("real"));
    WriteFile(temp.Native("real/target"), "");
    WriteFile(temp.Native("real/inside"), "");
    MakeLink(temp.Native("real/target"), temp.Native("w/filelink"));
    MakeLink(temp.Native("real"), temp.Native("w/folderlink"));
    // Not followed: links are aliases, handed out with return bit 4.
    EXPECT_EQ(Sorted(Walk("w", 7, 0)), (std::vector<std::string>{"w/filelink", "w/folderlink"}));
    EXPECT_EQ(Walk("w", 3, 2), std::vector<std::string>{});
    // Followed: the alias, then the item it leads to.
    std::vector<std::string> seen = Walk("w", 7, 4);
    ASSERT_EQ(seen.size(), 4u);
    auto after = [&](const std::string& link, const std::string& target) {
        auto l = std::find(seen.begin(), seen.end(), link);
        return l != seen.end() && l + 1 != seen.end() && *(l + 1) == target;
    };
    EXPECT_TRUE(after("w/filelink", "real/target"));
    EXPECT_TRUE(after("w/folderlink", "real"));
    // With descent 6 the target folder's contents are walked too.
    EXPECT_EQ(Sorted(Walk("w", 1, 6)),
              (std::vector<std::string>{"real/inside", "real/target", "real/target"}));
}

// A link back up the tree is followed once: every folder is entered at most
// one time, so the walk ends.
TEST_F(FileSystemIteratorTest, LinkCyclesEnd) {
    MakeFolder(temp.Native("c"));
    MakeFolder(temp.Native("c/d"));
    WriteFile(temp.Native("c/d/f"), "");
    MakeLink(temp.Native("c"), temp.Native("c/d/up"));
    MakeLink(temp.Native("c/d"), temp.Native("c/d/self"));
    std::vector<std::string> seen = Walk("c", 1, -1);
    EXPECT_EQ(seen, std::vector<std::string>{"c/d/f"});
    std::vector<std::string> all = Walk("c", -1, -1);
    EXPECT_LE(all.size(), 8u);
}

TEST_F(FileSystemIteratorTest, ABrokenLinkThrowsWhenFollowedAndTheWalkGoesOn) {
    MakeFolder(temp.Native("b"));
    MakeLink(temp.Native("nowhere"), temp.Native("b/broken"));
    WriteFile(temp.Native("b/plain"), "");
    int thrown = 0;
    std::vector<std::string> seen;
    GFileSystemIterator it(temp.Path("b"), -1, 4);
    for (int guard = 0; it.HasCurrent() && guard < 10; ++guard) {
        seen.push_back(NativeOf(*it.GetCurrent()));
        try {
            it.Next();
        } catch (const GException& e) {
            EXPECT_EQ(e.GetCode(), 40010);
            ++thrown;
            it.Next();
        }
    }
    EXPECT_FALSE(it.HasCurrent());
    EXPECT_EQ(thrown, 1);
    EXPECT_NE(std::find(seen.begin(), seen.end(), temp.Native("b/plain")), seen.end());
    // Not followed, it is just an alias.
    EXPECT_EQ(Sorted(Walk("b", -1, 0)), (std::vector<std::string>{"b/broken", "b/plain"}));
}

TEST_F(FileSystemIteratorTest, EqualityComparesPathsWithoutCaseAndStates) {
    MakeFolder(temp.Native("A"));
    MakeFolder(temp.Native("a"));
    WriteFile(temp.Native("A/F"), "");
    WriteFile(temp.Native("a/f"), "");
    GFileSystemIterator upper(temp.Path("A"), -1, 0);
    GFileSystemIterator lower(temp.Path("a"), -1, 0);
    GFileSystemIterator end;
    ASSERT_TRUE(upper.HasCurrent());
    EXPECT_TRUE(upper == lower);
    EXPECT_TRUE(upper != end);
    EXPECT_TRUE(end != upper);
    upper.Next();
    EXPECT_TRUE(upper == end);
    EXPECT_TRUE(upper != lower);
    upper.Next();  // an ended iterator stays ended
    EXPECT_FALSE(upper.HasCurrent());
}

// The Finder's invisible flag hides an item whose name does not.
TEST_F(FileSystemIteratorTest, InvisibleItemsCountAsHidden) {
    MakeFolder(temp.Native("v"));
    WriteFile(temp.Native("v/shown"), "");
    WriteFile(temp.Native("v/veiled"), "");
    try {
        GFileSystem::SetInvisible(temp.Path("v/veiled"), true);
    } catch (const GException&) {
        GTEST_SKIP() << "no extended attributes here";
    }
    EXPECT_TRUE(GFileSystem::IsInvisible(temp.Path("v/veiled")));
    EXPECT_EQ(Walk("v", 1, 0), std::vector<std::string>{"v/shown"});
    EXPECT_EQ(Sorted(Walk("v", 1 | 8, 0)), (std::vector<std::string>{"v/shown", "v/veiled"}));
}

}  // namespace
