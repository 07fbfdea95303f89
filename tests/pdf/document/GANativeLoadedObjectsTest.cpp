// The loaded-object table on its own: container counts, the discard
// candidates and what leaves with an object.
#include <gtest/gtest.h>

#include <vector>

#include "base/core/GRef.h"
#include "pdf/document/GANativeLoadedObjects.h"
#include "pdf/objects/GAObjectNativeImp.h"
#include "pdf/objects/GAScalarNativeImp.h"

namespace {

GAObjectID NewId(uint32_t number) {
    return GAObjectID(number | GAObjectNativeImp::kNewBit | GAObjectNativeImp::kModifiedBit, 0);
}

class GANativeLoadedObjectsTest : public testing::Test {
protected:
    // A new indirect number the test holds a reference to, as a handle would.
    GRef<GAObjectImp> AddNew(uint32_t number) {
        auto* object = new GANumberNativeImp(NewId(number), number);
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
    EXPECT_EQ(table.GetCreationState(a.Get()), 0);

    table.AddContainerRef(NewId(1));
    table.AddContainerRef(NewId(1));
    EXPECT_EQ(table.GetCreationState(a.Get()), 2);
    EXPECT_EQ(table.GetCandidateCount(), 1);
    table.DropContainerRef(NewId(1));
    EXPECT_EQ(table.GetCandidateCount(), 1);
    table.DropContainerRef(NewId(1));
    EXPECT_EQ(table.GetCreationState(a.Get()), 0);
    EXPECT_EQ(table.GetCandidateCount(), 2);

    // Direct objects and unknown ids change nothing.
    GAObjectID direct = NewId(2);
    direct.key |= GAObjectNativeImp::kDirectBit;
    table.AddContainerRef(direct);
    table.AddContainerRef(NewId(9));
    EXPECT_EQ(table.GetCreationState(b.Get()), 0);
    EXPECT_EQ(table.GetCandidateCount(), 2);
}

TEST_F(GANativeLoadedObjectsTest, OnlyACandidateNobodyElseHoldsIsDiscardable) {
    std::vector<GRef<GAObjectImp>> held;
    for (uint32_t n = 1; n <= 4; ++n) held.push_back(AddNew(n));
    EXPECT_EQ(table.FindDiscardable(), nullptr);

    GAObjectImp* third = held[2].Get();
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
    AddNew(2);
    table.Clear();
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.GetCandidateCount(), 0);
    EXPECT_EQ(table.GetCreationState(a.Get()), -1);
    EXPECT_EQ(a->GetRefCount(), 1);
}

}  // namespace
