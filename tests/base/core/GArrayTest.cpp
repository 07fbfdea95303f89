#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "support/CopyOnly.h"

namespace {

GArray<int> Range(int n) {
    GArray<int> a;
    for (int i = 0; i < n; ++i) a.Append(i);
    return a;
}

std::vector<int> Rest(GArrayIterator<int>& it) {
    std::vector<int> out;
    while (it.Next()) out.push_back(it.Get());
    return out;
}

std::vector<int> Contents(const GArray<int>& a) { return std::vector<int>(a.begin(), a.end()); }

// Counts live instances; moves cannot throw, copies can be made to.
struct Tracked {
    static int live;
    static int copiesUntilThrow;  // < 0: never
    std::string text;

    explicit Tracked(std::string t = "") : text(std::move(t)) { ++live; }
    Tracked(const Tracked& o) : text(o.text) {
        if (copiesUntilThrow == 0) throw std::runtime_error("copy");
        if (copiesUntilThrow > 0) --copiesUntilThrow;
        ++live;
    }
    Tracked(Tracked&& o) noexcept : text(std::move(o.text)) { ++live; }
    Tracked& operator=(const Tracked& o) = default;
    Tracked& operator=(Tracked&& o) noexcept = default;
    ~Tracked() { --live; }
    bool operator==(const Tracked& o) const { return text == o.text; }
};
int Tracked::live = 0;
int Tracked::copiesUntilThrow = -1;

// No move constructor: the array has to copy it when it relocates.
using testsupport::CopyOnly;

// Counts comparisons.
struct Counted {
    static int compares;
    int v;
    bool operator==(const Counted& o) const {
        ++compares;
        return v == o.v;
    }
};
int Counted::compares = 0;

template <class T>
std::vector<std::string> Texts(const GArray<T>& a) {
    std::vector<std::string> out;
    for (const T& e : a) out.push_back(e.text);
    return out;
}

TEST(GArrayTest, GrowthDoublesFromTwoAndReserveIsExact) {
    GArray<int> a;
    EXPECT_EQ(a.GetCapacity(), 0);
    a.Append(1);
    EXPECT_EQ(a.GetCapacity(), 2);
    a.Append(2);
    EXPECT_EQ(a.GetCapacity(), 2);
    a.Append(3);
    EXPECT_EQ(a.GetCapacity(), 4);
    for (int i = 0; i < 3; ++i) a.Append(4 + i);
    EXPECT_EQ(a.GetCapacity(), 8);
    a.Reserve(5);
    EXPECT_EQ(a.GetCapacity(), 8);
    a.Reserve(11);
    EXPECT_EQ(a.GetCapacity(), 11);
    EXPECT_EQ(Contents(a), (std::vector<int>{1, 2, 3, 4, 5, 6}));

    a.SetSize(14);  // grows to exactly 14 with zeros
    EXPECT_EQ(a.GetCapacity(), 14);
    EXPECT_EQ(Contents(a), (std::vector<int>{1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0}));
    a.SetSize(2);
    EXPECT_EQ(Contents(a), (std::vector<int>{1, 2}));
    a.SetSize(0);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetCapacity(), 14);
    a.RemoveLast();  // nothing to remove
    EXPECT_EQ(a.GetCount(), 0);
}

TEST(GArrayTest, InsertAndRemoveShiftElements) {
    GArray<std::string> a;
    a.InsertAt(0, "b");
    a.InsertAt(0, "a");
    a.InsertAt(2, "d");
    a.InsertAt(2, "c");
    a.InsertAt(1, "x");
    ASSERT_EQ(a.GetCount(), 5);
    EXPECT_EQ(a[0] + a[1] + a[2] + a[3] + a[4], "axbcd");
    a.RemoveAt(1);
    a.RemoveAt(3);
    a.RemoveAt(0);
    EXPECT_EQ(a[0] + a[1], "bc");
}

