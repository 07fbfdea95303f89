#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/core/GString.h"
#include "pdf/color/GOFunction.h"
#include "pdf/content/GOHalftone.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/ContentModelSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

using contenttest::Name;

class GOHalftoneTest : public PdfDocTest {
protected:
    GOHalftoneTest() : PdfDocTest("vandrel-halftone") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        doc.Open();
    }
    void TearDown() override {
        GOObjectFactory::GetInstance()->ReleaseDocument(doc);
        doc.Close();
        doc.Reset();
        PdfDocTest::TearDown();
    }
    GANumber Number(double v) { return GANumber(doc, kGADirect, v); }
    GADict Dict(int type, GAObjectStorage storage = kGAIndirect) {
        GADict dict(doc, storage);
        dict.Put(GName("Type"), Name(doc, "Halftone"));
        dict.Put(GName("HalftoneType"), Number(type));
        return dict;
    }
    GAStream Stream(int type, const std::vector<std::pair<const char*, double>>& keys) {
        GADict dict = Dict(type, kGADirect);
        for (const auto& [key, value] : keys) dict.Put(GName(key), Number(value));
        return GAStream(doc, dict, GBuffer("\x01\x02"), GArray<GAFilter>(), false);
    }
    GRef<GOHalftone> Of(const GAObject& object) {
        return GOObjectFactory::GetInstance()->GetHalftone(object);
    }

    GADoc doc;
};

