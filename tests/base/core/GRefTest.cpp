#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "CountedTestSupport.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"

namespace {

using countedtest::Counted;

template <class Base>
struct Derived : Counted<Base> {
    using Counted<Base>::Counted;
};

template <class T>
class RefTest : public testing::Test {};
using Bases = testing::Types<GRefCount, GThreadSafeRefCount>;
TYPED_TEST_SUITE(RefTest, Bases);

TYPED_TEST(RefTest, CopiesCountAndTheLastHandleDeletes) {
    int deletions = 0;
    auto* object = new Counted<TypeParam>(&deletions);
    {
        GRef<Counted<TypeParam>> first(object);
        EXPECT_EQ(object->GetRefCount(), 1);
        {
            GRef<Counted<TypeParam>> copy(first);
            GRef<Counted<TypeParam>> assigned;
            assigned = copy;
            EXPECT_EQ(object->GetRefCount(), 3);
            EXPECT_TRUE(assigned == first);
            EXPECT_EQ(assigned.Get(), object);
        }
        EXPECT_EQ(object->GetRefCount(), 1);
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1);
}

TYPED_TEST(RefTest, MovesHandTheReferenceOnWithoutCounting) {
    int deletions = 0;
    GRef<Counted<TypeParam>> first = GMakeRef<Counted<TypeParam>>(&deletions);
    Counted<TypeParam>* object = first.Get();
    GRef<Counted<TypeParam>> moved(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(object->GetRefCount(), 1);
    GRef<Counted<TypeParam>> target;
    target = std::move(moved);
    EXPECT_EQ(object->GetRefCount(), 1);
    // Moving a handle onto itself keeps the object.
    GRef<Counted<TypeParam>>& alias = target;
    target = std::move(alias);
    EXPECT_EQ(target.Get(), object);
    EXPECT_EQ(object->GetRefCount(), 1);
    target = nullptr;
    EXPECT_EQ(deletions, 1);
}

TYPED_TEST(RefTest, AdoptTakesOverAHeldReferenceAndLeakGivesItBack) {
    int deletions = 0;
    auto* object = new Counted<TypeParam>(&deletions);
    object->AddRef();
    {
        auto adopted = GRef<Counted<TypeParam>>::Adopt(object);
        EXPECT_EQ(object->GetRefCount(), 1);
        Counted<TypeParam>* leaked = adopted.Leak();
        EXPECT_EQ(leaked, object);
        EXPECT_FALSE(adopted);
    }
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(object->GetRefCount(), 1);
    GRef<Counted<TypeParam>>::Adopt(object).Reset();
    EXPECT_EQ(deletions, 1);
}

TYPED_TEST(RefTest, ResetToTheHeldObjectKeepsIt) {
    int deletions = 0;
    GRef<Counted<TypeParam>> ref = GMakeRef<Counted<TypeParam>>(&deletions);
    ref.Reset(ref.Get());
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(ref->GetRefCount(), 1);
    ref.Reset(new Counted<TypeParam>(&deletions));
    EXPECT_EQ(deletions, 1);
    ref.Reset();
    EXPECT_EQ(deletions, 2);
}

TYPED_TEST(RefTest, ConvertsToAHandleOfTheBase) {
    int deletions = 0;
    GRef<Derived<TypeParam>> derived = GMakeRef<Derived<TypeParam>>(&deletions);
    GRef<Counted<TypeParam>> base(derived);
    EXPECT_EQ(base->GetRefCount(), 2);
    GRef<Counted<TypeParam>> taken(std::move(derived));
    EXPECT_EQ(base->GetRefCount(), 2);
    EXPECT_TRUE(base == taken);
    base = nullptr;
    taken = nullptr;
    EXPECT_EQ(deletions, 1);
}

TEST(GRefThreaded, HandlesCopiedAndDroppedOnManyThreadsDeleteOnce) {
    int deletions = 0;
    auto shared = GMakeRef<Counted<GThreadSafeRefCount>>(&deletions);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([copy = shared]() mutable {
            for (int i = 0; i < 20000; ++i) {
                GRef<Counted<GThreadSafeRefCount>> local(copy);
                GRef<Counted<GThreadSafeRefCount>> moved(std::move(local));
            }
            copy = nullptr;
        });
    }
    shared = nullptr;
    for (auto& t : threads) t.join();
    EXPECT_EQ(deletions, 1);
}

}  // namespace
