#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/core/GException.h"
#include "base/core/GProgressCenter.h"
#include "base/core/GProgressor.h"
#include "base/core/GString.h"

namespace {

struct Display : GProgressor {
    std::vector<int64_t> values;
    int maximumChanges = 0;
    int textChanges = 0;
    int* deleted = nullptr;
    ~Display() override {
        if (deleted) ++*deleted;
    }
    void OnValueChanged() override { values.push_back(GetValue()); }
    void OnMaximumChanged() override { ++maximumChanges; }
    void OnTextChanged() override { ++textChanges; }
};

TEST(GProgressCenter, StepsAddTheirWeightToTheStepAround) {
    GDefaultProgressCenter center;
    Display* display = new Display;
    display->SetMaximum(1000);
    center.SetProgressor(display);
    center.OnBeginStep(1.0);
    center.OnBeginStep(0.25);
    EXPECT_DOUBLE_EQ(center.GetFraction(), 0.0);
    center.OnEndStep();
    EXPECT_DOUBLE_EQ(center.GetFraction(), 0.25);
    EXPECT_EQ(display->GetValue(), 250);

    // Nested: half of a 0.5 step inside the job.
    center.OnBeginStep(0.5);
    center.OnBeginStep(0.5);
    center.OnEndStep();
    EXPECT_DOUBLE_EQ(center.GetFraction(), 0.25 + 0.5 * 0.5);
    EXPECT_EQ(display->GetValue(), 500);
    center.OnEndStep();
    center.OnEndStep();
    EXPECT_DOUBLE_EQ(center.GetFraction(), 1.0);  // no open step
    EXPECT_EQ(display->GetValue(), 1000);
}

TEST(GProgressCenter, DoneStopsAtOne) {
    GDefaultProgressCenter center;
    center.OnBeginStep(1.0);
    center.OnBeginStep(0.6);
    center.OnEndStep();
    center.OnBeginStep(0.6);
    center.OnEndStep();
    EXPECT_DOUBLE_EQ(center.GetFraction(), 1.0);
    center.OnEndStep();
}

TEST(GProgressCenter, EndWithoutAnOpenStepDoesNothing) {
    GDefaultProgressCenter center;
    Display* display = new Display;
    display->SetMaximum(100);
    center.SetProgressor(display);
    center.OnEndStep();
    center.OnEndStep();
    EXPECT_TRUE(display->values.empty());
    center.OnBeginStep(1.0);
    center.OnBeginStep(0.5);
    center.OnEndStep();
    EXPECT_EQ(display->GetValue(), 50);
    center.OnEndStep();
    center.OnEndStep();  // one too many
    EXPECT_DOUBLE_EQ(center.GetFraction(), 1.0);
}

TEST(GProgressCenter, ValuesBeyondThirtyTwoBits) {
    GDefaultProgressCenter center;
    Display* display = new Display;
    display->SetMaximum(int64_t{1} << 40);
    center.SetProgressor(display);
    center.OnBeginStep(1.0);
    center.OnBeginStep(0.75);
    center.OnEndStep();
    EXPECT_EQ(display->GetValue(), (int64_t{3} << 38));
    center.OnEndStep();
}

TEST(GProgressCenter, ValuesOnlyRiseUnlessBackwardsIsAllowed) {
    GDefaultProgressCenter center;
    Display* display = new Display;
    display->SetMaximum(100);
    center.SetProgressor(display);
    center.OnBeginStep(1.0);
    center.OnBeginStep(0.5);
    center.OnEndStep();  // 50
    center.OnEndStep();  // 100
    center.OnBeginStep(1.0);
    center.OnBeginStep(0.2);
    center.OnEndStep();  // 20: dropped
    EXPECT_EQ(display->values, (std::vector<int64_t>{50, 100}));
    center.SetAllowBackwards(true);
    center.OnBeginStep(0.2);
    center.OnEndStep();  // 40
    EXPECT_EQ(display->GetValue(), 40);
    center.OnEndStep();
}

TEST(GProgressCenter, StacksArePerThread) {
    GDefaultProgressCenter center;
    center.OnBeginStep(1.0);
    center.OnBeginStep(0.5);
    center.OnEndStep();
    double other = -1;
    std::thread([&] {
        other = center.GetFraction();
        center.OnBeginStep(1.0);
        center.OnBeginStep(0.1);
        center.OnEndStep();
        other = center.GetFraction() + (other == 1.0 ? 0 : 100);
        center.OnEndStep();
    }).join();
    EXPECT_DOUBLE_EQ(other, 0.1);
    EXPECT_DOUBLE_EQ(center.GetFraction(), 0.5);
    center.OnEndStep();
}

TEST(GProgressCenter, AbortIsDeliveredOnceAcrossThreads) {
    GDefaultProgressCenter center;
    center.Abort();
    EXPECT_THROW(center.OnBeginStep(1.0), GAbortException);
    center.OnBeginStep(1.0);
    center.OnEndStep();
    center.CheckAbort();

    // Many threads beginning steps after one abort: exactly one is stopped.
    center.Abort();
    std::atomic<int> aborted{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            while (!go.load()) {
            }
            try {
                center.OnBeginStep(1.0);
                center.OnEndStep();
            } catch (const GAbortException& e) {
                EXPECT_EQ(e.GetCode(), 2459);
                ++aborted;
            }
        });
    }
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(aborted.load(), 1);
}

