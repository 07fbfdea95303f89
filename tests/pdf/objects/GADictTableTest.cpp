#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADictInlineImp.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAValueWalk.h"
#include "support/GATestDoc.h"

namespace {

class GADictTableTest : public testing::Test {
protected:
    GANumber Num(double v) { return GANumber(*doc, kGAInline, v); }

    // Runs the operations on d: "+K" puts K (again: a new value), "-K"
    // removes it, "0K" puts the null under K, "*" removes all.
    void Apply(GADict& d, const std::string& ops) {
        std::istringstream in(ops);
        std::string op;
        int value = 0;
        while (in >> op) {
            const GName key(op.substr(1).c_str());
            switch (op[0]) {
                case '+':
                    d.Put(key, Num(++value));
                    break;
                case '-':
                    d.Remove(key);
                    break;
                case '0':
                    d.Put(key, GANull());
                    break;
                default:
                    d.RemoveAll();
                    break;
            }
        }
    }

    static std::string Keys(std::unique_ptr<GADictIteratorImp> it) {
        std::string out;
        GName key;
        while (it->NextKey(key))
            out += (out.empty() ? "" : " ") + std::string(key.GetText().GetData(), key.GetText().GetLength());
        return out;
    }
    static std::string InOrder(const GADict& d) { return Keys(GAIterateDictInOrder(d, false)); }

    gatest::ScopedDoc doc;
};

TEST_F(GADictTableTest, KeysAreWrittenInTheOrderTheyCameIn) {
    struct Case {
        const char* ops;
        const char* order;
    } cases[] = {
        {"+A +B +C", "A B C"},
        // A new value keeps the key's place.
        {"+A +B +C +A", "A B C"},
        // Removed and put again, a key comes last.
        {"+StampChanges +Stamp -StampChanges +StampChanges", "Stamp StampChanges"},
        {"+A +B 0A +A", "B A"},
        {"+A -Z +B -A", "B"},
        {"+A +B * +B +A", "B A"},
        // Growth (7 slots to 23 to 47) keeps the order.
        {"+K1 +K2 +K3 +K4 +K5 +K6 +K7 +K8 +K9 +K10 +K11 +K12 +K13 +K14 +K15 +K16 +K17 +K18",
         "K1 K2 K3 K4 K5 K6 K7 K8 K9 K10 K11 K12 K13 K14 K15 K16 K17 K18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ops);
        GADict d(*doc, kGAInline);
        Apply(d, c.ops);
        EXPECT_EQ(InOrder(d), c.order);
        // A copy keeps the order, nested dictionaries included.
        GADict outer(*doc, kGAInline);
        outer.Put("Inner", d);
        GAObject copy(outer);
        GADeepCloneStrategy deep;
        copy.Clone(deep, *doc);
        EXPECT_EQ(InOrder(GADict(copy).GetDict("Inner")), c.order);
    }
}

TEST_F(GADictTableTest, IterationStaysInSlotOrder) {
    GADict d(*doc, kGAInline);
    Apply(d, "+K1 +K2 +K3 +K4 +K5 +K6 +K7 +K8 +K9 +K10 +K11 +K12 +K13 +K14 +K15 +K16 +K17 +K18");
    const auto& table = static_cast<GADictInlineImp*>(d.GetImp()->AsDict())->GetEntries();
    std::string slots;
    for (int32_t slot = 0; slot < table.GetCapacity(); ++slot)
        if (table.IsOccupied(slot))
            slots += (slots.empty() ? "" : " ") + std::string(table.GetKeyAt(slot).GetText().GetData(),
                                                              table.GetKeyAt(slot).GetText().GetLength());
    EXPECT_EQ(Keys(GAIterateDict(d)), slots);
    // The two orders differ here, so the cases above say something.
    EXPECT_NE(slots, InOrder(d));
}

TEST_F(GADictTableTest, AnEntryRemovedDuringTheWalkIsPassedOver) {
    GADict d(*doc, kGAInline);
    Apply(d, "+A +B +C");
    auto it = GAIterateDictInOrder(d, false);
    GName key;
    ASSERT_TRUE(it->NextKey(key));
    d.Remove("B");
    std::string rest;
    while (it->NextKey(key)) rest += std::string(key.GetText().GetData(), key.GetText().GetLength());
    EXPECT_EQ(rest, "C");
}

}  // namespace
