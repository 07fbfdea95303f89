#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/io/GTempFileGuard.h"
#include "support/FileTestSupport.h"

using namespace filetest;

namespace {

class GTempFileGuardTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.IsValid()); }
    TempFolder folder{"/tmp", "guard"};
};

TEST_F(GTempFileGuardTest, DeletesTheFileWhenAnExceptionLeavesTheScope) {
    const std::string file = folder.Native("made.tmp");
    WriteFile(file, "partial");
    EXPECT_THROW(
        {
            GTempFileGuard guard(P(file));
            throw std::runtime_error("write failed");
        },
        std::runtime_error);
    EXPECT_FALSE(Exists(file));
}

TEST_F(GTempFileGuardTest, KeepsTheFileOnceReleased) {
    const std::string file = folder.Native("kept.tmp");
    WriteFile(file, "whole");
    GPathName taken;
    {
        GTempFileGuard guard(P(file));
        taken = guard.Release();
        EXPECT_FALSE(guard.IsArmed());
        EXPECT_TRUE(guard.GetPath().IsEmpty());
    }
    EXPECT_TRUE(Exists(file));
    EXPECT_EQ(ReadFile(file), "whole");
    EXPECT_EQ(NativeOf(taken), file);
}

TEST_F(GTempFileGuardTest, AMoveHandsTheDutyOn) {
    const std::string first = folder.Native("first.tmp");
    const std::string second = folder.Native("second.tmp");
    WriteFile(first, "1");
    WriteFile(second, "2");
    GTempFileGuard outer;
    EXPECT_FALSE(outer.IsArmed());
    {
        GTempFileGuard inner(P(first));
        outer = std::move(inner);
        EXPECT_FALSE(inner.IsArmed());
    }
    // The moved-from guard deleted nothing.
    EXPECT_TRUE(Exists(first));
    {
        GTempFileGuard other(P(second));
        // Taking another file deletes the one held before.
        outer = std::move(other);
        EXPECT_FALSE(Exists(first));
        GTempFileGuard moved(std::move(outer));
        EXPECT_TRUE(moved.IsArmed());
        EXPECT_FALSE(outer.IsArmed());
        EXPECT_TRUE(Exists(second));
    }
    EXPECT_FALSE(Exists(second));
}

TEST_F(GTempFileGuardTest, CreateUniqueMakesAFileThatGoesWithTheGuard) {
    std::string made;
    {
        GTempFileGuard guard = GTempFileGuard::CreateUnique(folder.Path("Doc_XXXXX"));
        ASSERT_TRUE(guard.IsArmed());
        made = NativeOf(guard.GetPath());
        EXPECT_NE(made, folder.Native("Doc_XXXXX"));
        EXPECT_TRUE(Exists(made));
    }
    EXPECT_FALSE(Exists(made));
}

TEST_F(GTempFileGuardTest, AFileAlreadyGoneIsNoError) {
    const std::string file = folder.Native("gone.tmp");
    WriteFile(file, "x");
    GTempFileGuard guard(P(file));
    ASSERT_EQ(::unlink(file.c_str()), 0);
}

// A process that exits without destroying its guards (a host or a fuzzer
// that ends without the library's stop) leaves no armed file behind; a
// released one stays, and so do the files of the process it was forked from.
TEST_F(GTempFileGuardTest, ArmedFilesGoWhenTheProcessExits) {
    const std::string parentFile = folder.Native("parent.tmp");
    WriteFile(parentFile, "p");
    GTempFileGuard parent(P(parentFile));
    EXPECT_EXIT(
        {
            GTempFileGuard armed = GTempFileGuard::CreateUnique(folder.Path("Armed_XXXXX"));
            GTempFileGuard released = GTempFileGuard::CreateUnique(folder.Path("Released_XXXXX"));
            const std::string kept = NativeOf(released.Release());
            std::exit(Exists(NativeOf(armed.GetPath())) && Exists(kept) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    const std::vector<std::string> names = Names(folder.Native());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].rfind("Released_", 0), 0u) << names[0];
    EXPECT_EQ(names[1], "parent.tmp");
}

}  // namespace
