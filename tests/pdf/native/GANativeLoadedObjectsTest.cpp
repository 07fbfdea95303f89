// The loaded-object table on its own: container counts, the discard
// candidates and what leaves with an object.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "base/core/GRef.h"
#include "pdf/native/GANativeLoadedObjects.h"
#include "pdf/objects/GAObjectNativeImp.h"
#include "pdf/objects/GAScalarNativeImp.h"

namespace {

// Builds the id a new object carries: the number and both flag bits in one key, generation 0. The
// table is entered under the plain id, yet the tests pass this flagged form to AddContainerRef,
// DropContainerRef and Remove, which have to reach the same entry.
GAObjectID NewId(uint32_t number) {
    return GAObjectID(number | GAObjectNativeImp::kNewBit | GAObjectNativeImp::kModifiedBit, 0);
}

// GoogleTest builds a new fixture for each test, so each starts with an empty table.
class GANativeLoadedObjectsTest : public testing::Test {
protected:
    // A new indirect number the test holds a reference to, as a handle would.
    GRef<GAObjectImp> AddNew(uint32_t number) {
        auto* object = new GANumberNativeImp(NewId(number), number);
        // The handle's reference comes first and the table's is added to it, so the object still
        // lives when either side lets go alone.
        GRef<GAObjectImp> held(object);
        table.EnterNew(GANativeLoadedObjects::Plain(object->GetObjectID()), object);
        return held;
    }

    GANativeLoadedObjects table;
};

TEST_F(GANativeLoadedObjectsTest, ContainerCountsMoveObjectsInAndOutOfTheCandidates) {
    GRef<GAObjectImp> a = AddNew(1);
    GRef<GAObjectImp> b = AddNew(2);
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.GetCandidateCount(), 2);
    // For a new object in the table the creation state is its container count, so 0 here means
    // known but not contained; -1 is the answer for an object without such a count.
    EXPECT_EQ(table.GetCreationState(a.Get()), 0);

    table.AddContainerRef(NewId(1));
    table.AddContainerRef(NewId(1));
    EXPECT_EQ(table.GetCreationState(a.Get()), 2);
    EXPECT_EQ(table.GetCandidateCount(), 1);
    // Two references were counted, so this drop leaves one and object 1 stays out of the
    // candidates. The next drop, to zero, brings it back beside object 2.
    table.DropContainerRef(NewId(1));
    EXPECT_EQ(table.GetCandidateCount(), 1);
    table.DropContainerRef(NewId(1));
    EXPECT_EQ(table.GetCreationState(a.Get()), 0);
    EXPECT_EQ(table.GetCandidateCount(), 2);

    // Direct objects and unknown ids change nothing.
    GAObjectID direct = NewId(2);
    // The number is still that of b, so the direct bit alone has to keep the call from raising b's
    // count.
    direct.key |= GAObjectNativeImp::kDirectBit;
    table.AddContainerRef(direct);
    table.AddContainerRef(NewId(9));
    EXPECT_EQ(table.GetCreationState(b.Get()), 0);
    EXPECT_EQ(table.GetCandidateCount(), 2);
}

TEST_F(GANativeLoadedObjectsTest, OnlyACandidateNobodyElseHoldsIsDiscardable) {
    std::vector<GRef<GAObjectImp>> held;
    for (uint32_t n = 1; n <= 4; ++n) held.push_back(AddNew(n));
    // All four are candidates with a container count of 0, but the handles in the vector keep each
    // from being discardable.
    EXPECT_EQ(table.FindDiscardable(), nullptr);

    GAObjectImp* third = held[2].Get();
    // The table now has the last reference, which keeps the raw pointer in third valid until the
    // object is removed.
    held[2] = GRef<GAObjectImp>();
    EXPECT_EQ(table.FindDiscardable(), GAObjectNativeImp::From(third));
    // A container reference keeps it, whoever holds it.
    table.AddContainerRef(NewId(3));
    EXPECT_EQ(table.FindDiscardable(), nullptr);
    table.DropContainerRef(NewId(3));
    EXPECT_EQ(table.FindDiscardable(), GAObjectNativeImp::From(third));

    // Leaving the table takes it out of the candidates; the last one moved
    // into its place is still found.
    table.Remove(NewId(3));
    // Removing object 3 released its last reference, so third dangles from here on and must not be
    // used again. Four candidates less one leaves three.
    EXPECT_EQ(table.GetCandidateCount(), 3);
    EXPECT_EQ(table.Find(GAObjectID(3, 0)), nullptr);
    GAObjectImp* last = held[3].Get();
    held[3] = GRef<GAObjectImp>();
    EXPECT_EQ(table.FindDiscardable(), GAObjectNativeImp::From(last));
}

