#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/io/GPathName.h"
#include "base/platform/PMacFileSystemIteratorImp.h"
#include "support/FileTestSupport.h"

using namespace filetest;

namespace {

TEST(PMacFileSystemIteratorImp, StatesFollowTheWalk) {
    TempFolder temp;
    ASSERT_TRUE(temp.IsValid());
    MakeFolder(temp.Native("w"));
    MakeFolder(temp.Native("w/sub"));
    WriteFile(temp.Native("w/sub/f"), "");
    MakeLink(temp.Native("w/sub/f"), temp.Native("w/sub/link"));

    PMacFileSystemIteratorImp walk;
    EXPECT_EQ(walk.GetState(), PMacFileSystemIteratorImp::kEnded);
    GPathName out;
    EXPECT_FALSE(walk.Next(out));

    ASSERT_TRUE(walk.Start(temp.Path("w"), -1, -1));
    EXPECT_EQ(walk.GetState(), PMacFileSystemIteratorImp::kListing);
    ASSERT_TRUE(walk.Next(out));
    EXPECT_EQ(NativeOf(out), temp.Native("w/sub"));
    EXPECT_EQ(walk.GetState(), PMacFileSystemIteratorImp::kInChild);
    std::vector<std::string> rest;
    while (walk.Next(out)) rest.push_back(NativeOf(out));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(walk.GetState(), PMacFileSystemIteratorImp::kEnded);
    // f once as itself, and the link followed by its target.
    ASSERT_EQ(rest.size(), 3u);
    auto link = std::find(rest.begin(), rest.end(), temp.Native("w/sub/link"));
    ASSERT_NE(link, rest.end());
    ASSERT_NE(link + 1, rest.end());
    EXPECT_EQ(*(link + 1), temp.Native("w/sub/f"));

    ASSERT_TRUE(walk.Start(temp.Path("w/sub"), 4, 4));
    ASSERT_TRUE(walk.Next(out));
    EXPECT_EQ(walk.GetState(), PMacFileSystemIteratorImp::kAliasPending);
    walk.End();
    EXPECT_FALSE(walk.Next(out));
}

TEST(PMacFileSystemIteratorImp, ListingAFolderThatCannotBeOpenedKeepsTheEntries) {
    TempFolder temp;
    ASSERT_TRUE(temp.IsValid());
    MakeFolder(temp.Native("l"));
    WriteFile(temp.Native("l/one"), "");
    PMacFileSystemIteratorImp walk;
    EXPECT_FALSE(walk.Start(temp.Path("missing"), -1, 0));
    EXPECT_EQ(walk.GetState(), PMacFileSystemIteratorImp::kEnded);
    EXPECT_TRUE(walk.ListFolder(temp.Path("l")));
    EXPECT_FALSE(walk.ListFolder(temp.Path("missing")));
    EXPECT_FALSE(walk.ListFolder(temp.Path("l/one")));
}

TEST(PMacVisitedFolders, EntersEachFolderOnceWhateverItsPath) {
    TempFolder temp;
    ASSERT_TRUE(temp.IsValid());
    MakeFolder(temp.Native("f"));
    MakeLink(temp.Native("f"), temp.Native("alias"));
    PMacVisitedFolders visited;
    EXPECT_TRUE(visited.Enter(temp.Path("f")));
    EXPECT_FALSE(visited.Enter(temp.Path("alias")));
    EXPECT_FALSE(visited.Enter(temp.Path("f")));
    EXPECT_TRUE(visited.Enter(temp.Path()));
    visited.Clear();
    EXPECT_TRUE(visited.Enter(temp.Path("alias")));
}

}  // namespace
