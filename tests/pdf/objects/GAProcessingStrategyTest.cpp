#include <gtest/gtest.h>

#include <string>

#include "IndirectTestArray.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAProcessingStrategy.h"
#include "pdf/objects/GAVisitor.h"
#include "support/GATestDoc.h"

namespace {

// Writes what the walk reports, one letter or number per report.
class Trace : public GAVisitor {
public:
    void VisitNumber(const GANumber& n) override { text += std::to_string(n.GetInt()) + " "; }
    void VisitName(const GAName& n) override {
        const GBuffer bytes = n.GetBytes();
        text += "/" + std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength())) + " ";
    }
    void BeginArray(const GAArray&) override { text += "[ "; }
    void EndArray(const GAArray&) override { text += "] "; }
    void BeginDict(const GADict&) override { text += "<< "; }
    void EndDict(const GADict&) override { text += ">> "; }
    void VisitKey(const GName& key) override {
        const GBuffer& bytes = key.GetText();
        text += std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength())) + ": ";
    }
    void ArrayIndex(int32_t i) override { text += "#" + std::to_string(i) + " "; }
    std::string text;
};

class WalkTest : public testing::Test {
protected:
    GANumber Number(int v) { return GANumber(*doc, kGAInline, v); }
    std::string Walk(const GAObject& root, GAProcessingStrategy& strategy) {
        Trace trace;
        root.Accept(trace, strategy);
        return trace.text;
    }
    gatest::ScopedDoc doc;
};

TEST_F(WalkTest, IndirectCyclesEndAndEachIndirectObjectIsEnteredOnce) {
    GAArray page = gatest::MakeIndirectArray(*doc, 1);
    GAArray annot = gatest::MakeIndirectArray(*doc, 2);
    page.Append(Number(7));
    page.Append(annot);
    annot.Append(page);
    annot.Append(annot);
    annot.Append(Number(8));
    GADeepProcessingStrategy deep;
    EXPECT_EQ(Walk(page, deep), "[ #0 7 #1 [ #2 8 ] ] ");
    EXPECT_EQ(deep.GetVisitedCount(), 2);

    // A second walk with the same strategy reports the root and its direct
    // members but enters no indirect object again; after Reset it walks
    // everything.
    EXPECT_EQ(Walk(page, deep), "[ #0 7 ] ");
    GAArray holder(*doc, kGAInline);
    holder.Append(annot);
    holder.Append(Number(3));
    EXPECT_EQ(Walk(holder, deep), "[ #1 3 ] ");
    deep.Reset();
    EXPECT_EQ(Walk(page, deep), "[ #0 7 #1 [ #2 8 ] ] ");
    gatest::BreakCycles({page, annot});
}

TEST_F(WalkTest, PartialStrategiesFilterKeysAndObjects) {
    GADict node(*doc, kGAInline);
    GAArray kids(*doc, kGAInline);
    GADict kid(*doc, kGAInline);
    kid.Put(GName("Type"), GAName(*doc, GBuffer("Page"), kGAInline));
    kids.Append(kid);
    node.Put(GName("Kids"), kids);
    node.Put(GName("Count"), Number(1));

    GAPartialProcessingStrategy onlyKids(true, true);
    onlyKids.AddKey(GName("Kids"));
    EXPECT_EQ(Walk(node, onlyKids), "<< Kids: [ #0 << >> ] >> ");

    GAPartialProcessingStrategy withoutKids(true, false);
    withoutKids.AddKey2(GName("Kids"));
    EXPECT_EQ(Walk(node, withoutKids), "<< Count: 1 >> ");

    // checkValues decides whether an excluded value under a passing key is entered.
    GAPartialProcessingStrategy unchecked(false, true);
    unchecked.AddKey(GName("Kids"));
    unchecked.ExcludeObject(kids);
    EXPECT_EQ(Walk(node, unchecked), "<< Kids: [ #0 << >> ] >> ");
    GAPartialProcessingStrategy checked(true, true);
    checked.AddKey(GName("Kids"));
    checked.ExcludeObject(kids);
    EXPECT_EQ(Walk(node, checked), "<< >> ");

    // An excluded element is skipped with its index.
    GAArray list(*doc, kGAInline);
    GANumber skipped = Number(5);
    list.Append(Number(4));
    list.Append(skipped);
    list.Append(Number(6));
    GAPartialProcessingStrategy excluding(true, false);
    excluding.ExcludeObject(skipped);
    EXPECT_EQ(Walk(list, excluding), "[ #0 4 #2 6 ] ");
}

TEST_F(WalkTest, DeepChainsTakeNoCallStackAndDirectSelfContainmentEnds) {
    constexpr int kDepth = 100000;
    GAArray root(*doc, kGAInline);
    GAArray at = root;
    for (int i = 1; i < kDepth; ++i) {
        GAArray next(*doc, kGAInline);
        at.Append(next);
        at = next;
    }
    at.Append(Number(42));
    class Counter : public GAVisitor {
    public:
        void BeginArray(const GAArray&) override { ++arrays; }
        void VisitNumber(const GANumber& n) override { last = n.GetInt(); }
        int arrays = 0;
        int last = 0;
    } counter;
    GADeepProcessingStrategy deep;
    root.Accept(counter, deep);
    EXPECT_EQ(counter.arrays, kDepth);
    EXPECT_EQ(counter.last, 42);

    // An in-memory array inside itself is entered once.
    GAArray self(*doc, kGAInline);
    self.Append(Number(1));
    self.Append(self);
    GADeepProcessingStrategy again;
    EXPECT_EQ(Walk(self, again), "[ #0 1 ] ");
    self.RemoveAll();
}

}  // namespace
