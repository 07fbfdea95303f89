#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>

#include "base/platform/PProcessTable.h"

namespace {

TEST(PProcessTableTest, OwnRecordHasStartAndParent) {
    PProcessRecord record;
    ASSERT_TRUE(PProcessTable::Read(static_cast<int32_t>(::getpid()), record));
    EXPECT_EQ(record.id, ::getpid());
    EXPECT_EQ(record.parentID, ::getppid());
    EXPECT_FALSE(record.command.empty());
    // Started within this run, and not in the future.
    EXPECT_GT(record.startSeconds, 0);
    EXPECT_LE(record.startSeconds, static_cast<int64_t>(std::time(nullptr)));
    EXPECT_GT(record.startSeconds, static_cast<int64_t>(std::time(nullptr)) - 3600);
    PProcessRecord again;
    ASSERT_TRUE(PProcessTable::Read(static_cast<int32_t>(::getpid()), again));
    EXPECT_EQ(again.startSeconds, record.startSeconds);
}

TEST(PProcessTableTest, NoRecordForMissingProcess) {
    PProcessRecord record;
    EXPECT_FALSE(PProcessTable::Read(0, record));
    EXPECT_FALSE(PProcessTable::Read(INT32_MAX, record));
}

TEST(PProcessTableTest, TableHoldsThisProcessOnce) {
    int found = 0;
    for (const PProcessRecord& record : PProcessTable::ReadAll(true)) found += record.id == ::getpid();
    EXPECT_EQ(found, 1);
}

}  // namespace
