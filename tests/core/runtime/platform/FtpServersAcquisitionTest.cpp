#include <gtest/gtest.h>

#include <QString>
#include <atomic>
#include <thread>
#include <vector>

#include "../services/TestHostServices.h"
#include "core/runtime/platform/FtpServersAcquisition.h"

namespace {

// The counter is one per process: each test uses servers of its own and
// sets the maximum it needs.
class FtpServersAcquisitionTest : public testing::Test {
protected:
    void SetUp() override { testhost::TakeHostMessages(); }
    void TearDown() override { ftp.setMaxConnections(0); }

    static bool Reported(const QString& server) {
        for (const MXCore::LogMessage& message : testhost::TakeHostMessages()) {
            if (message.severity == MXCore::Severity::Assert &&
                message.operation == "Trying to release the server which was not acquired: " + server &&
                message.arguments == QList<QString>{"release"})
                return true;
        }
        return false;
    }

    FtpServersAcquisition& ftp = FtpServersAcquisition::instance();
};

TEST_F(FtpServersAcquisitionTest, WithoutAMaximumEachServerGetsOne) {
    EXPECT_TRUE(ftp.acquire("zero.example"));
    EXPECT_FALSE(ftp.acquire("zero.example"));
    ftp.release("zero.example");
    EXPECT_TRUE(ftp.acquire("zero.example"));
    EXPECT_FALSE(ftp.acquire("zero.example"));
    ftp.release("zero.example");
}

TEST_F(FtpServersAcquisitionTest, CountsUpToTheMaximum) {
    ftp.setMaxConnections(2);
    EXPECT_TRUE(ftp.acquire("two.example"));
    EXPECT_TRUE(ftp.acquire("two.example"));
    EXPECT_FALSE(ftp.acquire("two.example"));
    // Servers are counted apart, and letter case makes another server.
    EXPECT_TRUE(ftp.acquire("TWO.example"));
    EXPECT_TRUE(ftp.acquire("other.example"));
    ftp.release("two.example");
    EXPECT_TRUE(ftp.acquire("two.example"));
    EXPECT_FALSE(ftp.acquire("two.example"));

    // A lowered maximum leaves the counts; releases work them down.
    ftp.setMaxConnections(1);
    ftp.release("two.example");
    EXPECT_FALSE(ftp.acquire("two.example"));
    ftp.release("two.example");
    EXPECT_TRUE(ftp.acquire("two.example"));
}

TEST_F(FtpServersAcquisitionTest, ReleasesOfServersNotHeldAreReportedAndChangeNothing) {
    ftp.release("never.example");
    EXPECT_TRUE(Reported("never.example"));
    // Still no entry: the first request is granted even with the maximum 0.
    EXPECT_TRUE(ftp.acquire("never.example"));

    // None held: refused too, so the maximum still holds afterwards.
    ftp.setMaxConnections(1);
    ASSERT_TRUE(ftp.acquire("once.example"));
    ftp.release("once.example");
    ftp.release("once.example");
    EXPECT_TRUE(Reported("once.example"));
    EXPECT_TRUE(ftp.acquire("once.example"));
    EXPECT_FALSE(ftp.acquire("once.example"));
}

TEST_F(FtpServersAcquisitionTest, ConcurrentCallersNeverExceedTheMaximum) {
    constexpr int kMaximum = 3;
    ftp.setMaxConnections(kMaximum);
    std::atomic<int> held{0};
    std::atomic<int> peak{0};
    std::atomic<int> granted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                if (!ftp.acquire("busy.example")) continue;
                int now = ++held;
                int seen = peak.load();
                while (now > seen && !peak.compare_exchange_weak(seen, now)) {
                }
                ++granted;
                --held;
                ftp.release("busy.example");
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_LE(peak.load(), kMaximum);
    EXPECT_GT(granted.load(), 0);
    for (int i = 0; i < kMaximum; ++i) EXPECT_TRUE(ftp.acquire("busy.example"));
    EXPECT_FALSE(ftp.acquire("busy.example"));
}

}  // namespace
