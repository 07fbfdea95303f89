#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include "LockTestSupport.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/io/GLockFile.h"
#include "base/io/GPathName.h"
#include "base/platform/PMacLockFileImp.h"
#include "support/FileTestSupport.h"
#include "support/ThreadTestSupport.h"

namespace {

using locktest::OtherProcess;

constexpr int32_t kShared = GLockFileImp::kShared;
constexpr int32_t kExclusive = GLockFileImp::kExclusive;

class GLockFileTest : public testing::Test {
protected:
    filetest::TempFolder folder;
    GPathName Path() const { return folder.Path("prefs/Orvanta.uprefslock"); }
};

TEST_F(GLockFileTest, ModesAgainstAnotherProcess) {
    struct Case {
        int32_t other;
        int32_t mine;
        bool locked;
    };
    const Case cases[] = {
        {kShared, kShared, true},
        {kShared, kExclusive, false},
        {kExclusive, kShared, false},
        {kExclusive, kExclusive, false},
    };
    for (const Case& c : cases) {
        OtherProcess other(Path(), c.other);
        ASSERT_EQ(other.Answer(), 'L');
        GLockFile mine(Path(), c.mine, false);
        EXPECT_EQ(mine.IsLocked(), c.locked) << c.other << " then " << c.mine;
    }
    // The first lock made the folder and a private lock file.
    EXPECT_EQ(filetest::ModeOf(folder.Native("prefs/Orvanta.uprefslock")), 0600u);
}

TEST_F(GLockFileTest, AWaitingThreadGetsTheLockWithinOnePollOfItsRelease) {
    OtherProcess other(Path(), kExclusive);
    ASSERT_EQ(other.Answer(), 'L');
    threadtest::Mark waiting;
    std::latch marked(1);
    std::latch looked(1);
    // 0 while waiting, 1 locked, -1 gave up.
    std::atomic<int> outcome{0};
    long sleepsAtLock = -1;
    std::thread waiter([&] {
        waiting = threadtest::Mark::Here();
        marked.count_down();
        GLockFile lock(Path(), kExclusive, true);
        sleepsAtLock = threadtest::Mark::Here().sleeps;
        outcome = lock.IsLocked() ? 1 : -1;
        looked.wait();
    });
    marked.wait();
    // Asleep in the pause after its first attempt.
    EXPECT_TRUE(threadtest::WaitUntilAsleep(waiting));
    EXPECT_EQ(outcome.load(), 0);
    EXPECT_GT(other.Release(), 0);
    const long sleepsAtRelease = threadtest::SleepsOf(waiting.thread);
    EXPECT_TRUE(threadtest::WaitFor([&] { return outcome.load() != 0; }));
    looked.count_down();
    waiter.join();
    EXPECT_EQ(outcome.load(), 1);
    // Its first attempt after the release took it: at most the pause it was in.
    EXPECT_LE(sleepsAtLock - sleepsAtRelease, 1);
}

TEST_F(GLockFileTest, ALockDiesWithItsProcess) {
    OtherProcess other(Path(), kExclusive);
    ASSERT_EQ(other.Answer(), 'L');
    EXPECT_FALSE(GLockFile(Path(), kShared, false).IsLocked());
    ASSERT_TRUE(other.Kill());
    EXPECT_TRUE(GLockFile(Path(), kExclusive, false).IsLocked());
}

TEST_F(GLockFileTest, NestedHoldersDoNotWaitOnThemselvesNorReleaseTheOuterLock) {
    {
        GLockFile outer(Path(), kExclusive, false);
        ASSERT_TRUE(outer.IsLocked());
        {
            GLockFile inner(Path(), kShared, true);
            EXPECT_TRUE(inner.IsLocked());
            GLockFile innermost(Path(), kExclusive, true);
            EXPECT_TRUE(innermost.IsLocked());
        }
        // The inner ones let go: the outer lock still keeps others out,
        // exclusively.
        OtherProcess reader(Path(), kShared);
        EXPECT_EQ(reader.Answer(), 'N');
    }
    OtherProcess writer(Path(), kExclusive);
    EXPECT_EQ(writer.Answer(), 'L');
}

TEST_F(GLockFileTest, AnUpgradeWaitsForOtherReadersAndADowngradeKeepsTheFileShared) {
    GLockFile reading(Path(), kShared, false);
    ASSERT_TRUE(reading.IsLocked());
    {
        OtherProcess other(Path(), kShared);
        ASSERT_EQ(other.Answer(), 'L');
        EXPECT_FALSE(GLockFile(Path(), kExclusive, false).IsLocked());
    }
    {
        GLockFile writing(Path(), kExclusive, false);
        EXPECT_TRUE(writing.IsLocked());
        OtherProcess other(Path(), kShared);
        EXPECT_EQ(other.Answer(), 'N');
    }
    // Back to shared: other readers come in, writers do not.
    OtherProcess reader(Path(), kShared);
    EXPECT_EQ(reader.Answer(), 'L');
    OtherProcess writer(Path(), kExclusive);
    EXPECT_EQ(writer.Answer(), 'N');
}

TEST_F(GLockFileTest, ThreadsOfOneProcessShareTheLock) {
    GLockFile mine(Path(), kExclusive, false);
    ASSERT_TRUE(mine.IsLocked());
    bool theirs = false;
    std::thread([&] { theirs = GLockFile(Path(), kExclusive, false).IsLocked(); }).join();
    EXPECT_TRUE(theirs);
    // The other thread's release left this one's lock in place.
    OtherProcess other(Path(), kShared);
    EXPECT_EQ(other.Answer(), 'N');
}

TEST_F(GLockFileTest, RemoveLockFileOnlyWhenUnlocked) {
    GLockFile lock(Path(), kExclusive, false);
    ASSERT_TRUE(lock.IsLocked());
    EXPECT_EQ(filetest::CodeOf([&] { lock.RemoveLockFile(); }), GExceptionCode::kLockFileInUse);
    EXPECT_TRUE(filetest::Exists(folder.Native("prefs/Orvanta.uprefslock")));
    lock.Unlock();
    EXPECT_FALSE(lock.IsLocked());
    lock.RemoveLockFile();
    EXPECT_FALSE(filetest::Exists(folder.Native("prefs/Orvanta.uprefslock")));
    lock.RemoveLockFile();  // already gone
}

TEST_F(GLockFileTest, ImplementationTakesOneLockAtATime) {
    PMacLockFileImp imp(Path());
    EXPECT_TRUE(imp.Lock(kExclusive));
    EXPECT_TRUE(imp.IsLocked(kExclusive));
    EXPECT_FALSE(imp.IsLocked(kShared));
    EXPECT_FALSE(imp.Lock(kShared));
    EXPECT_TRUE(imp.IsLocked(kExclusive));
    imp.Unlock();
    EXPECT_FALSE(imp.IsLocked(kExclusive));
    EXPECT_FALSE(imp.Lock(7));
    imp.Unlock();
}

TEST_F(GLockFileTest, AnUnopenableLockFileThrows) {
    filetest::WriteFile(folder.Native("file"), "x");
    EXPECT_EQ(filetest::CodeOf([&] { GLockFile lock(folder.Path("file/below.lock"), kShared, false); }),
              GExceptionCode::kCouldNotLock);
}

}  // namespace
