#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/objects/GAArray.h"
#include "pdf/objects/GACloneStrategy.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GANull.h"
#include "support/GATestDoc.h"

namespace {

// Answers a fixed decision per element position (copy when unlisted) and
// replaces with a fixed name.
class ScriptedStrategy : public GACloneStrategy {
public:
    ScriptedStrategy(std::vector<int32_t> script, GAObject replace)
        : decisions(std::move(script)), replacement(std::move(replace)) {}

    int32_t DecideElement(const GAObject&) override { return Next(); }
    int32_t DecideEntry(const GName&, const GAObject&) override { return Next(); }
    GAObject ReplaceElement(const GAObject&) override { return replacement; }
    GAObject ReplaceEntry(const GName&, const GAObject&) override { return replacement; }

private:
    int32_t Next() { return position < decisions.size() ? decisions[position++] : 0; }

    std::vector<int32_t> decisions;
    size_t position = 0;
    GAObject replacement;
};

class GAInlineCloneTest : public testing::Test {
protected:
    GAArray Make(std::initializer_list<int> values) {
        GAArray a(*doc, kGAInline);
        for (int v : values) a.Append(GANumber(*doc, kGAInline, v));
        return a;
    }
    static std::string Text(const GAArray& a) {
        std::string out;
        for (int32_t i = 0; i < a.GetCount(); ++i) {
            GAObject e = a.Get(i);
            if (!out.empty()) out += ' ';
            out += e.GetType() == kGANumberType ? std::to_string(GANumber(e).GetInt()) : "R";
        }
        return out;
    }
    gatest::ScopedDoc doc;
};

TEST_F(GAInlineCloneTest, DecisionsPerElement) {
    struct Case {
        std::vector<int32_t> script;
        const char* expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, "1 2 3"}, {{0, 1, 0}, "1 2 3"}, {{0, 2, 0}, "1 3"},
        {{3, 0, 3}, "R 2 R"}, {{7, 0, 0}, "2 3"},
    };
    for (const Case& c : cases) {
        GAArray source = Make({1, 2, 3});
        GAName replacement(*doc, "R", kGAInline);
        ScriptedStrategy strategy(c.script, replacement);
        GAArray copy = source;
        copy.Clone(strategy, *doc);
        EXPECT_FALSE(copy.IsSame(source));
        EXPECT_EQ(Text(copy), c.expected);
        EXPECT_EQ(Text(source), "1 2 3");
        if (c.script[0] == 3) {
            EXPECT_TRUE(copy.Get(0).IsSame(replacement));
        }
    }
}

TEST_F(GAInlineCloneTest, DictionaryEntriesAndNesting) {
    GADict source(*doc, kGAInline);
    source.Put("A", Make({1, 2}));
    GADict inner(*doc, kGAInline);
    inner.Put("S", GAString(*doc, GBuffer("hex"), kGAInline));
    inner.GetString("S").SetHex(true);
    source.Put("D", inner);
    ScriptedStrategy strategy({}, GAObject());
    GADict copy = source;
    copy.Clone(strategy, *doc);
    EXPECT_EQ(Text(copy.GetArray("A")), "1 2");
    EXPECT_FALSE(copy.GetArray("A").IsSame(source.GetArray("A")));
    // A cloned string keeps its written form.
    EXPECT_TRUE(copy.GetDict("D").GetString("S").IsHex());
    EXPECT_FALSE(copy.GetDict("D").IsSame(inner));
}

TEST_F(GAInlineCloneTest, CyclesCopyAsCycles) {
    GAArray a = Make({1});
    a.Append(a);
    ScriptedStrategy strategy({}, GAObject());
    GAArray copy = a;
    copy.Clone(strategy, *doc);
    EXPECT_TRUE(copy.GetArray(1).IsSame(copy));
    // Break both cycles so the test leaves nothing behind.
    a.Remove(1);
    copy.Remove(1);
}

TEST_F(GAInlineCloneTest, DeepChainsCopyAndFree) {
    // 100,000 nested arrays: copying and releasing take constant stack.
    GAArray root(*doc, kGAInline);
    GAArray tail = root;
    for (int i = 0; i < 100000; ++i) {
        GAArray next(*doc, kGAInline);
        tail.Append(next);
        tail = next;
    }
    tail.Append(GANumber(*doc, kGAInline, 42));
    tail.Reset();
    ScriptedStrategy strategy({}, GAObject());
    GAArray copy = root;
    copy.Clone(strategy, *doc);
    int depth = 0;
    GAArray walk = copy;
    while (walk.GetCount() == 1 && walk.Get(0).GetType() == kGAArrayType) {
        walk = walk.GetArray(0);
        ++depth;
    }
    EXPECT_EQ(depth, 100000);
    EXPECT_EQ(walk.GetNumber(0).GetInt(), 42);
    walk.Reset();
    root.Reset();
    copy.Reset();
    // Held by the factory alone now: closing the document frees the chains.
}

TEST_F(GAInlineCloneTest, ScalarsCopyWithoutTheStrategy) {
    ScriptedStrategy strategy({2, 2}, GAObject());
    GANumber n(*doc, kGAInline, 4.5);
    GAObject copy = n;
    copy.Clone(strategy, *doc);
    EXPECT_FALSE(copy.IsSame(n));
    EXPECT_EQ(GANumber(copy).GetValue(), 4.5);
    GAObject null = GANull();
    null.Clone(strategy, *doc);
    EXPECT_TRUE(null.IsSame(GANull()));
}

TEST_F(GAInlineCloneTest, CloneSharedOfDirectObjectsCopies) {
    GAArray source = Make({1, 2});
    ScriptedStrategy strategy({}, GAObject());
    GAArray copy = source;
    copy.CloneShared(strategy, *doc);
    EXPECT_FALSE(copy.IsSame(source));
    EXPECT_EQ(Text(copy), "1 2");
    // Nothing equivalent is indirect in the test document: the copy stays.
    GAObject before = copy;
    copy.ShareEquivalent();
    EXPECT_TRUE(copy.IsSame(before));
}

TEST_F(GAInlineCloneTest, RegisterRecordsIndirectAndTrackedSources) {
    ScriptedStrategy strategy({}, GAObject());
    GANumber a(*doc, kGAInline, 1);
    GANumber b(*doc, kGAInline, 2);
    GANumber c(*doc, kGAInline, 3);
    // A new strategy tracks the first direct source.
    strategy.Register(a, b);
    GAObject found;
    EXPECT_TRUE(strategy.Lookup(a, found));
    EXPECT_TRUE(found.IsSame(b));
    strategy.Register(b, c);
    EXPECT_FALSE(strategy.Lookup(b, found));
    strategy.Forget(a);
    EXPECT_FALSE(strategy.Lookup(a, found));
}

}  // namespace