TEST(GArrayTest, InsertingOwnElementIsSafe) {
    // The source lives in the storage that growth frees or a shift overwrites.
    GArray<std::string> a;
    a.Append(std::string(40, 'a'));
    a.Append(std::string(40, 'b'));
    a.InsertAt(0, a[1]);  // full: grows
    EXPECT_EQ(a.GetCount(), 3);
    EXPECT_EQ(a[0], std::string(40, 'b'));
    a.InsertAt(1, a[2]);  // room: shifts
    EXPECT_EQ(a[1], std::string(40, 'b'));
    EXPECT_EQ(a[3], std::string(40, 'b'));
    a.Append(a[0]);

    GArray<int> ints = Range(4);
    ints.InsertAt(0, ints[3]);
    ints.InsertAt(2, ints[4]);
    EXPECT_EQ(Contents(ints), (std::vector<int>{3, 0, 3, 1, 2, 3}));
}

TEST(GArrayTest, AppendAndAssignCopiesAndHandlesSelf) {
    GArray<int> a = Range(3);
    GArray<int> b = Range(2);
    a.Append(b);
    EXPECT_EQ(Contents(a), (std::vector<int>{0, 1, 2, 0, 1}));
    // max(2 x capacity, needed): 4 doubled is 8.
    EXPECT_EQ(a.GetCapacity(), 8);
    a.Append(a);
    EXPECT_EQ(Contents(a), (std::vector<int>{0, 1, 2, 0, 1, 0, 1, 2, 0, 1}));
    EXPECT_EQ(a.GetCapacity(), 16);

    a.Assign(a);
    EXPECT_EQ(a.GetCount(), 10);
    a.Assign(b);
    EXPECT_EQ(Contents(a), (std::vector<int>{0, 1}));
    GArray<int> big = Range(40);
    a = big;
    EXPECT_EQ(a.GetCount(), 40);
    EXPECT_EQ(a.GetCapacity(), 40);

    GArray<std::string> s;
    s.Append("x");
    s.Append("y");
    s.Append(s);
    s.Append(s);
    ASSERT_EQ(s.GetCount(), 8);
    EXPECT_EQ(s[7], "y");
    GArray<std::string> copy(s);
    EXPECT_EQ(copy.GetCount(), 8);
    EXPECT_EQ(copy[6], "x");
}

TEST(GArrayTest, ElementsAreConstructedAndDestroyedExactlyOnce) {
    {
        GArray<Tracked> a;
        for (int i = 0; i < 20; ++i) a.InsertAt(i / 2, Tracked(std::to_string(i)));
        EXPECT_EQ(Tracked::live, 20);
        a.RemoveAt(3);
        a.RemoveAt(0);
        a.RemoveLast();
        EXPECT_EQ(Tracked::live, 17);
        a.SetSize(25);
        EXPECT_EQ(Tracked::live, 25);
        a.SetSize(5);
        EXPECT_EQ(Tracked::live, 5);
        GArray<Tracked> b(a);
        b.Append(a);
        EXPECT_EQ(Tracked::live, 15);
        GArray<Tracked> moved(std::move(b));
        EXPECT_EQ(b.GetCount(), 0);
        EXPECT_EQ(Tracked::live, 15);
    }
    EXPECT_EQ(Tracked::live, 0);
    {
        GArray<CopyOnly> a;
        for (int i = 0; i < 20; ++i) a.InsertAt(i / 2, CopyOnly(std::to_string(i)));
        EXPECT_EQ(CopyOnly::live, 20);
        a.RemoveAt(3);
        a.RemoveAt(0);
        EXPECT_EQ(CopyOnly::live, 18);
        EXPECT_EQ(a[0].text, "3");
        a.SetSize(3);
        EXPECT_EQ(CopyOnly::live, 3);
    }
    EXPECT_EQ(CopyOnly::live, 0);
}

