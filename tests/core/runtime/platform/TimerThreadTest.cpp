#include <gtest/gtest.h>

#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/runtime/platform/TimerThread.h"
#include "support/ThreadTestSupport.h"

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

class Counting : public MXCore::TimerThread {
public:
    explicit Counting(std::chrono::milliseconds interval, std::chrono::milliseconds work = 0ms)
        : TimerThread(interval), work(work) {}
    Counting(const Counting& other) : TimerThread(other), work(other.work) {}
    // The thread as it starts, before the first wait of its loop.
    threadtest::Mark StartMark() {
        std::unique_lock<std::mutex> hold(markLock);
        marked.wait(hold, [&] { return started.thread != 0; });
        return started;
    }
    // The thread as its latest action began.
    threadtest::Mark RunMark() {
        std::lock_guard<std::mutex> hold(markLock);
        return ran;
    }
    void run() override {
        {
            std::lock_guard<std::mutex> hold(markLock);
            started = threadtest::Mark::Here();
        }
        marked.notify_all();
        TimerThread::run();
    }
    void onTimer() override {
        {
            std::lock_guard<std::mutex> hold(markLock);
            ran = threadtest::Mark::Here();
        }
        if (runs.fetch_add(1) == 0) first = Clock::now();
        last = Clock::now();
        ++active;
        if (active.load() > 1) overlapped = true;
        if (work > 0ms) std::this_thread::sleep_for(work);
        --active;
    }
    std::chrono::milliseconds work;
    std::atomic<int> runs{0};
    std::atomic<int> active{0};
    std::atomic<bool> overlapped{false};
    Clock::time_point first;
    Clock::time_point last;

private:
    std::mutex markLock;
    std::condition_variable marked;
    threadtest::Mark started;
    threadtest::Mark ran;
};

using threadtest::WaitFor;
using threadtest::WaitUntilAsleep;

TEST(TimerThread, MetaObjectAndInterface) {
    Counting timer(10ms);
    EXPECT_STREQ(timer.metaObject()->className(), "MXCore::TimerThread");
    QObject* object = &timer;
    MXCore::ITimer* asTimer = qobject_cast<MXCore::ITimer*>(object);
    ASSERT_NE(asTimer, nullptr);
    EXPECT_EQ(asTimer->interval(), 10ms);
    EXPECT_FALSE(asTimer->isRunning());
}

TEST(TimerThread, FirstRunComesOneIntervalAfterTheStart) {
    Counting timer(150ms);
    auto started = Clock::now();
    timer.start();
    ASSERT_TRUE(WaitFor([&] { return timer.runs.load() >= 2; }));
    timer.stop();
    EXPECT_GE(timer.first - started, 140ms);
    EXPECT_FALSE(timer.isRunning());
    EXPECT_TRUE(timer.isFinished());
    EXPECT_FALSE(timer.overlapped);
}

TEST(TimerThread, ZeroIntervalRunsBackToBack) {
    Counting timer(0ms);
    timer.start();
    ASSERT_TRUE(WaitFor([&] { return timer.runs.load() >= 1000; }));
    timer.stop();
}

TEST(TimerThread, NegativeIntervalWaitsUntilWoken) {
    Counting timer(-1ms);
    timer.start();
    // In its wait (a wake before it would be lost), where it stays: the
    // pause only gives a wrong timed wait the time to run.
    EXPECT_TRUE(WaitUntilAsleep(timer.StartMark()));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(timer.runs.load(), 0);
    timer.setIntervalAndWake(-1ms);
    ASSERT_TRUE(WaitFor([&] { return timer.runs.load() == 1; }));
    // Back in its wait after the one run.
    EXPECT_TRUE(WaitUntilAsleep(timer.RunMark()));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(timer.runs.load(), 1);
    auto before = Clock::now();
    timer.stop();
    EXPECT_LT(Clock::now() - before, threadtest::kHangGuard);
    EXPECT_EQ(timer.runs.load(), 1);
}

