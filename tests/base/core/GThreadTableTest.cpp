#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <barrier>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GThreadTable.h"

TEST(GThreadTableTest, EachThreadGetsItsOwnArray) {
    GThreadTable<std::string> table;
    EXPECT_EQ(table.FindForCurrentThread(), nullptr);
    GArray<std::string>* mine = table.GetForCurrentThread();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(table.GetForCurrentThread(), mine);
    EXPECT_EQ(table.FindForCurrentThread(), mine);
    mine->Append("main");

    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    std::vector<GArray<std::string>*> seen(kThreads, nullptr);
    std::atomic<int> failures{0};
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            if (table.FindForCurrentThread() != nullptr) ++failures;
            GArray<std::string>* own = table.GetForCurrentThread();
            seen[t] = own;
            for (int r = 0; r < kRounds; ++r) {
                if (table.GetForCurrentThread() != own || table.FindForCurrentThread() != own) ++failures;
                own->Append(std::to_string(t));
            }
            // Nobody else wrote into this thread's array.
            for (const std::string& s : *own) {
                if (s != std::to_string(t)) ++failures;
            }
            if (own->GetCount() != kRounds) ++failures;
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    std::set<GArray<std::string>*> distinct(seen.begin(), seen.end());
    distinct.insert(mine);
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads + 1));
    EXPECT_EQ(table.GetThreadCount(), kThreads + 1);
    ASSERT_EQ(mine->GetCount(), 1);
    EXPECT_EQ((*mine)[0], "main");
    // The table deletes every array it still holds (checked by the leak checker).
}

TEST(GThreadTableTest, KeepsFiveSparesAndHandsThemOut) {
    GThreadTable<int> table;
    constexpr int kThreads = 7;
    std::barrier holding(kThreads);
    std::vector<std::thread> threads;
    std::atomic<int> released{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            GArray<int>* own = table.GetForCurrentThread();
            own->Append(1);
            // Every thread holds its array before any gives one back.
            holding.arrive_and_wait();
            own->RemoveLast();
            table.ReleaseForCurrentThread(own);
            ++released;
            if (table.FindForCurrentThread() != nullptr) ADD_FAILURE() << "entry kept after release";
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(released.load(), kThreads);
    EXPECT_EQ(table.GetThreadCount(), 0);
    EXPECT_EQ(table.GetSpareCount(), GThreadTable<int>::kMaxSpares);

    // A new thread takes a spare instead of a new array.
    std::thread([&] {
        GArray<int>* reused = table.GetForCurrentThread();
        EXPECT_TRUE(reused->IsEmpty());
        EXPECT_EQ(table.GetSpareCount(), GThreadTable<int>::kMaxSpares - 1);
    }).join();
    EXPECT_EQ(table.GetThreadCount(), 1);

    // Releasing without an entry changes nothing.
    table.ReleaseForCurrentThread(nullptr);
    EXPECT_EQ(table.GetSpareCount(), GThreadTable<int>::kMaxSpares - 1);
}

TEST(GThreadTableTest, ThreadKeysUseTheWholeHandle) {
    if constexpr (sizeof(pthread_t) < 8 || !std::is_integral_v<pthread_t>) {
        GTEST_SKIP() << "pthread_t has no high half here";
    } else {
        // Handles that agree in their low 32 bits are different threads.
        GThreadKey low{static_cast<pthread_t>(0x00007f0000001000ULL)};
        GThreadKey high{static_cast<pthread_t>(0x00007f0100001000ULL)};
        EXPECT_FALSE(low == high);
        GHashMap<GThreadKey, int> m;
        m.Set(low, 1);
        m.Set(high, 2);
        EXPECT_EQ(m.GetCount(), 2);
        EXPECT_EQ(*m.Find(low), 1);
        EXPECT_EQ(*m.Find(high), 2);
        EXPECT_TRUE(GThreadKey::Current() == GThreadKey{pthread_self()});
    }
}
