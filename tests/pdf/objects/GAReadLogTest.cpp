#include <gtest/gtest.h>

#include "pdf/objects/GAReadLog.h"

TEST(GAReadLogTest, OneWarningPerKindAndObjectUpToTheBound) {
    GAReadLog log;
    EXPECT_TRUE(log.Add(GAReadWarning::kMissingObject, 4, 0, GBuffer("first")));
    EXPECT_FALSE(log.Add(GAReadWarning::kMissingObject, 4, 0, GBuffer("again")));
    // Another generation, another kind: other warnings.
    EXPECT_TRUE(log.Add(GAReadWarning::kMissingObject, 4, 1, GBuffer("generation")));
    EXPECT_TRUE(log.Add(GAReadWarning::kStrayValue, 4, 0, GBuffer("kind")));
    ASSERT_EQ(log.GetWarnings().GetCount(), 3);
    EXPECT_EQ(log.GetWarnings()[0].text, GBuffer("first"));
    EXPECT_EQ(log.GetWarnings()[1].generation, 1);
    EXPECT_EQ(log.GetWarnings()[2].kind, GAReadWarning::kStrayValue);
    for (int32_t number = 100; log.GetWarnings().GetCount() < GAReadLog::kMaxWarnings; ++number)
        ASSERT_TRUE(log.Add(GAReadWarning::kEmptyObject, number, 0, GBuffer("empty")));
    EXPECT_FALSE(log.Add(GAReadWarning::kEmptyObject, 99, 0, GBuffer("over")));
    EXPECT_FALSE(log.Add(GAReadWarning::kEmptyObject, 98, 0, GBuffer("over")));
    EXPECT_EQ(log.GetWarnings().GetCount(), GAReadLog::kMaxWarnings);
    EXPECT_EQ(log.GetDroppedCount(), 2);
}
