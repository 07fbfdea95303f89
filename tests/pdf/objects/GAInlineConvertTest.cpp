#include <gtest/gtest.h>

#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAConversionMap.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GANull.h"
#include "support/GATestDoc.h"

namespace {

// The test document's factory makes in-memory objects for every storage, so
// a conversion shows the copy it makes.
TEST(GAInlineConvertTest, ConvertsEveryMemberOnce) {
    gatest::ScopedDoc doc;
    GAString hex(*doc, GBuffer("h"), kGAInline);
    hex.SetHex(true);
    GAArray shared(*doc, kGAInline);
    shared.Append(GANumber(*doc, kGAInline, 1));
    GADict root(*doc, kGAInline);
    root.Put("A", shared);
    root.Put("B", shared);
    root.Put("S", hex);
    root.Put("T", GABool(*doc, true, kGAInline));
    root.Put("N", GAName(*doc, "Nm", kGAInline));

    GADict converted = root;
    GAConversionMap map;
    converted = GADict(GAObject(root.GetImp()->ConvertStorage(kGADirect, *doc, map)));
    EXPECT_FALSE(converted.IsSame(root));
    EXPECT_EQ(converted.GetCount(), 5);
    // A member met twice converts once; strings leave their form behind.
    EXPECT_TRUE(converted.GetArray("A").IsSame(converted.GetArray("B")));
    EXPECT_FALSE(converted.GetArray("A").IsSame(shared));
    EXPECT_EQ(converted.GetArray("A").GetNumber(0).GetInt(), 1);
    EXPECT_FALSE(converted.GetString("S").IsHex());
    EXPECT_TRUE(converted.GetBool("T").GetValue());
    EXPECT_TRUE(converted.GetName("N") == "Nm");
}

TEST(GAInlineConvertTest, EmptyHandlesStoreAsNull) {
    gatest::ScopedDoc doc;
    GAArray array(*doc, kGAInline);
    array.Append(GAObject());
    array.Put(2, GAObject());
    EXPECT_EQ(array.GetCount(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(array.Get(i).IsSame(GANull()));
    GADict dict(*doc, kGAInline);
    dict.Put("K", GANumber(*doc, kGAInline, 1));
    dict.Put("K", GAObject());
    EXPECT_FALSE(dict.Has("K"));
}

}  // namespace
