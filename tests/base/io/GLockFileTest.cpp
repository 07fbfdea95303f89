#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "LockTestSupport.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/io/GLockFile.h"
#include "base/io/GPathName.h"
#include "base/platform/PMacLockFileImp.h"
#include "support/FileTestSupport.h"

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

TEST_F(GLockFileTest, AWaitingHolderGetsTheLockWithinOnePollOfItsRelease) {
    OtherProcess other(Path(), kExclusive);
    ASSERT_EQ(other.Answer(), 'L');
    std::atomic<int64_t> acquired{0};
    std::thread waiter([&] {
        GLockFile lock(Path(), kExclusive, true);
        acquired = lock.IsLocked() ? locktest::NowNanoseconds() : -1;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(acquired.load(), 0);  // still waiting
    const int64_t released = other.Release();
    waiter.join();
    ASSERT_GT(released, 0);
    ASSERT_GT(acquired.load(), 0);
    const int64_t gapMs = (acquired.load() - released) / 1000000;
    EXPECT_GE(gapMs, 0);
    // One poll of 150 ms, and some slack for a loaded machine.
    EXPECT_LE(gapMs, GLockFile::kPollMilliseconds + 100);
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