TEST(GProgressCenter, ProgressorOwnership) {
    int deleted = 0;
    {
        GDefaultProgressCenter center;
        Display* first = new Display;
        first->deleted = &deleted;
        center.SetProgressor(first);
        Display* second = new Display;
        second->deleted = &deleted;
        center.SetProgressor(second);
        EXPECT_EQ(deleted, 1);
        center.ResetProgressor();
        EXPECT_EQ(second->GetValue(), -1);
    }
    EXPECT_EQ(deleted, 2);

    Display kept;
    {
        GDefaultProgressCenter center;
        center.SetOwnsProgressor(false);
        center.SetProgressor(&kept);
    }
    EXPECT_EQ(kept.GetValue(), -1);
}

// The ownership setting applies to the progressor already held as well.
TEST(GProgressCenter, OwnershipChangedAfterTheProgressorIsSet) {
    struct Row {
        bool ownsWhenSet;
        bool ownsAtTheEnd;
    } rows[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.ownsWhenSet << " then " << row.ownsAtTheEnd);
        int deleted = 0;
        auto* display = new Display;
        display->deleted = &deleted;
        {
            GDefaultProgressCenter center;
            center.SetOwnsProgressor(row.ownsWhenSet);
            center.SetProgressor(display);
            center.SetOwnsProgressor(row.ownsAtTheEnd);
            EXPECT_EQ(center.GetProgressor(), display);
        }
        EXPECT_EQ(deleted, row.ownsAtTheEnd ? 1 : 0);
        if (!row.ownsAtTheEnd) delete display;
        EXPECT_EQ(deleted, 1);
    }
}

TEST(GProgressCenter, StaticCallsGoToTheInstalledCenter) {
    GProgressCenter* installed = GProgressCenter::GetDefault();
    ASSERT_NE(dynamic_cast<GDefaultProgressCenter*>(installed), nullptr);
    auto* center = static_cast<GDefaultProgressCenter*>(installed);
    GProgressCenter::BeginStep(1.0);
    GProgressCenter::BeginStep(0.5);
    GProgressCenter::EndStep();
    EXPECT_DOUBLE_EQ(center->GetFraction(), 0.5);
    GProgressCenter::EndStep();
    EXPECT_DOUBLE_EQ(center->GetFraction(), 1.0);
    GProgressCenter::EndStep();  // unmatched: ignored, not fatal

    // Without a center the calls do nothing.
    GProgressCenter* taken = GProgressCenter::SetDefault(nullptr);
    GProgressCenter::BeginStep(1.0);
    GProgressCenter::EndStep();
    EXPECT_EQ(GProgressCenter::SetDefault(taken), nullptr);
}

// Many threads ending steps through one center: the progressor sees each
// value change whole, and without backwards values only rising ones.
TEST(GProgressCenter, ThreadsEndingStepsShareTheProgressor) {
    GDefaultProgressCenter center;
    Display* display = new Display;
    display->SetMaximum(1000000);
    center.SetProgressor(display);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&center, &go, t] {
            while (!go.load()) {
            }
            for (int round = 0; round < 200; ++round) {
                center.OnBeginStep(1.0);
                for (int i = 0; i < 10; ++i) {
                    center.OnBeginStep(0.01 * (t + 1));
                    center.OnEndStep();
                }
                center.OnEndStep();
            }
        });
    }
    go = true;
    for (auto& t : threads) t.join();
    ASSERT_FALSE(display->values.empty());
    for (size_t i = 1; i < display->values.size(); ++i)
        ASSERT_LT(display->values[i - 1], display->values[i]) << "at " << i;
    EXPECT_EQ(display->GetValue(), 1000000);
}

// Replacing the progressor while other threads end steps never leaves one of
// them calling the progressor just deleted.
TEST(GProgressCenter, ReplacingTheProgressorWhileThreadsEndSteps) {
    GDefaultProgressCenter center;
    center.SetAllowBackwards(true);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&center, &stop] {
            while (!stop.load()) {
                center.OnBeginStep(1.0);
                center.OnBeginStep(0.5);
                center.OnEndStep();
                center.OnEndStep();
            }
        });
    }
    int deleted = 0;
    for (int i = 0; i < 2000; ++i) {
        Display* display = new Display;
        display->deleted = &deleted;
        display->SetMaximum(100 + i);
        center.SetProgressor(display);
        if (i % 7 == 0) center.ResetProgressor();
    }
    stop = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(deleted, 1999);
    center.SetProgressor(nullptr);
    EXPECT_EQ(deleted, 2000);
}

TEST(GProgressor, Changes) {
    Display d;
    EXPECT_EQ(d.GetValue(), -1);
    EXPECT_EQ(d.GetMaximum(), -1);
    d.SetMaximum(10);
    d.SetMaximum(10);
    EXPECT_EQ(d.maximumChanges, 1);
    d.RaiseValue(5);
    d.RaiseValue(3);
    d.SetValue(2);
    d.Complete();
    d.Complete();
    d.Reset();
    EXPECT_EQ(d.values, (std::vector<int64_t>{5, 2, 10, -1}));
    d.SetText(GString("step"));
    d.SetText(GString("step"));
    d.SetText(GString("other"));
    EXPECT_EQ(d.textChanges, 2);
}

}  // namespace
