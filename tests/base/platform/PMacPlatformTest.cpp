#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>

#include "base/platform/PMacPlatform.h"

namespace {

// The test main has started the base library, and with it the platform.

TEST(PMacPlatformTest, SeparatorsAndLineEnds) {
    EXPECT_EQ(PMacPlatform::GetFolderSeparator(), ':');
    EXPECT_EQ(PMacPlatform::GetExtensionSeparator(), '.');
    EXPECT_TRUE(PMacPlatform::LineEndHasCR());
    EXPECT_FALSE(PMacPlatform::LineEndHasLF());
}

TEST(PMacPlatformTest, StartRaisedTheOpenFileLimitToTheMaximum) {
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    rlim_t expected = limit.rlim_max;
    if (expected == RLIM_INFINITY) {
        std::ifstream in("/proc/sys/fs/nr_open");
        unsigned long long value = 0;
        in >> value;
        expected = value;
    }
    EXPECT_EQ(limit.rlim_cur, expected);
    EXPECT_EQ(PMacPlatform::GetOpenFileLimit(), static_cast<uint64_t>(expected));
}

TEST(PMacPlatformTest, NestedStartAndStopOnlyCount) {
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlim_t raised = limit.rlim_cur;
    limit.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);

    // Already started: a further start only counts and leaves the limit alone.
    EXPECT_TRUE(PMacPlatform::Initialize());
    PMacPlatform::Terminate();
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_EQ(limit.rlim_cur, 64u);

    limit.rlim_cur = raised;
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace
