#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/core/GStopwatch.h"

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST(GStopwatchTest, NowIsMonotonic) {
    double last = GStopwatch::Now();
    EXPECT_GE(last, 0.0);
    for (int i = 0; i < 10000; ++i) {
        double now = GStopwatch::Now();
        ASSERT_GE(now, last);
        last = now;
    }
}

TEST(GStopwatchTest, NewStopwatchIsStoppedAtZero) {
    GStopwatch watch;
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(watch.GetSeconds(), 0.0);
    EXPECT_EQ(watch, GStopwatch());
}

TEST(GStopwatchTest, StopWhenNotRunningChangesNothing) {
    GStopwatch watch;
    watch.Start();
    Sleep(2);
    watch.Stop();
    const GStopwatch before = watch;
    watch.Stop();
    EXPECT_EQ(watch, before);
}

TEST(GStopwatchTest, ResumeKeepsTheTotalAndStartBeginsAgain) {
    GStopwatch watch;
    watch.Start();
    Sleep(20);
    watch.Stop();
    const double first = watch.GetSeconds();
    EXPECT_GE(first, 0.015);

    watch.Resume();
    EXPECT_TRUE(watch.IsRunning());
    const GStopwatch running = watch;
    watch.Resume();  // already running: no change
    EXPECT_EQ(watch, running);
    Sleep(10);
    watch.Stop();
    EXPECT_GE(watch.GetSeconds(), first + 0.005);

    // Start begins again from 0: no more than the time the two calls took.
    const double before = GStopwatch::Now();
    watch.Start();
    watch.Stop();
    EXPECT_LE(watch.GetSeconds(), GStopwatch::Now() - before);
}

TEST(GStopwatchTest, RunningStopwatchGrowsWithoutChanging) {
    GStopwatch watch;
    watch.Start();
    const GStopwatch copy = watch;
    const double a = watch.GetSeconds();
    Sleep(5);
    const double b = watch.GetSeconds();
    EXPECT_GT(b, a);
    EXPECT_EQ(watch, copy);
}

TEST(GStopwatchTest, ResetClearsTotalAndStops) {
    GStopwatch watch;
    watch.Start();
    Sleep(2);
    watch.Reset();
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(watch.GetSeconds(), 0.0);
}

}  // namespace
