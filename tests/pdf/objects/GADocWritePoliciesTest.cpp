#include <gtest/gtest.h>

#include "pdf/objects/GADocWritePolicies.h"
#include "support/GATestDoc.h"

namespace {

TEST(GADocWritePoliciesTest, Defaults) {
    const GADocWritePolicies p;
    EXPECT_EQ(p.GetTextEncoding(), 0);
    EXPECT_EQ(p.GetContentPolicy(), 0);
    EXPECT_EQ(p.GetInfoPolicy(), 0);
    EXPECT_EQ(p.GetProcSetPolicy(), 0);
    EXPECT_EQ(p.GetReservedPolicy(), 3);
    EXPECT_EQ(p.GetVersionPolicy(), 0);
}

TEST(GADocWritePoliciesTest, DocumentsStartWithDefaultsAndKeepChanges) {
    gatest::ScopedDoc doc;
    EXPECT_TRUE(doc->GetSettings() == GADocWritePolicies());
    doc->GetSettings().SetVersionPolicy(1);
    doc->GetSettings().SetProcSetPolicy(2);
    GADocWritePolicies copy = doc->GetSettings();
    EXPECT_EQ(copy.GetVersionPolicy(), 1);
    EXPECT_EQ(copy.GetProcSetPolicy(), 2);
    copy.SetContentPolicy(4);
    EXPECT_EQ(doc->GetSettings().GetContentPolicy(), 0);
}

}  // namespace
