#include <gtest/gtest.h>

#include <string>

#include "IndirectTestArray.h"
#include "ObjectBuilderTest.h"
#include "base/core/GBuffer.h"
#include "pdf/filters/GAFilterImps.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADefaultEquivStrategy.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAStream.h"
#include "support/GATestDoc.h"

namespace {

class EquivalenceTest : public gatest::ObjectBuilderTest {
protected:
    GAStream Stream(const GADict& dict, const char* data, const GArray<GAFilter>& filters, bool encoded) {
        return GAStream(*doc, dict, GBuffer(data), filters, encoded);
    }
    static bool Equivalent(const GAObject& a, const GAObject& b, GADefaultEquivStrategy& s) {
        return a.GetImp()->IsEquivalent(b, s);
    }
};

TEST_F(EquivalenceTest, ScalarsCompareByValueWithinTheTolerance) {
    EXPECT_TRUE(Number(0).IsEqual(Number(0.00001)));
    EXPECT_TRUE(Number(1).IsEqual(Number(1.00001)));
    EXPECT_FALSE(Number(1).IsEqual(Number(1.0001)));
    EXPECT_FALSE(Number(100000).IsEqual(Number(100000.5)));
    EXPECT_TRUE(Number(3).IsEqual(Number(3.0)));
    EXPECT_FALSE(Number(3).IsEqual(String("3")));
    GAString hex = String("ab");
    hex.SetHex(true);
    EXPECT_TRUE(String("ab").IsEqual(hex));
    EXPECT_FALSE(String("ab").IsEqual(String("ab ")));
    EXPECT_TRUE(GANull().IsEqual(GANull()));
    EXPECT_FALSE(GANull().IsEqual(Number(0)));
    EXPECT_TRUE(
        GAObject(GAName(*doc, GBuffer("A"), kGAInline)).IsEqual(GAName(*doc, GBuffer("A"), kGAInline)));
    EXPECT_FALSE(GAObject(GAName(*doc, GBuffer("A"), kGAInline)).IsEqual(String("A")));
    EXPECT_FALSE(GABool(*doc, true, kGAInline).IsEqual(GABool(*doc, false, kGAInline)));
}

TEST_F(EquivalenceTest, ContainersCompareStructurally) {
    GADict a = Dict({{"A", Number(1)}, {"B", Array({Number(2), String("x")})}});
    GADict reordered = Dict({{"B", Array({Number(2), String("x")})}, {"A", Number(1)}});
    EXPECT_TRUE(a.IsEqual(reordered));
    EXPECT_FALSE(a.IsEqual(Dict({{"A", Number(1)}, {"B", Array({Number(2), String("y")})}})));
    EXPECT_FALSE(a.IsEqual(Dict({{"A", Number(1)}})));
    EXPECT_FALSE(a.IsEqual(Array({Number(1)})));

    // One more entry differs even when ignored, unless counts are not compared.
    GADict more = Dict({{"A", Number(1)}, {"B", Array({Number(2), String("x")})}, {"Extra", Number(9)}});
    GAPartialEquivalenceStrategy counting(true);
    counting.IgnoreKey(GName("Extra"));
    EXPECT_FALSE(Equivalent(a, more, counting));
    GAPartialEquivalenceStrategy lenient(false);
    lenient.IgnoreKey(GName("Extra"));
    EXPECT_TRUE(Equivalent(a, more, lenient));
    EXPECT_TRUE(Equivalent(more, a, lenient));
    GAPartialEquivalenceStrategy missing(false);
    EXPECT_FALSE(Equivalent(more, a, missing));

    // An ignored element is skipped with its counterpart.
    GANumber skip = Number(5);
    GAPartialEquivalenceStrategy ignoring(true);
    ignoring.IgnoreObject(skip);
    EXPECT_TRUE(Equivalent(Array({skip, Number(1)}), Array({Number(7), Number(1)}), ignoring));

    // The answers stay: the current pair is the last one entered.
    GADefaultEquivStrategy strategy;
    EXPECT_TRUE(Equivalent(a, reordered, strategy));
    GAObject first, second;
    strategy.GetCurrentObjects(first, second);
    EXPECT_TRUE(first.IsValid() && second.IsValid());
}

TEST_F(EquivalenceTest, CyclesEndAndDeepChainsTakeNoCallStack) {
    GAArray a = gatest::MakeIndirectArray(*doc, 1);
    GAArray b = gatest::MakeIndirectArray(*doc, 2);
    GAArray c = gatest::MakeIndirectArray(*doc, 3);
    GAArray d = gatest::MakeIndirectArray(*doc, 4);
    a.Append(Number(1));
    a.Append(b);
    b.Append(a);
    c.Append(Number(1));
    c.Append(d);
    d.Append(c);
    EXPECT_TRUE(a.IsEqual(c));
    b.Append(Number(2));
    d.Append(Number(3));
    EXPECT_FALSE(a.IsEqual(c));
    gatest::BreakCycles({a, b, c, d});

    // In-memory arrays that hold themselves end too.
    GAArray self1 = Array({Number(1)});
    self1.Append(self1);
    GAArray self2 = Array({Number(1)});
    self2.Append(self2);
    EXPECT_TRUE(self1.IsEqual(self2));
    self1.RemoveAll();
    self2.RemoveAll();

    constexpr int kDepth = 100000;
    auto chain = [&](double bottom) {
        GAArray root = Array({});
        GAArray at = root;
        for (int i = 1; i < kDepth; ++i) {
            GAArray next = Array({Number(i)});
            at.Append(next);
            at = next;
        }
        at.Append(Number(bottom));
        return root;
    };
    GAArray x = chain(1), y = chain(1), z = chain(2);
    EXPECT_TRUE(x.IsEqual(y));
    EXPECT_FALSE(x.IsEqual(z));
}

TEST_F(EquivalenceTest, StreamsCompareWithoutLengthRawThenDecoded) {
    GArray<GAFilter> none;
    GArray<GAFilter> flate;
    flate.Append(GAFilters::MakeFlate(1, 1, 1, 8));
    GAStream s1 = Stream(Dict({{"Length", Number(5)}, {"K", Number(1)}}), "plain", none, true);
    GAStream s2 = Stream(Dict({{"Length", Number(99)}, {"K", Number(1)}}), "plain", none, true);
    GAStream s3 = Stream(Dict({{"K", Number(1)}}), "plain", none, true);
    EXPECT_TRUE(s1.IsEqual(s2));
    // Length still counts toward the entry count.
    EXPECT_FALSE(s1.IsEqual(s3));
    EXPECT_FALSE(s1.IsEqual(Stream(Dict({{"Length", Number(5)}, {"K", Number(2)}}), "plain", none, true)));
    EXPECT_FALSE(s1.IsEqual(Stream(Dict({{"Length", Number(5)}, {"K", Number(1)}}), "other", none, true)));

    // The same data compressed two ways: raw data differ, decoded agree.
    GAStream z1 = Stream(Dict({{"Filter", GAName(*doc, GBuffer("FlateDecode"), kGAInline)}}),
                         "data data data", flate, false);
    GBuffer stored(
        "x\x01\x01\x0e\x00\xf1\xff"
        "data data data",
        21);
    GBuffer adler("\x25\xe8\x05\x0f", 4);
    stored += adler;
    GAStream z2 = GAStream(*doc, Dict({{"Filter", GAName(*doc, GBuffer("FlateDecode"), kGAInline)}}), stored,
                           flate, true);
    GBuffer decoded;
    z2.GetData(decoded);
    ASSERT_EQ(decoded, GBuffer("data data data"));
    EXPECT_TRUE(z1.IsEqual(z2));

    // Undecodable data differs from data whose raw bytes differ.
    GAStream broken = GAStream(*doc, Dict({{"Filter", GAName(*doc, GBuffer("FlateDecode"), kGAInline)}}),
                               GBuffer("garbage"), flate, true);
    EXPECT_FALSE(broken.IsEqual(z1));
}

TEST_F(EquivalenceTest, DocumentsCompareInfoAndCatalog) {
    gatest::ScopedDoc other;
    doc->GetRoot().Put(GName("Type"), GAName(*doc, GBuffer("Catalog"), kGAInline));
    other->GetRoot().Put(GName("Type"), GAName(*other, GBuffer("Catalog"), kGAInline));
    EXPECT_TRUE(doc->IsEqual(*other));
    other->GetOrCreateInfo();
    EXPECT_FALSE(doc->IsEqual(*other));
    doc->GetOrCreateInfo();
    EXPECT_TRUE(doc->IsEqual(*other));
    doc->GetRoot().Put(GName("Extra"), Number(1));
    EXPECT_FALSE(doc->IsEqual(*other));
}

}  // namespace