TEST(GArrayTest, FailedGrowthLeavesTheArrayUnchanged) {
    for (int failAt = 0; failAt < 5; ++failAt) {
        SCOPED_TRACE(failAt);
        GArray<CopyOnly> a;
        for (int i = 0; i < 4; ++i) a.Append(CopyOnly(std::to_string(i)));
        ASSERT_EQ(a.GetCapacity(), 4);
        std::vector<std::string> before = Texts(a);
        CopyOnly extra("new");
        // Growth copies the new element and then each old one.
        CopyOnly::copiesUntilThrow = failAt;
        EXPECT_THROW(a.InsertAt(2, extra), std::runtime_error);
        CopyOnly::copiesUntilThrow = -1;
        EXPECT_EQ(Texts(a), before);
        EXPECT_EQ(a.GetCapacity(), 4);
        EXPECT_EQ(CopyOnly::live, 5);
    }
    {
        GArray<Tracked> a;
        for (int i = 0; i < 4; ++i) a.Append(Tracked(std::to_string(i)));
        Tracked::copiesUntilThrow = 0;
        EXPECT_THROW(a.InsertAt(4, a[0]), std::runtime_error);
        Tracked::copiesUntilThrow = -1;
        EXPECT_EQ(Texts(a), (std::vector<std::string>{"0", "1", "2", "3"}));
    }
}

