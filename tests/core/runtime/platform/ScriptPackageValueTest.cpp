#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "core/runtime/platform/ScriptPackageValue.h"

namespace {

// A host sets the value while jobs on other threads unpack packages with it:
// every read is one whole value that some thread set.
TEST(ScriptPackageValueTest, ConcurrentSettersAndReadersSeeWholeValues) {
    const QString first(4096, QChar('a'));
    const QString second(4096, QChar('b'));
    SetScriptPackageValue(first);
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < 2000; ++i) {
                if (t % 2 == 0) {
                    SetScriptPackageValue((i + t) % 4 < 2 ? first : second);
                } else {
                    const QString seen = ScriptPackageValue();
                    if (seen != first && seen != second) ++torn;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(torn.load(), 0);
    SetScriptPackageValue(QString());
    EXPECT_TRUE(ScriptPackageValue().isEmpty());
}

}  // namespace
