#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/core/GBuffer.h"
#include "base/platform/PUNIXBeneathFile.h"
#include "support/FileTestSupport.h"

namespace {

// Files below a folder read through either opening; links, "..", other
// kinds of files and files over the cap are refused by both.
TEST(PUNIXBeneathFile, ReadsOnlyRegularFilesBelowTheFolderThroughNoLink) {
    filetest::TempFolder folder("/tmp", "beneath");
    filetest::TempFolder outside("/tmp", "beneath-out");
    ASSERT_TRUE(folder.IsValid() && outside.IsValid());
    ASSERT_EQ(::mkdir(folder.Native("sub").c_str(), 0700), 0);
    filetest::WriteFile(folder.Native("sub/data.txt"), "inside");
    filetest::WriteFile(outside.Native("secret.txt"), "secret");
    ASSERT_EQ(::symlink(outside.Native("secret.txt").c_str(), folder.Native("file-link").c_str()), 0);
    ASSERT_EQ(::symlink(folder.Native("sub").c_str(), folder.Native("dir-link").c_str()), 0);
    ASSERT_EQ(::mkfifo(folder.Native("fifo").c_str(), 0600), 0);
    const std::string root = folder.Native();
    const struct {
        std::string name;
        bool ok;
    } cases[] = {
        {"sub/data.txt", true},
        {folder.Native("sub/data.txt"), true},
        {"file-link", false},
        {"dir-link/data.txt", false},
        {"sub/../sub/data.txt", false},
        {"../" + outside.Native("secret.txt").substr(5), false},
        {outside.Native("secret.txt"), false},
        {"sub//data.txt", false},
        {"./sub/data.txt", false},
        {"sub", false},
        {"fifo", false},
        {"missing", false},
        {"", false},
    };
    for (bool walk : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name + (walk ? " (walk)" : ""));
            GBuffer out;
            const bool ok =
                walk ? PUNIXBeneathFile::ReadAllByComponents(root.c_str(), c.name.c_str(), 100, out)
                     : PUNIXBeneathFile::ReadAll(root.c_str(), c.name.c_str(), 100, out);
            EXPECT_EQ(ok, c.ok);
            if (ok) {
                EXPECT_EQ(std::string(out.GetData(), out.GetLength()), "inside");
            }
        }
        GBuffer out;
        EXPECT_FALSE(PUNIXBeneathFile::ReadAll(root.c_str(), "sub/data.txt", 5, out));
        EXPECT_TRUE(PUNIXBeneathFile::ReadAll(root.c_str(), "sub/data.txt", 6, out));
    }
}

}  // namespace
