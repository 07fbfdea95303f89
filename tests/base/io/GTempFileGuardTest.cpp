#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <utility>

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

}  // namespace