// The named case of each row is what the iterator yields after standing on
// element 3 of 0..5 and undergoing the edits.
TEST(GArrayTest, IteratorFixUpsAroundItsPosition) {
    struct Edit {
        bool insert;
        int at;
    };
    struct Case {
        const char* name;
        bool backward;
        std::vector<Edit> edits;
        int indexAfter;
        std::vector<int> rest;
        std::vector<int> contents;
    };
    const Case cases[] = {
        {"fwd remove own", false, {{false, 3}}, -1, {4, 5}, {0, 1, 2, 4, 5}},
        {"fwd remove own then insert into gap",
         false,
         {{false, 3}, {true, 3}},
         -1,
         {4, 5},
         {0, 1, 2, 100, 4, 5}},
        {"fwd remove own then insert before gap",
         false,
         {{false, 3}, {true, 2}},
         -1,
         {4, 5},
         {0, 1, 100, 2, 4, 5}},
        {"fwd remove own then insert after gap",
         false,
         {{false, 3}, {true, 4}},
         -1,
         {4, 100, 5},
         {0, 1, 2, 4, 100, 5}},
        {"fwd insert at own", false, {{true, 3}}, 4, {4, 5}, {0, 1, 2, 100, 3, 4, 5}},
        {"fwd insert after", false, {{true, 4}}, 3, {100, 4, 5}, {0, 1, 2, 3, 100, 4, 5}},
        {"fwd insert before", false, {{true, 0}}, 4, {4, 5}, {100, 0, 1, 2, 3, 4, 5}},
        {"fwd remove before", false, {{false, 1}}, 2, {4, 5}, {0, 2, 3, 4, 5}},
        {"fwd remove after", false, {{false, 4}}, 3, {5}, {0, 1, 2, 3, 5}},
        {"fwd remove own twice", false, {{false, 3}, {false, 3}}, -1, {5}, {0, 1, 2, 5}},
        {"fwd remove before then own", false, {{false, 2}, {false, 2}}, -1, {4, 5}, {0, 1, 4, 5}},
        {"fwd remove own then the one before", false, {{false, 3}, {false, 2}}, -1, {4, 5}, {0, 1, 4, 5}},
        {"bwd remove own", true, {{false, 3}}, -1, {2, 1, 0}, {0, 1, 2, 4, 5}},
        {"bwd remove own then insert into gap",
         true,
         {{false, 3}, {true, 3}},
         -1,
         {2, 1, 0},
         {0, 1, 2, 100, 4, 5}},
        {"bwd remove own then insert before gap",
         true,
         {{false, 3}, {true, 2}},
         -1,
         {2, 100, 1, 0},
         {0, 1, 100, 2, 4, 5}},
        {"bwd remove own then insert after gap",
         true,
         {{false, 3}, {true, 4}},
         -1,
         {2, 1, 0},
         {0, 1, 2, 4, 100, 5}},
        {"bwd insert at own", true, {{true, 3}}, 4, {100, 2, 1, 0}, {0, 1, 2, 100, 3, 4, 5}},
        {"bwd insert after", true, {{true, 4}}, 3, {2, 1, 0}, {0, 1, 2, 3, 100, 4, 5}},
        {"bwd remove after", true, {{false, 5}}, 3, {2, 1, 0}, {0, 1, 2, 3, 4}},
        {"bwd remove before", true, {{false, 0}}, 2, {2, 1}, {1, 2, 3, 4, 5}},
        {"bwd remove own twice", true, {{false, 3}, {false, 3}}, -1, {2, 1, 0}, {0, 1, 2, 5}},
        {"bwd remove own then the one before", true, {{false, 3}, {false, 2}}, -1, {1, 0}, {0, 1, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GArray<int> a = Range(6);
        GArrayIterator<int> it(a, c.backward);
        int steps = c.backward ? 3 : 4;
        for (int i = 0; i < steps; ++i) ASSERT_TRUE(it.Next());
        ASSERT_EQ(it.GetIndex(), 3);
        for (const Edit& e : c.edits) {
            if (e.insert)
                a.InsertAt(e.at, 100);
            else
                a.RemoveAt(e.at);
        }
        EXPECT_EQ(it.GetIndex(), c.indexAfter);
        if (c.indexAfter >= 0) {
            EXPECT_EQ(it.Get(), 3);
        }
        EXPECT_EQ(Rest(it), c.rest);
        EXPECT_EQ(Contents(a), c.contents);
        EXPECT_FALSE(it.Next());
    }
}

TEST(GArrayTest, IteratorsAtTheEnds) {
    GArray<int> a = Range(3);
    {
        // Not started: insertions at the front are walked over from the start.
        GArrayIterator<int> fwd(a);
        GArrayIterator<int> bwd(a, true);
        EXPECT_EQ(fwd.GetIndex(), -1);
        EXPECT_EQ(bwd.GetIndex(), -1);
        a.InsertAt(0, 7);
        a.Append(8);
        EXPECT_EQ(Rest(fwd), (std::vector<int>{7, 0, 1, 2, 8}));
        EXPECT_EQ(Rest(bwd), (std::vector<int>{8, 2, 1, 0, 7}));
        // Ended: a forward iterator at count stays at the end.
        a.Append(9);
        EXPECT_FALSE(fwd.Next());
        EXPECT_EQ(fwd.GetIndex(), -1);
        a.RemoveAt(0);
        EXPECT_FALSE(fwd.Next());
    }
    {
        // The gap beside a removed last element takes an appended element unseen.
        GArray<int> b = Range(6);
        GArrayIterator<int> it(b);
        while (it.Next() && it.Get() != 5) {
        }
        b.RemoveAt(5);
        b.Append(100);
        EXPECT_EQ(Rest(it), std::vector<int>{});
    }
    {
        GArray<int> empty;
        GArrayIterator<int> it(empty);
        GArrayIterator<int> back(empty, true);
        EXPECT_FALSE(it.Next());
        EXPECT_FALSE(back.Next());
    }
}

TEST(GArrayTest, RemovingDuringIterationVisitsEveryElementOnce) {
    for (bool backward : {false, true}) {
        SCOPED_TRACE(backward);
        GArray<int> a = Range(10);
        std::vector<int> seen;
        GArrayIterator<int> it(a, backward);
        while (it.Next()) {
            int v = it.Get();
            seen.push_back(v);
            if (v % 2 == 0) a.RemoveAt(it.GetIndex());
            if (v == 5) a.RemoveAt(0);  // an element behind or ahead of the cursor
        }
        std::vector<int> expected;
        if (!backward) {
            expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
            EXPECT_EQ(Contents(a), (std::vector<int>{3, 5, 7, 9}));
        } else {
            // The 0 is removed ahead of the cursor before it is reached.
            expected = {9, 8, 7, 6, 5, 4, 3, 2, 1};
            EXPECT_EQ(Contents(a), (std::vector<int>{1, 3, 5, 7, 9}));
        }
        EXPECT_EQ(seen, expected);
    }
    GArray<int> all = Range(5);
    GArrayIterator<int> it(all, true);
    while (it.Next()) all.RemoveAt(it.GetIndex());
    EXPECT_TRUE(all.IsEmpty());
}

TEST(GArrayTest, SetSizeFixesIterators) {
    GArray<int> a = Range(10);
    GArrayIterator<int> onFour(a);
    GArrayIterator<int> onTwo(a);
    GArrayIterator<int> backOnSeven(a, true);
    GArrayIterator<int> finished(a);
    for (int i = 0; i < 5; ++i) onFour.Next();
    for (int i = 0; i < 3; ++i) onTwo.Next();
    for (int i = 0; i < 3; ++i) backOnSeven.Next();
    while (finished.Next()) {
    }
    ASSERT_EQ(backOnSeven.GetIndex(), 7);
    a.SetSize(4);
    EXPECT_EQ(onFour.GetIndex(), -1);
    EXPECT_EQ(onTwo.GetIndex(), 2);
    EXPECT_EQ(backOnSeven.GetIndex(), -1);
    EXPECT_EQ(Rest(onFour), std::vector<int>{});
    EXPECT_EQ(Rest(onTwo), (std::vector<int>{3}));
    EXPECT_EQ(Rest(backOnSeven), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_FALSE(finished.Next());

    // Growing: an iterator on the last element walks into the new zeros.
    GArrayIterator<int> onLast(a);
    for (int i = 0; i < 4; ++i) onLast.Next();
    a.SetSize(6);
    EXPECT_EQ(Rest(onLast), (std::vector<int>{0, 0}));
    // Beside a removed last element, growth fills the gap unseen.
    GArrayIterator<int> beside(a);
    for (int i = 0; i < 6; ++i) beside.Next();
    a.RemoveAt(5);
    a.SetSize(8);
    EXPECT_EQ(Rest(beside), std::vector<int>{});
}

TEST(GArrayTest, AppendWithLiveIteratorsInsertsOneByOne) {
    GArray<int> a = Range(3);
    GArray<int> more = Range(2);
    GArrayIterator<int> it(a);
    for (int i = 0; i < 3; ++i) it.Next();
    a.Append(more);
    a.Append(a);  // self, with an iterator live
    EXPECT_EQ(Contents(a), (std::vector<int>{0, 1, 2, 0, 1, 0, 1, 2, 0, 1}));
    EXPECT_EQ(Rest(it), (std::vector<int>{0, 1, 0, 1, 2, 0, 1}));

    GArrayIterator<int> back(a, true);
    back.Next();  // on the last
    a.Assign(more);
    EXPECT_EQ(Contents(a), (std::vector<int>{0, 1}));
    EXPECT_EQ(Rest(back), std::vector<int>{});
}

TEST(GArrayTest, DestroyedArrayEndsItsIterators) {
    auto* a = new GArray<std::string>;
    a->Append("x");
    a->Append("y");
    GArrayIterator<std::string> it(*a);
    GArrayIterator<std::string> back(*a, true);
    ASSERT_TRUE(it.Next());
    delete a;
    // Neither a step nor the destructor may touch the freed array (ASan).
    EXPECT_FALSE(it.Next());
    EXPECT_EQ(it.GetIndex(), -1);
    EXPECT_FALSE(back.Next());
}

TEST(GArrayTest, IteratorsUnlinkInAnyOrder) {
    GArray<int> a = Range(4);
    auto* first = new GArrayIterator<int>(a);
    auto* second = new GArrayIterator<int>(a, true);
    auto* third = new GArrayIterator<int>(a);
    delete second;  // the middle of the list
    a.RemoveAt(0);
    delete third;
    delete first;
    GArrayIterator<int> last(a);
    a.RemoveAt(0);
    EXPECT_EQ(Rest(last), (std::vector<int>{2, 3}));
}

TEST(GArrayTest, MovedArrayTakesItsIteratorsAlong) {
    GArray<int> a = Range(4);
    GArrayIterator<int> it(a);
    it.Next();
    it.Next();
    GArray<int> b(std::move(a));
    EXPECT_EQ(a.GetCount(), 0);
    b.RemoveAt(0);
    EXPECT_EQ(it.GetIndex(), 0);
    EXPECT_EQ(Rest(it), (std::vector<int>{2, 3}));

    GArray<int> c = Range(2);
    GArrayIterator<int> onC(c);
    onC.Next();
    c = std::move(b);  // c's own iterator ends with its old contents
    EXPECT_FALSE(onC.Next());
    EXPECT_EQ(c.GetCount(), 3);
}

TEST(GArrayTest, MembershipTriesElementsUnderIteratorsFirst) {
    GArray<Counted> a;
    for (int i = 0; i < 10; ++i) a.Append(Counted{i});
    GArrayIterator<Counted> it(a);
    for (int i = 0; i < 8; ++i) it.Next();  // on 7
    Counted::compares = 0;
    EXPECT_TRUE(a.Contains(Counted{7}));
    EXPECT_EQ(Counted::compares, 1);
    Counted::compares = 0;
    EXPECT_TRUE(a.Contains(Counted{2}));
    EXPECT_EQ(Counted::compares, 4);  // the iterator's element, then 0, 1, 2
    Counted::compares = 0;
    EXPECT_FALSE(a.Contains(Counted{42}));
    EXPECT_EQ(Counted::compares, 11);

    EXPECT_FALSE(a.AddUnique(Counted{3}));
    EXPECT_TRUE(a.AddUnique(Counted{10}));
    EXPECT_EQ(a.GetCount(), 11);
}

TEST(GArrayTest, NextCopiesIntoOut) {
    GArray<std::string> a;
    a.Append("p");
    a.Append("q");
    GArrayIterator<std::string> it(a, true);
    std::string s = "unset";
    ASSERT_TRUE(it.Next(s));
    EXPECT_EQ(s, "q");
    ASSERT_TRUE(it.Next(s));
    EXPECT_EQ(s, "p");
    EXPECT_FALSE(it.Next(s));
    EXPECT_EQ(s, "p");
}

TEST(GArrayTest, NestedArraysRelocate) {
    GArray<GArray<std::string>> outer;
    for (int i = 0; i < 9; ++i) {
        GArray<std::string> inner;
        for (int j = 0; j <= i; ++j) inner.Append(std::string(30, char('a' + j)));
        outer.InsertAt(0, inner);
    }
    outer.RemoveAt(4);
    ASSERT_EQ(outer.GetCount(), 8);
    EXPECT_EQ(outer[0].GetCount(), 9);
    EXPECT_EQ(outer[7].GetCount(), 1);
    EXPECT_EQ(outer[0][8], std::string(30, 'i'));
}

// Move-only elements go in by move, at the end, in front and in the middle,
// with and without growth, and each is destroyed once, with its array.
TEST(GArrayTest, MoveOnlyElementsMoveInAndOut) {
    Tracked::live = 0;
    {
        GArray<std::unique_ptr<Tracked>> a;
        for (const char* text : {"b", "d"}) a.Append(std::make_unique<Tracked>(text));
        a.InsertAt(0, std::make_unique<Tracked>("a"));  // grows
        a.InsertAt(2, std::make_unique<Tracked>("c"));  // with room
        GArrayIterator<std::unique_ptr<Tracked>> it(a);
        ASSERT_TRUE(it.Next());
        a.InsertAt(0, std::make_unique<Tracked>("_"));
        EXPECT_EQ(it.Get()->text, "a") << "the iterator stays on its element";
        std::vector<std::string> texts;
        for (const std::unique_ptr<Tracked>& element : a) texts.push_back(element->text);
        EXPECT_EQ(texts, (std::vector<std::string>{"_", "a", "b", "c", "d"}));
        EXPECT_EQ(Tracked::live, 5);
        std::unique_ptr<Tracked> taken = std::move(a[1]);
        a.RemoveAt(1);
        EXPECT_EQ(taken->text, "a");
        EXPECT_EQ(a[1]->text, "b");
        a.RemoveLast();
        EXPECT_EQ(Tracked::live, 4) << "a removed element goes with its slot";
    }
    EXPECT_EQ(Tracked::live, 0);
}

}  // namespace
