#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/runtime/platform/DualMutex.h"

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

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

    std::atomic<bool> entered{false};
    Clock::time_point enteredAt;
    std::thread falseSide([&] {
        DualMutex::lock(false);
        enteredAt = Clock::now();
        entered = true;
    });
    std::this_thread::sleep_for(250ms);
    EXPECT_FALSE(entered);
    DualMutex::unlock(true);
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(entered);
    // Released by another thread than the one that took it.
    auto released = Clock::now();
    DualMutex::unlock(true);
    falseSide.join();
    EXPECT_TRUE(entered);
    EXPECT_LT(enteredAt - released, 1000ms);
    EXPECT_EQ(State(), -1);
    DualMutex::unlock(false);
    EXPECT_EQ(State(), 0);
}

TEST(DualMutexThreadTest, FreeLockIsTakenWithoutWaiting) {
    for (bool side : {true, false}) {
        auto before = Clock::now();
        {
            DualMutexLocker hold(side);
            EXPECT_EQ(State(), side ? 1 : -1);
            DualMutexLocker again(side);
            EXPECT_EQ(State(), side ? 2 : -2);
        }
        EXPECT_LT(Clock::now() - before, 90ms);
        EXPECT_EQ(State(), 0);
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
