#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "CountedTestSupport.h"
#include "base/core/GRefCount.h"

namespace {

using countedtest::Counted;

template <class T>
class RefCountTest : public testing::Test {};
using Bases = testing::Types<GRefCount, GThreadSafeRefCount>;
TYPED_TEST_SUITE(RefCountTest, Bases);

TYPED_TEST(RefCountTest, StartsAtZeroAndTheLastReleaseDeletes) {
    int deletions = 0;
    auto* object = new Counted<TypeParam>(&deletions);
    EXPECT_EQ(object->GetRefCount(), 0);
    object->AddRef();
    object->AddRef();
    EXPECT_EQ(object->GetRefCount(), 2);
    object->Release();
    EXPECT_EQ(deletions, 0);
    object->Release();
    EXPECT_EQ(deletions, 1);
}

TYPED_TEST(RefCountTest, ObjectWithoutReferenceIsNotDeletedByTheCount) {
    int deletions = 0;
    {
        Counted<TypeParam> onStack(&deletions);
        EXPECT_EQ(onStack.GetRefCount(), 0);
    }
    EXPECT_EQ(deletions, 1);
}

TYPED_TEST(RefCountTest, CopyStartsUnowned) {
    int deletions = 0;
    auto* object = new Counted<TypeParam>(&deletions);
    object->AddRef();
    auto* copy = new Counted<TypeParam>(*object);
    EXPECT_EQ(copy->GetRefCount(), 0);
    copy->AddRef();
    copy->Release();
    object->Release();
    EXPECT_EQ(deletions, 2);
}

TEST(GThreadSafeRefCountTest, ConcurrentAddRefAndReleaseDeleteOnce) {
    int deletions = 0;
    auto* object = new Counted<GThreadSafeRefCount>(&deletions);
    object->AddRef();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([object] {
            for (int i = 0; i < 100000; ++i) object->AddRef();
            for (int i = 0; i < 100000; ++i) object->Release();
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(deletions, 0);

    // The thread whose release reaches zero deletes, exactly once.
    for (int i = 0; i < 8; ++i) object->AddRef();
    threads.clear();
    for (int t = 0; t < 9; ++t) threads.emplace_back([object] { object->Release(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(deletions, 1);
}

}  // namespace