TEST_F(GOHalftoneTest, AccessorsOfTheFiveTypes) {
    // Type 1: defaults, then written values.
    GADict one = Dict(1);
    one.Put(GName("HalftoneName"), GAString(doc, GBuffer("Screen"), kGADirect));
    GRef<GOHalftone> type1 = Of(one);
    EXPECT_EQ(type1->GetHalftoneType(), 1);
    GString name;
    type1->GetHalftoneName(name);
    EXPECT_EQ(name, GString("Screen"));
    EXPECT_EQ(type1->GetFrequency(), 0);
    EXPECT_EQ(type1->GetAngle(), 0);
    EXPECT_FALSE(type1->GetAccurateScreens());
    EXPECT_TRUE(type1->IsSpotFunctionObject());
    type1->SetFrequency(60);
    type1->SetAngle(45);
    EXPECT_EQ(type1->GetFrequency(), 60);
    EXPECT_EQ(one.GetNumber(GName("Frequency")).GetValue(), 60);
    EXPECT_EQ(type1->GetAngle(), 45);
    one.Put(GName("AccurateScreens"), GABool(doc, true, kGADirect));
    EXPECT_TRUE(type1->GetAccurateScreens());
    type1->SetSpotFunctionName(GBuffer("Ellipse"));
    EXPECT_FALSE(type1->IsSpotFunctionObject());
    EXPECT_EQ(type1->GetSpotFunctionName(), GBuffer("Ellipse"));
    try {
        (void)type1->GetSpotFunction();
        ADD_FAILURE() << "no exception";
    } catch (const GOSimpleException& e) {
        EXPECT_EQ(e.GetCode(), 1122001);
    }
    // An exponential function: a spot function object the factory loads.
    GADict spot(doc, kGADirect);
    spot.Put(GName("FunctionType"), Number(2));
    GAArray domain(doc, kGADirect);
    domain.Append(Number(0));
    domain.Append(Number(1));
    spot.Put(GName("Domain"), domain);
    spot.Put(GName("N"), Number(1));
    one.Put(GName("SpotFunction"), spot);
    EXPECT_TRUE(type1->IsSpotFunctionObject());
    EXPECT_NE(type1->GetSpotFunction(), nullptr);
    EXPECT_EQ(type1->GetTransferFunction(), nullptr);
    one.Put(GName("TransferFunction"), Name(doc, "Identity"));
    ASSERT_NE(type1->GetTransferFunction(), nullptr);
    EXPECT_TRUE(type1->GetTransferFunction()->IsIdentity());
    // A FunctionType the factory does not know is the object layer's error.
    GADict unknown(doc, kGADirect);
    unknown.Put(GName("FunctionType"), Number(7));
    one.Put(GName("TransferFunction"), unknown);
    EXPECT_THROW((void)type1->GetTransferFunction(), GAExWrongObjectType);

    // Type 5: the colorants, in the dictionary's order, and their halftones.
    GADict five = Dict(5);
    five.Put(GName("HalftoneName"), GAString(doc, GBuffer("Set"), kGADirect));
    five.Put(GName("Cyan"), one);
    five.Put(GName("Magenta"), one);
    five.Put(GName("Default"), one);
    GRef<GOHalftone> type5 = Of(five);
    GArray<GBuffer> names;
    type5->GetColorantNames(names);
    ASSERT_EQ(names.GetCount(), 3);
    for (const GBuffer& colorant : names)
        EXPECT_TRUE(colorant == GBuffer("Cyan") || colorant == GBuffer("Magenta") ||
                    colorant == GBuffer("Default"));
    EXPECT_EQ(type5->GetColorantHalftone(GBuffer("Cyan")).Get(), type1.Get());
    EXPECT_EQ(type5->GetColorantHalftone(GBuffer("Black")), nullptr);
    type5->SetColorantHalftone(GBuffer("Cyan"), nullptr);
    type5->GetColorantNames(names);
    EXPECT_EQ(names.GetCount(), 2);

    // Types 6, 10 and 16 are streams; their integer keys are required.
    struct Sized {
        int type;
        std::vector<std::pair<const char*, double>> keys;
        std::function<void(GOHalftone&)> check;
    };
    const std::vector<Sized> streams = {
        {6,
         {{"Width", 8}, {"Height", 4}},
         [](GOHalftone& h) {
             int32_t w = 0, hgt = 0;
             h.GetSize(w, hgt);
             EXPECT_EQ(w, 8);
             EXPECT_EQ(hgt, 4);
             EXPECT_FALSE(h.HasSize2());
             EXPECT_THROW(h.GetSize2(w, hgt), GAExWrongObjectType);
             EXPECT_THROW((void)h.GetXsquare(), GAExWrongObjectType);
         }},
        {10,
         {{"Xsquare", 3}, {"Ysquare", 5}},
         [](GOHalftone& h) {
             EXPECT_EQ(h.GetXsquare(), 3);
             EXPECT_EQ(h.GetYsquare(), 5);
             int32_t w = 0, hgt = 0;
             EXPECT_THROW(h.GetSize(w, hgt), GAExWrongObjectType);
         }},
        {16,
         {{"Width", 8}, {"Height", 4}, {"Width2", 2}},
         [](GOHalftone& h) {
             EXPECT_FALSE(h.HasSize2());
             int32_t w = 0, hgt = 0;
             EXPECT_THROW(h.GetSize2(w, hgt), GAExWrongObjectType);
         }},
        {16,
         {{"Width", 8}, {"Height", 4}, {"Width2", 2}, {"Height2", 6}},
         [](GOHalftone& h) {
             EXPECT_TRUE(h.HasSize2());
             int32_t w = 0, hgt = 0;
             h.GetSize2(w, hgt);
             EXPECT_EQ(w, 2);
             EXPECT_EQ(hgt, 6);
         }},
    };
    for (const Sized& row : streams) {
        SCOPED_TRACE(row.type);
        GRef<GOHalftone> halftone = Of(Stream(row.type, row.keys));
        EXPECT_EQ(halftone->GetHalftoneType(), row.type);
        EXPECT_EQ(halftone->GetDict().GetNumber(GName("HalftoneType")).GetInt(), row.type);
        row.check(*halftone);
    }
}

TEST_F(GOHalftoneTest, TheFactoryKeepsOnePerObject) {
    GADict one = Dict(1);
    EXPECT_EQ(Of(one).Get(), Of(one).Get());
    EXPECT_EQ(Of(Name(doc, "Default")), nullptr);
    GADict none(doc, kGAIndirect);
    EXPECT_THROW((void)Of(none)->GetHalftoneType(), GAExWrongObjectType);
}

}  // namespace
