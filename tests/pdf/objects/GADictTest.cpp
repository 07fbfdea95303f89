#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pdf/objects/GADict.h"
#include "pdf/objects/GADictInlineImp.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANull.h"
#include "support/ExceptionTestSupport.h"
#include "support/GATestDoc.h"

namespace {

class GADictTest : public testing::Test {
protected:
    GANumber Num(double v) { return GANumber(*doc, kGAInline, v); }
    gatest::ScopedDoc doc;
};

TEST_F(GADictTest, NullValuesRemoveKeys) {
    GADict d(*doc, kGAInline);
    d.Put("A", Num(1));
    d.Put("A", GANull());
    EXPECT_FALSE(d.Has("A"));
    EXPECT_EQ(d.GetCount(), 0);
    d.Put("B", GANull());
    EXPECT_EQ(d.GetCount(), 0);
}

TEST_F(GADictTest, AbsentKeysReadAsNull) {
    GADict d(*doc, kGAInline);
    GAObject absent = d.Get("Missing");
    ASSERT_TRUE(absent.IsValid());
    EXPECT_TRUE(absent.IsSame(GANull()));
    EXPECT_EQ(testsupport::CodeOf([&] { d.GetDict("Missing"); }), 1000000);
}

TEST_F(GADictTest, PutReplacesAndTypedGettersConvert) {
    GADict d(*doc, kGAInline);
    d.Put("K", Num(1));
    d.Put("K", GAName(*doc, "V", kGAInline));
    EXPECT_EQ(d.GetCount(), 1);
    EXPECT_TRUE(d.GetName("K") == "V");
    EXPECT_THROW(d.GetNumber("K"), GAExWrongObjectType);
    d.Remove("K");
    d.Remove("K");
    EXPECT_EQ(d.GetCount(), 0);
}

TEST_F(GADictTest, GrowsFromSevenToTwentyThreeSlotsAtTheFifthKey) {
    GADict d(*doc, kGAInline);
    auto* imp = static_cast<GADictInlineImp*>(d.GetImp()->AsDict());
    const char* keys[] = {"Type", "Subtype", "Width", "Height", "Filter", "Length"};
    EXPECT_EQ(imp->GetCapacity(), 7);
    for (int i = 0; i < 4; ++i) d.Put(keys[i], Num(i));
    EXPECT_EQ(imp->GetCapacity(), 7);
    d.Put(keys[4], Num(4));
    EXPECT_EQ(imp->GetCapacity(), 23);
    d.Put(keys[5], Num(5));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d.GetNumber(keys[i]).GetInt(), i) << keys[i];
    d.RemoveAll();
    EXPECT_EQ(d.GetCount(), 0);
    EXPECT_EQ(imp->GetCapacity(), 23);
    EXPECT_FALSE(d.Has("Type"));
}

TEST_F(GADictTest, IteratorSurvivesRemoval) {
    GADict d(*doc, kGAInline);
    const char* keys[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) d.Put(keys[i], Num(i));
    std::set<std::string> seen;
    GADictIterator it(d);
    GName key;
    GAObject value;
    while (it.Next(key, value)) {
        seen.insert(std::string(key.GetText().GetData(), key.GetText().GetLength()));
        d.Remove(key);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(d.GetCount(), 0);
    EXPECT_FALSE(it.NextKey(key));
    EXPECT_FALSE(it.NextValue(value));
}

TEST_F(GADictTest, IteratorsVisitEveryEntry) {
    GADict d(*doc, kGAInline);
    for (int i = 0; i < 50; ++i) d.Put(GName(("K" + std::to_string(i)).c_str()), Num(i));
    int sum = 0;
    int count = 0;
    GADictIterator it(d);
    GAObject value;
    while (it.NextValue(value)) {
        sum += GANumber(value).GetInt();
        ++count;
    }
    EXPECT_EQ(count, 50);
    EXPECT_EQ(sum, 49 * 50 / 2);
}

}  // namespace
