/*
 * Checks the server record: its zero and null start values, the counters that mark modified flows,
 * plain fields, and the map of service statuses. The last test shares one record among several
 * threads and then compares exact totals, so the setters must update the record atomically.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/runtime/services/MarloxServerInfo.h"

using MXCore::MarloxServerInfo;

namespace {

TEST(MarloxServerInfoTest, NewRecordIsEmpty) {
    MarloxServerInfo info;
    EXPECT_TRUE(info.getServerName().isNull());
    EXPECT_TRUE(info.getStatus().isNull());
    EXPECT_TRUE(info.getActiveTasks().isNull());
    EXPECT_EQ(info.getActiveFlowsState(), 0);
    EXPECT_EQ(info.getScheduledFlowsState(), 0);
    EXPECT_EQ(info.getServerPlatform(), 0);
    EXPECT_FALSE(info.getReadOnlyUser());
    EXPECT_TRUE(info.getInternalServiceStatusMap().isEmpty());
    EXPECT_EQ(info.getInternalServiceStatus("any"), 0);
}

TEST(MarloxServerInfoTest, ModifiedFlowsStateJumpsFromZeroToTwo) {
    MarloxServerInfo info;
    // True selects the active counter and false the scheduled one; the other is left alone.
    info.setModifiedFlowsState(true);
    // A counter at 0 goes straight to 2, and from there each call adds one.
    EXPECT_EQ(info.getActiveFlowsState(), 2);
    info.setModifiedFlowsState(true);
    EXPECT_EQ(info.getActiveFlowsState(), 3);
    EXPECT_EQ(info.getScheduledFlowsState(), 0);
    // Starting from 1 gives 2 by the ordinary step, so the jump applies to zero alone.
    info.setScheduledFlowsState(1);
    info.setModifiedFlowsState(false);
    EXPECT_EQ(info.getScheduledFlowsState(), 2);
    info.setActiveFlowsState(5);
    info.setModifiedFlowsState(true);
    EXPECT_EQ(info.getActiveFlowsState(), 6);
}

TEST(MarloxServerInfoTest, FieldsKeepWhatTheHostSets) {
    MarloxServerInfo info;
    info.setServerName("srv");
    info.setStatus("running");
    info.setActiveTasks("3");
    // The field is expected to keep a number as given.
    info.setServerPlatform(static_cast<MarloxServerInfo::ServerPlatform>(7));
    info.setReadOnlyUser(true);
    EXPECT_EQ(info.getServerName(), QStringLiteral("srv"));
    EXPECT_EQ(info.getStatus(), QStringLiteral("running"));
    EXPECT_EQ(info.getActiveTasks(), QStringLiteral("3"));
    EXPECT_EQ(info.getServerPlatform(), 7);
    EXPECT_TRUE(info.getReadOnlyUser());
}

TEST(MarloxServerInfoTest, MapCopiesAreIndependentOfTheRecord) {
    MarloxServerInfo info;
    // The cast lets the test use bare numbers without relying on named enumerators.
    const auto status = [](int v) { return static_cast<MarloxServerInfo::InternalServiceStatus>(v); };
    info.setInternalServiceStatus("Mail", status(1));
    info.setInternalServiceStatus("mail", status(2));  // case matters
    // This snapshot must still read 1 for "Mail" after the record moves to 3, and keep both
    // entries after the reset.
    const auto before = info.getInternalServiceStatusMap();
    ASSERT_EQ(before.size(), 2);
    info.setInternalServiceStatus("Mail", status(3));
    EXPECT_EQ(before.value("Mail"), 1);
    EXPECT_EQ(info.getInternalServiceStatus("Mail"), 3);
    EXPECT_EQ(info.getInternalServiceStatus("mail"), 2);
    info.resetInternalServiceStatusMap();
    EXPECT_EQ(before.size(), 2);
    EXPECT_TRUE(info.getInternalServiceStatusMap().isEmpty());
    // A name that is no longer in the map reads as 0, just as in a new record.
    EXPECT_EQ(info.getInternalServiceStatus("Mail"), 0);
}

TEST(MarloxServerInfoThreadTest, ConcurrentChangesAreNotLost) {
    MarloxServerInfo info;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The record is shared by reference, while t is copied because the loop goes on changing
        // it; each thread thus writes under its own key.
        threads.emplace_back([&info, t] {
            for (int i = 0; i < 500; ++i) {
                info.setModifiedFlowsState(true);
                info.setInternalServiceStatus(QString::number(t),
                                              static_cast<MarloxServerInfo::InternalServiceStatus>(i));
                (void)info.getInternalServiceStatusMap();
            }
        });
    }
    // Joining comes before the checks so that all updates are finished, and a std::thread
    // destroyed while still joinable would terminate the program.
    for (auto& thread : threads) thread.join();
    // Of the 4000 calls the first lifts the counter from 0 to 2 and the other 3999 add one each,
    // giving 4001; a lost update would leave it lower.
    EXPECT_EQ(info.getActiveFlowsState(), 2 + 8 * 500 - 1);
    EXPECT_EQ(info.getInternalServiceStatusMap().size(), 8);
}

}  // namespace
