#include <gtest/gtest.h>

#include <string>

#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANull.h"
#include "support/GATestDoc.h"

namespace {

class GAArrayTest : public testing::Test {
protected:
    GANumber Num(double v) { return GANumber(*doc, kGAInline, v); }
    // The array as text: numbers as integers, nulls as "n".
    static std::string Text(const GAArray& a) {
        std::string out;
        for (int32_t i = 0; i < a.GetCount(); ++i) {
            GAObject e = a.Get(i);
            if (!out.empty()) out += ' ';
            out += e.GetType() == kGANullType ? "n" : std::to_string(GANumber(e).GetInt());
        }
        return out;
    }
    GAArray Make(std::initializer_list<int> values) {
        GAArray a(*doc, kGAInline);
        for (int v : values) a.Append(Num(v));
        return a;
    }

    gatest::ScopedDoc doc;
};

TEST_F(GAArrayTest, PutAndInsertPadWithNulls) {
    GAArray a(*doc, kGAInline);
    a.Put(3, Num(9));
    EXPECT_EQ(Text(a), "n n n 9");
    EXPECT_TRUE(a.Get(0).IsSame(GANull()));

    GAArray b = Make({1, 2});
    b.Insert(5, Num(9));
    EXPECT_EQ(Text(b), "1 2 n n n 9");

    GAArray c = Make({1, 2, 3});
    c.Put(1, Num(7));
    EXPECT_EQ(Text(c), "1 7 3");
    c.Insert(0, Num(0));
    EXPECT_EQ(Text(c), "0 1 7 3");
    c.Put(-1, Num(5));
    c.Insert(-1, Num(5));
    EXPECT_EQ(Text(c), "0 1 7 3");
}

TEST_F(GAArrayTest, IndexesOutsideTheArrayAreHarmless) {
    GAArray a = Make({1, 2});
    EXPECT_EQ(a.Get(2).GetType(), kGANullType);
    EXPECT_EQ(a.Get(-1).GetType(), kGANullType);
    a.Remove(2);
    a.Remove(-1);
    EXPECT_EQ(Text(a), "1 2");
    a.Remove(0);
    EXPECT_EQ(Text(a), "2");
    // The implementation alone pads too.
    a.GetImp()->AsArray()->Put(3, Num(4));
    EXPECT_EQ(Text(a), "2 n n 4");
}

TEST_F(GAArrayTest, RemoveObjectGoesByIdentity) {
    GANumber x = Num(5);
    GAArray a(*doc, kGAInline);
    a.Append(Num(5));
    a.Append(x);
    a.Append(Num(1));
    a.Append(x);
    a.RemoveObject(Num(5));
    EXPECT_EQ(a.GetCount(), 4);
    a.RemoveObject(x);
    ASSERT_EQ(a.GetCount(), 3);
    EXPECT_FALSE(a.Get(1).IsSame(x));
    EXPECT_TRUE(a.Get(2).IsSame(x));
}

TEST_F(GAArrayTest, RemoveObjectPrefersTheElementUnderAnIterator) {
    GANumber x = Num(5);
    GAArray a(*doc, kGAInline);
    a.Append(x);
    a.Append(Num(1));
    a.Append(x);
    GAArrayIterator it(a, true);
    GAObject e;
    ASSERT_TRUE(it.Next(e));
    a.RemoveObject(e);
    ASSERT_EQ(a.GetCount(), 2);
    EXPECT_TRUE(a.Get(0).IsSame(x));
    ASSERT_TRUE(it.Next(e));
    EXPECT_EQ(GANumber(e).GetInt(), 1);
}

TEST_F(GAArrayTest, TypedGetters) {
    GAArray a(*doc, kGAInline);
    a.Append(Num(1));
    a.Append(GADict(*doc, kGAInline));
    EXPECT_EQ(a.GetNumber(0).GetInt(), 1);
    EXPECT_EQ(a.GetDict(1).GetCount(), 0);
    EXPECT_THROW(a.GetArray(0), GAExWrongObjectType);
    EXPECT_THROW(a.GetName(5), GAExWrongObjectType);
}

TEST_F(GAArrayTest, IteratorsSurviveRemoval) {
    struct Case {
        bool backward;
        const char* expected;
    };
    // Over [1 2 3], removing 2 once the iterator stands on it.
    for (const Case& c : {Case{false, "1 2 3"}, Case{true, "3 2 1"}}) {
        GAArray a = Make({1, 2, 3});
        GAArrayIterator it(a, c.backward);
        std::string seen;
        GAObject e;
        while (it.Next(e)) {
            const int v = GANumber(e).GetInt();
            seen += (seen.empty() ? "" : " ") + std::to_string(v);
            if (v == 2) {
                a.Remove(1);
                EXPECT_EQ(it.GetIndex(), -1);
            }
        }
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(Text(a), c.backward ? "1 3" : "1 3");
    }
}

TEST_F(GAArrayTest, IteratorFollowsInsertionsAndStopsAfterRemoveAll) {
    GAArray a = Make({1, 2, 3});
    GAArrayIterator it(a);
    GAObject e;
    ASSERT_TRUE(it.Next(e));
    a.Insert(0, Num(0));
    EXPECT_EQ(it.GetIndex(), 1);
    ASSERT_TRUE(it.Next(e));
    EXPECT_EQ(GANumber(e).GetInt(), 2);
    a.RemoveAll();
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_FALSE(it.Next(e));
}

TEST_F(GAArrayTest, EmptyArrayIterators) {
    GAArray a(*doc, kGAInline);
    GAObject e;
    GAArrayIterator forward(a);
    GAArrayIterator backward(a, true);
    EXPECT_FALSE(forward.Next(e));
    EXPECT_FALSE(backward.Next(e));
    EXPECT_EQ(forward.GetIndex(), -1);
}

TEST_F(GAArrayTest, IteratorKeepsTheArrayAlive) {
    std::unique_ptr<GAArrayIterator> it;
    {
        GAArray a = Make({4});
        it = std::make_unique<GAArrayIterator>(a);
    }
    GAObject e;
    ASSERT_TRUE(it->Next(e));
    EXPECT_EQ(GANumber(e).GetInt(), 4);
}

TEST_F(GAArrayTest, ElementsHoldReferences) {
    GANumber n = Num(1);
    const int32_t before = n.GetImp()->GetRefCount();
    {
        GAArray a(*doc, kGAInline);
        a.Append(n);
        a.Append(n);
        EXPECT_EQ(n.GetImp()->GetRefCount(), before + 2);
        a.Put(0, Num(2));
        EXPECT_EQ(n.GetImp()->GetRefCount(), before + 1);
        doc.Imp().Factory().ForceSweep();
    }
    // The array is still held by the factory until a sweep finds it alone.
    doc.Imp().Factory().creationCount = GAObjectFactory::kSweepInterval - 1;
    doc.Imp().Factory().ForceSweep();
    EXPECT_EQ(n.GetImp()->GetRefCount(), before);
}

}  // namespace