TEST_F(GANativeLoadedObjectsTest, RemoveReleasesTheTablesReferenceAndWhatWasKeptBeside) {
    GRef<GAObjectImp> loaded(new GANumberNativeImp(GAObjectID(5, 0), 5));
    table.Enter(GAObjectID(5, 0), loaded);
    table.SetStreamDataOffset(GAObjectID(5, 0), 123);
    table.GetMemoryStreams().Insert(loaded.Get());
    table.SetCompression(GAObjectID(5, 0), true);
    // One reference is the test's and one the table's: the memory stream entry and the compression
    // choice add none.
    EXPECT_EQ(loaded->GetRefCount(), 2);
    // Loaded from the file: no container count, not a candidate.
    EXPECT_EQ(table.GetCreationState(loaded.Get()), -1);
    EXPECT_EQ(table.GetCandidateCount(), 0);

    table.Remove(GAObjectID(5, 0));
    EXPECT_EQ(loaded->GetRefCount(), 1);
    EXPECT_EQ(table.GetStreamDataOffset(GAObjectID(5, 0)), -1);
    EXPECT_FALSE(table.GetMemoryStreams().Find(loaded.Get()));
    // A compression choice belongs to the id and stays until forgotten.
    ASSERT_NE(table.FindCompression(GAObjectID(5, 0)), nullptr);
    table.ForgetCompression(GAObjectID(5, 0));
    EXPECT_EQ(table.FindCompression(GAObjectID(5, 0)), nullptr);
}

TEST_F(GANativeLoadedObjectsTest, ClearEmptiesEveryTableBeforeReleasing) {
    GRef<GAObjectImp> a = AddNew(1);
    // The returned handle dies at the end of this statement, so object 2 is held by the table
    // alone, while object 1 outlives Clear through a.
    AddNew(2);
    table.Clear();
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.GetCandidateCount(), 0);
    EXPECT_EQ(table.GetCreationState(a.Get()), -1);
    EXPECT_EQ(a->GetRefCount(), 1);
}

TEST_F(GANativeLoadedObjectsTest, RemoveAllReleasesEveryReferenceOfTheTable) {
    // Above and below the count where the address sort changes method.
    for (uint32_t count : {0u, 1u, 63u, 64u, 300u}) {
        std::vector<GRef<GAObjectImp>> held;
        for (uint32_t n = 1; n <= count; ++n) {
            GRef<GAObjectImp> object(new GANumberNativeImp(GAObjectID(n, 0), n));
            table.Enter(GAObjectID(n, 0), object);
            // Every other object only the table holds: RemoveAll frees it.
            if (n % 2 == 0) held.push_back(object);
        }
        // One table serves all the rounds, so an entry left behind would also spoil the next
        // count.
        table.RemoveAll();
        EXPECT_EQ(table.GetCount(), 0);
        // With a count of 63, the 31 even numbers fall from two references to one, and the 32 odd
        // ones are freed.
        for (const GRef<GAObjectImp>& object : held) EXPECT_EQ(object->GetRefCount(), 1);
    }
}

TEST(GANativeLoadedObjectsSort, SortsAddressesAscending) {
    // The fixed seed gives the same values on every run.
    std::mt19937_64 random(7);
    struct Case {
        size_t count;
        uintptr_t base;
        // The highest multiple of step, itself included. It must stay below the largest uintptr_t,
        // since spread + 1 would otherwise wrap to 0 and be used as a divisor.
        uintptr_t spread;
        uintptr_t step;
    };
    const Case cases[] = {
        {10, 0x1000, 0xffff, 8},
        {5000, 0x7f0000000000, 0x3ffffff, 16},
        {5000, 0x1000, ~uintptr_t{0} >> 1, 1},
        // Equal values, and values differing only in high bits.
        {200, 0x5000, 0, 16},
        {200, 0, uintptr_t{3}, uintptr_t{1} << 60},
    };
    for (const Case& c : cases) {
        std::vector<uintptr_t> values;
        // A spread of 3 with a step of 2^60 and base 0 yields just four values: 0 and one, two or
        // three times 2^60.
        for (size_t i = 0; i < c.count; ++i) values.push_back(c.base + (random() % (c.spread + 1)) * c.step);
        std::vector<uintptr_t> expected = values;
        std::sort(expected.begin(), expected.end());
        std::vector<uintptr_t> spare(values.size());
        // The spare buffer is as long as the input, and the sorted result has to end up in values,
        // whatever the sort leaves in spare.
        GANativeLoadedObjects::SortByAddress(values, spare);
        EXPECT_EQ(values, expected) << c.count << " values from " << c.base;
    }
}

TEST_F(GANativeLoadedObjectsTest, ForEachAheadVisitsAsForEachDoes) {
    for (uint32_t count : {0u, 1u, 15u, 16u, 17u, 500u}) {
        GANativeLoadedObjects objects;
        // Of these counts only 500 reserves; the smaller tables take their entries without it.
        if (count > 100) objects.Reserve(static_cast<int32_t>(count));
        for (uint32_t n = 1; n <= count; ++n)
            objects.Enter(GAObjectID(n, 0), GRef<GAObjectImp>(new GANumberNativeImp(GAObjectID(n, 0), n)));
        EXPECT_EQ(objects.GetCount(), static_cast<int32_t>(count));
        std::vector<uint32_t> plain;
        std::vector<uint32_t> ahead;
        objects.ForEach([&](const GAObjectID& id, GRef<GAObjectImp>&) { plain.push_back(id.GetNumber()); });
        objects.ForEachAhead([&](const GAObjectID& id, GRef<GAObjectImp>& value) {
            // Compares the id with the one stored in the object, so a visit that paired an id with
            // another entry's value would show.
            EXPECT_EQ(GAObjectNativeImp::From(value.Get())->GetObjectID().GetNumber(), id.GetNumber());
            ahead.push_back(id.GetNumber());
        });
        // ForEach sets the expected order, so the test does not rely on ascending numbers.
        EXPECT_EQ(ahead, plain) << count;
        // Equal lists alone would also pass if both walks skipped the same entries.
        EXPECT_EQ(plain.size(), count);
    }
}

}  // namespace
