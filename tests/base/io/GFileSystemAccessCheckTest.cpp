#include <gtest/gtest.h>

#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"
#include "support/FileTestSupport.h"

namespace {

bool RefuseWrites(const GPathName&, int32_t right, bool answer) { return right == 2 ? false : answer; }
bool GrantAll(const GPathName&, int32_t, bool) { return true; }

}  // namespace

// The seam decides for the calling process only, and goes with null.
TEST(GFileSystemAccessCheck, OverridesTheProcessRights) {
    filetest::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string native = folder.Native("f.txt");
    filetest::WriteFile(native, "x");
    ASSERT_EQ(::chmod(native.c_str(), 0644), 0);
    const GPathName path = filetest::P(native);
    bool read = false, write = false, execute = false;

    GFileSystem::SetAccessCheck(RefuseWrites);
    EXPECT_FALSE(GFileSystem::IsWritable(path));
    GFileSystem::GetAccessRights(path, 8, read, write, execute);
    EXPECT_TRUE(read);
    EXPECT_FALSE(write);
    GFileSystem::GetAccessRights(path, 1, read, write, execute);  // the owner's bits are what they are
    EXPECT_TRUE(write);

    GFileSystem::SetAccessCheck(GrantAll);
    GFileSystem::GetAccessRights(path, 8, read, write, execute);
    EXPECT_TRUE(execute);

    GFileSystem::SetAccessCheck(nullptr);
    EXPECT_TRUE(GFileSystem::IsWritable(path));
    GFileSystem::GetAccessRights(path, 8, read, write, execute);
    EXPECT_FALSE(execute);
}
