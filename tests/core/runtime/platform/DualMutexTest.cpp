#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>

#include "core/runtime/platform/DualMutex.h"
#include "support/ThreadTestSupport.h"

using namespace std::chrono_literals;

namespace {

qint32 State() {
    QMutexLocker hold(&DualMutex::mtx);
    return DualMutex::state;
}

TEST(DualMutexThreadTest, OneSideIsSharedTheOtherWaits) {
    ASSERT_EQ(State(), 0);
    std::thread a([] { DualMutex::lock(true); });
    std::thread b([] { DualMutex::lock(true); });
    a.join();
    b.join();
    EXPECT_EQ(State(), 2);

    threadtest::Mark waiting;
    std::latch marked(1);
    std::latch looked(1);
    std::atomic<bool> entered{false};
    long sleepsAtEntry = -1;
    std::thread falseSide([&] {
        waiting = threadtest::Mark::Here();
        marked.count_down();
        DualMutex::lock(false);
        sleepsAtEntry = threadtest::Mark::Here().sleeps;
        entered = true;
        looked.wait();
    });
    marked.wait();
    // Asleep in the pause after its first attempt: the true side holds it.
    EXPECT_TRUE(threadtest::WaitUntilAsleep(waiting));
    EXPECT_FALSE(entered);
    DualMutex::unlock(true);
    // Two more pauses: a whole attempt after that release, which still finds
    // the true side once.
    const threadtest::Mark halfReleased{waiting.thread, threadtest::SleepsOf(waiting.thread)};
    EXPECT_TRUE(threadtest::WaitUntilAsleep(halfReleased, 1));
    EXPECT_FALSE(entered);
    // Released by another thread than the one that took it.
    DualMutex::unlock(true);
    const long sleepsAtRelease = threadtest::SleepsOf(waiting.thread);
    EXPECT_TRUE(threadtest::WaitFor([&] { return entered.load(); }));
    looked.count_down();
    falseSide.join();
    // In at its first attempt after the release: at most the pause it was in.
    EXPECT_LE(sleepsAtEntry - sleepsAtRelease, 1);
    EXPECT_EQ(State(), -1);
    DualMutex::unlock(false);
    EXPECT_EQ(State(), 0);
}

TEST(DualMutexThreadTest, FreeLockIsTakenWithoutWaiting) {
    // A wait is a pause of the poll, in which the thread sleeps. The first
    // round brings in the code and memory it touches, which may sleep too.
    for (int round = 0; round < 2; ++round) {
        for (bool side : {true, false}) {
            const threadtest::Mark before = threadtest::Mark::Here();
            {
                DualMutexLocker hold(side);
                EXPECT_EQ(State(), side ? 1 : -1);
                DualMutexLocker again(side);
                EXPECT_EQ(State(), side ? 2 : -2);
            }
            const long sleeps = threadtest::Mark::Here().sleeps - before.sleeps;
            if (round == 1) {
                EXPECT_EQ(sleeps, 0) << side;
            }
            EXPECT_EQ(State(), 0);
        }
    }
}

TEST(DualMutexThreadTest, SidesNeverOverlap) {
    std::atomic<int> trueHolders{0};
    std::atomic<int> falseHolders{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            bool side = t % 2 == 0;
            for (int i = 0; i < 5; ++i) {
                DualMutexLocker hold(side);
                (side ? trueHolders : falseHolders)++;
                if (trueHolders.load() > 0 && falseHolders.load() > 0) overlap = true;
                std::this_thread::sleep_for(2ms);
                (side ? trueHolders : falseHolders)--;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_FALSE(overlap);
    EXPECT_EQ(State(), 0);
}

}  // namespace
