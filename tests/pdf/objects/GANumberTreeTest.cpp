/*
 * Exercises GANumberTree on hand-built dictionaries and checks both its answers and the PDF
 * structure it leaves behind. The tree works in the root dictionary it was given, so the tests
 * keep handles to that dictionary and its arrays and watch pairs gather in /Nums, move into /Kids,
 * and /Limits follow the keys. One test hands it a tree that refers to itself, where a walk has to
 * end in an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GANumberTree.h"
#include "pdf/objects/GAString.h"
#include "support/ExceptionTestSupport.h"
#include "support/GATestDoc.h"

namespace {

// gtest builds a new fixture for each test, so no tree or object is carried from one test to the
// next.
class GANumberTreeTest : public ::testing::Test {
protected:
    GAObject Value(const std::string& text) { return GAString(*doc, GBuffer(text.c_str()), kGADirect); }
    std::string Text(const GAObject& value) { return GAString(value).GetBytes().GetData(); }
    std::vector<int32_t> Keys(const GANumberTree& tree) {
        GArray<int32_t> keys;
        tree.GetKeys(keys);
        return std::vector<int32_t>(keys.begin(), keys.end());
    }
    std::vector<int32_t> Limits(const GADict& node) {
        GAArray limits = node.GetArray(GName("Limits"));
        return {limits.GetNumber(0).GetInt(), limits.GetNumber(1).GetInt()};
    }

    gatest::ScopedDoc doc;
};

TEST_F(GANumberTreeTest, LeafKeepsPairsSorted) {
    GADict root(*doc, kGADirect);
    GANumberTree tree(root);
    ASSERT_TRUE(root.Has(GName("Nums")));
    // Keys come out of order and 3 comes twice. The array ends as 1 y 3 w 5 x, so index 3 is the
    // value of key 3, with z replaced rather than a second pair added.
    tree.Insert(5, Value("x"));
    tree.Insert(1, Value("y"));
    tree.Insert(3, Value("z"));
    tree.Insert(3, Value("w"));
    GAArray nums = root.GetArray(GName("Nums"));
    ASSERT_EQ(nums.GetCount(), 6);
    EXPECT_EQ(nums.GetNumber(0).GetInt(), 1);
    EXPECT_EQ(Text(nums.Get(3)), "w");
    EXPECT_EQ(Keys(tree), (std::vector<int32_t>{1, 3, 5}));
    GAObject out;
    EXPECT_FALSE(tree.Get(4, out));
    EXPECT_EQ(out.GetType(), kGANullType);
    EXPECT_TRUE(tree.Get(5, out));
    EXPECT_EQ(Text(out), "x");
    // The root goes without /Limits, as a leaf here and with children in the next test.
    EXPECT_FALSE(root.Has(GName("Limits")));
}

TEST_F(GANumberTreeTest, SplitsTheRootLeafAndRemovesEmptyChildren) {
    GADict root(*doc, kGADirect);
    GANumberTree tree(root);
    // The 101 pairs end up as 51 and 50, so the first child's /Nums has 51 * 2 = 102 entries and
    // covers 10 to 510.
    for (int32_t k = 1; k <= 101; ++k) tree.Insert(k * 10, Value(std::to_string(k)));
    ASSERT_TRUE(root.Has(GName("Kids")));
    EXPECT_FALSE(root.Has(GName("Nums")));
    EXPECT_FALSE(root.Has(GName("Limits")));
    GAArray kids = root.GetArray(GName("Kids"));
    ASSERT_EQ(kids.GetCount(), 2);
    EXPECT_EQ(kids.GetDict(0).GetArray(GName("Nums")).GetCount(), 102);
    EXPECT_EQ(Limits(kids.GetDict(0)), (std::vector<int32_t>{10, 510}));
    EXPECT_EQ(Limits(kids.GetDict(1)), (std::vector<int32_t>{520, 1010}));
    std::vector<int32_t> keys = Keys(tree);
    ASSERT_EQ(keys.size(), 101u);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

    // Beyond every range: the nearest child; between two at equal distance: the first.
    tree.Insert(2000, Value("far"));
    EXPECT_EQ(Limits(kids.GetDict(1)), (std::vector<int32_t>{520, 2000}));
    // 515 is 5 above 510 and 5 below 520.
    tree.Insert(515, Value("mid"));
    EXPECT_EQ(Limits(kids.GetDict(0)), (std::vector<int32_t>{10, 515}));

    // A child that loses its last pair leaves its parent.
    GADict only(*doc, kGAIndirect);
    GAArray limits(*doc, kGADirect);
    limits.Append(GANumber(*doc, kGADirect, 5000));
    limits.Append(GANumber(*doc, kGADirect, 5000));
    only.Put(GName("Limits"), limits);
    GAArray nums(*doc, kGADirect);
    nums.Append(GANumber(*doc, kGADirect, 5000));
    nums.Append(Value("last"));
    only.Put(GName("Nums"), nums);
    // kids shares the array held by root, so this append changes the tree itself. 5000 lies above
    // 2000, which keeps the children in ascending order.
    kids.Append(only);
    EXPECT_TRUE(tree.Remove(5000));
    EXPECT_EQ(kids.GetCount(), 2);
    EXPECT_FALSE(tree.Remove(5000));
    // 2000 was the upper limit of the second child, so removing it must shrink /Limits back to the
    // last key left, 1010.
    EXPECT_TRUE(tree.Remove(2000));
    EXPECT_EQ(Limits(kids.GetDict(1)), (std::vector<int32_t>{520, 1010}));
}

TEST_F(GANumberTreeTest, CyclesEndTheWalk) {
    GADict root(*doc, kGADirect);
    // child becomes its own only kid, so a descent finds no leaf.
    GADict child(*doc, kGAIndirect);
    GAArray kids(*doc, kGADirect);
    kids.Append(child);
    root.Put(GName("Kids"), kids);
    GAArray loop(*doc, kGADirect);
    loop.Append(child);
    child.Put(GName("Kids"), loop);
    GANumberTree tree(root);
    GArray<int32_t> keys;
    EXPECT_EQ(testsupport::CodeOf([&] { tree.GetKeys(keys); }), GAExceptionCode::kWrongObjectType);
    GAObject out;
    EXPECT_EQ(testsupport::CodeOf([&] { tree.Get(1, out); }), GAExceptionCode::kWrongObjectType);
    EXPECT_EQ(testsupport::CodeOf([&] { tree.Insert(1, out); }), GAExceptionCode::kWrongObjectType);
    // Break the cycle so the document can be freed.
    child.Remove(GName("Kids"));
}

}  // namespace
