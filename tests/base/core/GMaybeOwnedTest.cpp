#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "base/core/GMaybeOwned.h"

namespace {

struct Tracked {
    explicit Tracked(int* deletions) : deletions(deletions) {}
    ~Tracked() { ++*deletions; }
    int* deletions;
};

TEST(GMaybeOwnedTest, BorrowedObjectOutlivesTheHolder) {
    int deletions = 0;
    Tracked object(&deletions);
    {
        GMaybeOwned<Tracked> holder(object);
        EXPECT_FALSE(holder.IsOwned());
        EXPECT_EQ(holder.Get(), &object);
    }
    EXPECT_EQ(deletions, 0);
}

TEST(GMaybeOwnedTest, OwnedObjectGoesWithTheHolder) {
    int deletions = 0;
    {
        auto holder = GMaybeOwned<Tracked>::Adopt(new Tracked(&deletions));
        EXPECT_TRUE(holder.IsOwned());
        EXPECT_EQ(holder->deletions, &deletions);
    }
    EXPECT_EQ(deletions, 1);
    {
        GMaybeOwned<Tracked> holder(std::make_unique<Tracked>(&deletions));
        EXPECT_TRUE(holder.IsOwned());
    }
    EXPECT_EQ(deletions, 2);
}

TEST(GMaybeOwnedTest, MovesCarryOwnershipAndReplaceDeletesTheOldObject) {
    int deletions = 0;
    Tracked borrowed(&deletions);
    auto owned = GMaybeOwned<Tracked>::Adopt(new Tracked(&deletions));
    Tracked* object = owned.Get();
    GMaybeOwned<Tracked> moved(std::move(owned));
    EXPECT_FALSE(owned);
    EXPECT_FALSE(owned.IsOwned());
    EXPECT_EQ(moved.Get(), object);
    EXPECT_TRUE(moved.IsOwned());
    EXPECT_EQ(deletions, 0);
    moved = GMaybeOwned<Tracked>(borrowed);
    EXPECT_EQ(deletions, 1);
    EXPECT_FALSE(moved.IsOwned());
    EXPECT_EQ(moved.Get(), &borrowed);
}

TEST(GMaybeOwnedTest, DisownedObjectStaysWithItsNewOwner) {
    int deletions = 0;
    auto taken = std::make_unique<Tracked>(&deletions);
    {
        auto holder = GMaybeOwned<Tracked>::Adopt(taken.get());
        holder.Disown();
        EXPECT_FALSE(holder.IsOwned());
        EXPECT_EQ(holder.Get(), taken.get());
    }
    EXPECT_EQ(deletions, 0);
    taken.reset();
    EXPECT_EQ(deletions, 1);
}

TEST(GMaybeOwnedTest, NullHoldsNothing) {
    GMaybeOwned<Tracked> empty;
    EXPECT_FALSE(empty);
    EXPECT_FALSE(empty.IsOwned());
    auto adopted = GMaybeOwned<Tracked>::Adopt(nullptr);
    EXPECT_FALSE(adopted);
    EXPECT_FALSE(adopted.IsOwned());
}

// A C library's record, freed by its own function.
struct Record {
    int* frees;
};
struct FreeRecord {
    void operator()(Record* record) const {
        ++*record->frees;
        delete record;
    }
};

TEST(GMaybeOwnedTest, OwnedObjectsGoThroughTheDeleterAndReleaseHandsThemOver) {
    int frees = 0;
    using Holder = GMaybeOwned<Record, FreeRecord>;
    { auto holder = Holder::Adopt(new Record{&frees}); }
    EXPECT_EQ(frees, 1);
    Record kept{&frees};
    {
        Holder borrowed(kept);
        EXPECT_EQ(borrowed.Release(), nullptr);
        EXPECT_EQ(borrowed.Get(), &kept) << "a borrowed object stays held";
    }
    EXPECT_EQ(frees, 1);
    auto holder = Holder::Adopt(new Record{&frees});
    Record* object = holder.Get();
    std::unique_ptr<Record, FreeRecord> taken = holder.Release();
    EXPECT_EQ(taken.get(), object);
    EXPECT_FALSE(holder);
    EXPECT_FALSE(holder.IsOwned());
    taken.reset();
    EXPECT_EQ(frees, 2);
}

}  // namespace