TEST(TimerThread, WakeRunsAtOnceThenWaitsTheNewInterval) {
    // An old interval far beyond the guard of the waits.
    Counting timer(std::chrono::hours(24));
    timer.start();
    EXPECT_TRUE(WaitUntilAsleep(timer.StartMark()));
    auto woken = Clock::now();
    timer.setIntervalAndWake(200ms);
    ASSERT_TRUE(WaitFor([&] { return timer.runs.load() == 1; }));
    // On the wake, long before the old interval.
    EXPECT_LT(timer.first - woken, threadtest::kHangGuard);
    ASSERT_TRUE(WaitFor([&] { return timer.runs.load() == 2; }));
    EXPECT_GE(timer.last - timer.first, 190ms);
    timer.stop();
}

TEST(TimerThread, SetIntervalDoesNotWake) {
    Counting timer(100000ms);
    timer.start();
    // In its wait of the first interval, which the new one does not cut.
    EXPECT_TRUE(WaitUntilAsleep(timer.StartMark()));
    timer.setInterval(1ms);
    EXPECT_EQ(timer.interval(), 1ms);
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(timer.runs.load(), 0);
    timer.stop();
}

TEST(TimerThread, StopWaitsForARunningAction) {
    Counting timer(0ms, 1500ms);
    timer.start();
    ASSERT_TRUE(WaitFor([&] { return timer.active.load() == 1; }));
    timer.stop();
    EXPECT_EQ(timer.active.load(), 0);
    EXPECT_TRUE(timer.isFinished());
    EXPECT_EQ(timer.runs.load(), 1);
}

TEST(TimerThread, StopOfATimerNeverStartedReturnsAtOnce) {
    Counting timer(10ms);
    auto before = Clock::now();
    timer.stop();
    EXPECT_LT(Clock::now() - before, threadtest::kHangGuard);
    // It can still be started afterwards.
    timer.start();
    ASSERT_TRUE(WaitFor([&] { return timer.runs.load() >= 1; }));
    timer.stop();
}

// A stop right after start, before the thread has entered its loop, is not
// lost: without the fix the thread would run for ever and stop never return.
TEST(TimerThread, StopRightAfterStartEndsTheThread) {
    for (int i = 0; i < 200; ++i) {
        Counting timer(-1ms);
        timer.start();
        timer.stop();
        EXPECT_TRUE(timer.isFinished());
        EXPECT_FALSE(timer.isRunning());
        EXPECT_EQ(timer.runs.load(), 0);
    }
}

TEST(TimerThread, NoRunAfterStopAndRestartWorks) {
    Counting timer(1ms);
    timer.start();
    ASSERT_TRUE(WaitFor([&] { return timer.runs.load() >= 3; }));
    timer.stop();
    int runs = timer.runs.load();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(timer.runs.load(), runs);
    timer.start();
    ASSERT_TRUE(WaitFor([&] { return timer.runs.load() > runs; }));
    timer.stop();
}

TEST(TimerThread, StopFromTheActionEndsTheLoop) {
    struct SelfStopping : MXCore::TimerThread {
        SelfStopping() : TimerThread(1ms) {}
        void onTimer() override {
            ++runs;
            stop();
        }
        std::atomic<int> runs{0};
    } timer;
    timer.start();
    ASSERT_TRUE(timer.wait(QDeadlineTimer(threadtest::kHangGuard)));
    EXPECT_EQ(timer.runs.load(), 1);
}

TEST(TimerThread, CopyTakesTheIntervalOnly) {
    Counting original(25ms);
    original.start();
    ASSERT_TRUE(WaitFor([&] { return original.isRunning(); }));
    Counting copy(original);
    EXPECT_EQ(copy.interval(), 25ms);
    EXPECT_FALSE(copy.isRunning());
    EXPECT_EQ(copy.parent(), nullptr);
    original.stop();
}

TEST(TerminateWatch, FlagCrossesThreads) {
    MXCore::TerminateWatch watch;
    EXPECT_FALSE(watch.isTerminated());
    std::thread other([&] { watch.terminate(); });
    other.join();
    bool seen = false;
    std::thread reader([&] { seen = watch.isTerminated(); });
    reader.join();
    EXPECT_TRUE(seen);
    watch.terminate();
    EXPECT_TRUE(watch.isTerminated());
    watch.reset();
    EXPECT_FALSE(watch.isTerminated());
}

}  // namespace
