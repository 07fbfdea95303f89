#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SpecialColorSpaceSupport.h"
#include "base/core/GName.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOFunction.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAStream.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"
#include "support/ContentModelSupport.h"

namespace {

using specialtest::CodeOf;
using specialtest::Renames;

class GODeviceNSpaceTest : public specialtest::SpecialSpaceTest {
protected:
    // The NChannel fixture with name in every place a colorant is named.
    static std::string NChannel(const std::string& name) {
        return "[/DeviceN [/" + name + " /Cyan] /DeviceCMYK /Identity << /Subtype /NChannel /Colorants << /" +
               name + " [/Separation /" + name +
               " /DeviceCMYK /Identity] >> /Process << /ColorSpace /DeviceCMYK /Components [/Cyan /Magenta "
               "/Yellow /Black] >> /MixingHints << /PrintingOrder [/Cyan /" +
               name + "] /Solidities << /" + name + " 0.5 >> /DotGain << /" + name + " /Identity >> >> >>]";
    }
};

TEST_F(GODeviceNSpaceTest, RenamingReachesAllSixPlaces) {
    GRef<GODeviceNSpace> space = Editable<GODeviceNSpace>(NChannel("Spot1"));
    EXPECT_TRUE(space->IsNChannel());
    EXPECT_FALSE(space->RenameColorants(Renames({{"Gold", "Silver"}})));
    EXPECT_TRUE(Is(space->GetObject(), NChannel("Spot1")));
    EXPECT_TRUE(space->RenameColorants(Renames({{"Spot1", "Spot2"}})));
    EXPECT_TRUE(Is(space->GetObject(), NChannel("Spot2")));
    EXPECT_TRUE(space->HasColorant(GBuffer("Spot2")));
    EXPECT_FALSE(space->HasColorant(GBuffer("Spot1")));
    GRef<GOSeparationSpace> colorant = space->GetColorantSpace(GBuffer("Spot2"));
    ASSERT_TRUE(colorant);
    GBuffer name;
    colorant->GetColorantName(name);
    EXPECT_EQ(name, GBuffer("Spot2"));
}

TEST_F(GODeviceNSpaceTest, SwapsWorkAndCollisionsAreRefused) {
    const std::string two =
        "[/DeviceN [/A /B] /DeviceCMYK /Identity << /Subtype /NChannel /Colorants << /A [/Separation /A "
        "/DeviceGray "
        "/Identity] /B [/Separation /B /DeviceRGB /Identity] >> /MixingHints << /PrintingOrder [/A /B] "
        "/Solidities << /A 0.1 /B 0.2 >> /DotGain << /A 1 /B 2 >> >> >>]";
    const std::string swapped =
        "[/DeviceN [/B /A] /DeviceCMYK /Identity << /Subtype /NChannel /Colorants << /B [/Separation /B "
        "/DeviceGray "
        "/Identity] /A [/Separation /A /DeviceRGB /Identity] >> /MixingHints << /PrintingOrder [/B /A] "
        "/Solidities << /B 0.1 /A 0.2 >> /DotGain << /B 1 /A 2 >> >> >>]";
    GRef<GODeviceNSpace> space = Editable<GODeviceNSpace>(two);
    EXPECT_TRUE(space->RenameColorants(Renames({{"A", "B"}, {"B", "A"}})));
    EXPECT_TRUE(Is(space->GetObject(), swapped));

    struct Row {
        const char* what;
        GOColorantRenameMap map;
    };
    const Row refused[] = {
        {"onto a colorant that stays", Renames({{"A", "B"}})},
        {"two onto one", Renames({{"A", "C"}, {"B", "C"}})},
        {"onto one renamed to itself", Renames({{"A", "B"}, {"B", "B"}})},
    };
    for (const Row& row : refused) {
        GRef<GODeviceNSpace> fresh = Editable<GODeviceNSpace>(two);
        EXPECT_EQ(CodeOf([&] { fresh->RenameColorants(row.map); }), 1112012) << row.what;
        EXPECT_TRUE(Is(fresh->GetObject(), two)) << row.what;
    }
    // A key that would land on a key that stays, in a dictionary alone.
    GRef<GODeviceNSpace> keys = Editable<GODeviceNSpace>(two);
    GADict dict(Parse("<< /A 1 /B 2 >>"));
    EXPECT_EQ(CodeOf([&] { keys->RenameDictionaryKeys(dict, Renames({{"A", "B"}})); }), 1112012);
    EXPECT_TRUE(Is(dict, "<< /A 1 /B 2 >>"));
    EXPECT_TRUE(keys->RenameDictionaryKeys(dict, Renames({{"A", "C"}})));
    EXPECT_TRUE(Is(dict, "<< /C 1 /B 2 >>"));
    // A Colorants entry under an old name that is no array.
    GRef<GODeviceNSpace> broken =
        Editable<GODeviceNSpace>("[/DeviceN [/A] /DeviceGray /Identity << /Colorants << /A 5 >> >>]");
    EXPECT_EQ(CodeOf([&] { broken->RenameColorants(Renames({{"A", "Z"}})); }), 1112012);
    EXPECT_TRUE(Is(broken->GetObject(), "[/DeviceN [/A] /DeviceGray /Identity << /Colorants << /A 5 >> >>]"));
}

TEST_F(GODeviceNSpaceTest, NamesAndColorantSpaces) {
    GRef<GODeviceNSpace> space = Editable<GODeviceNSpace>(
        "[/DeviceN [/A /B /C] /DeviceCMYK /Identity << /Colorants << /A [/Separation /A /DeviceGray "
        "/Identity] "
        "/B [/DeviceN [/B] /DeviceGray /Identity] /C [/Indexed /DeviceGray 0 <00>] >> >>]");
    for (const char* name : {"B", "C", "D"}) EXPECT_FALSE(space->GetColorantSpace(GBuffer(name))) << name;
    GRef<GOSeparationSpace> a = space->GetColorantSpace(GBuffer("A"));
    ASSERT_TRUE(a);
    EXPECT_EQ(space->GetColorantSpace(GBuffer("A")).Get(), a.Get());

    GArray<GBuffer> names;
    for (const char* name : {"X", "Y", "Z", "W"}) names.Append(GBuffer(name));
    EXPECT_EQ(space->GetComponentCount(), 3);
    space->SetColorantNames(names);
    EXPECT_EQ(space->GetComponentCount(), 4);
    EXPECT_TRUE(GAArray(space->GetObject()).Get(1).IsEqual(Parse("[/X /Y /Z /W]")));
    // The attributes stay as they were.
    EXPECT_TRUE(space->GetColorantSpace(GBuffer("A")));
    space->RemoveColorantSpace(GBuffer("A"));
    EXPECT_FALSE(space->GetColorantSpace(GBuffer("A")));
}

TEST_F(GODeviceNSpaceTest, AddAndReplaceColorantSpaces) {
    GRef<GODeviceNSpace> space = Editable<GODeviceNSpace>("[/DeviceN [/A /B] /DeviceCMYK /Identity]");
    EXPECT_FALSE(space->GetColorants().GetType() == kGADictType);
    GRef<GOSeparationSpace> gold = Space<GOSeparationSpace>("[/Separation /Gold /DeviceCMYK /Identity]");
    space->AddColorantSpace(gold.Get());
    GAArray array(space->GetObject());
    ASSERT_EQ(array.GetCount(), 5);
    EXPECT_TRUE(array.Get(4).IsIndirect());
    const GAObject colorants = GADict(array.Get(4)).Get(GName("Colorants"));
    EXPECT_TRUE(colorants.IsIndirect());
    EXPECT_TRUE(Is(GADict(colorants), "<< /Gold [/Separation /Gold /DeviceCMYK /Identity] >>"));
    EXPECT_TRUE(space->GetColorantSpace(GBuffer("Gold")));

    // The first colorant becomes Gold, with its space stored.
    GRef<GODeviceNSpace> replaced = Editable<GODeviceNSpace>(
        "[/DeviceN [/A /B] /DeviceCMYK /Identity << /Colorants << /A [/Separation /A /DeviceGray /Identity] "
        ">> "
        ">>]");
    GOColorantSpaceMap spaces;
    spaces.Set(GBuffer("A"), gold);
    replaced->ReplaceColorants(spaces);
    EXPECT_TRUE(Is(replaced->GetObject(),
                   "[/DeviceN [/Gold /B] /DeviceCMYK /Identity << /Colorants << /Gold [/Separation /Gold "
                   "/DeviceCMYK /Identity] >> >>]"));
}

TEST_F(GODeviceNSpaceTest, MergeAndConvertToPlainDeviceN) {
    const std::string process =
        "/Process << /ColorSpace /DeviceCMYK /Components [/C /M /Y /K] >> /MixingHints << /PrintingOrder [/C "
        "/M "
        "/Y /K /Spot] >>";
    struct Row {
        std::string attributes;
        int32_t merged;
        int32_t converted;
        std::string after;  // empty: unchanged by the conversion
    };
    const Row rows[] = {
        {"<< /Subtype /NChannel " + process + " >>", 1, 1,
         "[/DeviceN [/Cyan /Magenta /Yellow /Black /Spot] /DeviceCMYK /Identity << >>]"},
        {"<< /Subtype /NChannel /Process << /ColorSpace /DeviceRGB /Components [/R /G /B] >> >>", -1, -1, ""},
        {"<< /Subtype /NChannel /Process << /ColorSpace [/CalRGB << >>] /Components [/R /G /B] >> >>", -1, -1,
         ""},
        {"<< /Subtype /NChannel /Process << /ColorSpace 5 /Components [/R /G /B] >> >>", 0, 1,
         "[/DeviceN [/C /M /Y /K /Spot] /DeviceCMYK /Identity << >>]"},
        {"<< /Subtype /NChannel /Process << /ColorSpace [5] /Components [/R /G /B] >> >>", 0, 1,
         "[/DeviceN [/C /M /Y /K /Spot] /DeviceCMYK /Identity << >>]"},
        {"<< " + process + " >>", 0, 1, "[/DeviceN [/C /M /Y /K /Spot] /DeviceCMYK /Identity << >>]"},
        {"<< /Subtype /DeviceN >>", 0, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.attributes);
        const std::string text =
            "[/DeviceN [/C /M /Y /K /Spot] /DeviceCMYK /Identity " + row.attributes + "]";
        EXPECT_EQ(Editable<GODeviceNSpace>(text)->MergeCMYKProcess(), row.merged);
        GRef<GODeviceNSpace> space = Editable<GODeviceNSpace>(text);
        EXPECT_EQ(space->ConvertToDeviceN(), row.converted);
        EXPECT_TRUE(Is(space->GetObject(), row.after.empty() ? text : row.after));
    }
    // A four-component ICC process space merges; a three-component one does not.
    for (int n : {4, 3}) {
        GAStream profile(Parse("<< /N " + std::to_string(n) + " >>stream\nxxxx"));
        GAArray icc(Parse("[/ICCBased 0]"));
        icc.Put(1, profile);
        GAArray array(
            Parse("[/DeviceN [/C /M /Y /K] /DeviceCMYK /Identity << /Subtype /NChannel /Process << "
                  "/Components [/C /M /Y /K] >> >>]"));
        GADict(GADict(array.Get(4)).Get(GName("Process"))).Put(GName("ColorSpace"), icc);
        GRef<GODeviceNSpace> space = Editable(SpaceOf<GODeviceNSpace>(array));
        EXPECT_EQ(space->MergeCMYKProcess(), n == 4 ? 1 : -1) << n;
    }
    // Fewer than four process components: the object layer's own error.
    GRef<GODeviceNSpace> shortProcess = Editable<GODeviceNSpace>(
        "[/DeviceN [/C /M] /DeviceCMYK /Identity << /Subtype /NChannel /Process << /ColorSpace /DeviceCMYK "
        "/Components [/C /M] >> >>]");
    EXPECT_THROW(shortProcess->MergeCMYKProcess(), GAException);

    GRef<GODeviceNSpace> subtype =
        Editable<GODeviceNSpace>("[/DeviceN [/C] /DeviceGray /Identity << /Subtype /NChannel >>]");
    subtype->SetSubtypeDeviceN();
    EXPECT_TRUE(Is(subtype->GetObject(), "[/DeviceN [/C] /DeviceGray /Identity << /Subtype /DeviceN >>]"));
    EXPECT_FALSE(subtype->IsNChannel());
}

TEST_F(GODeviceNSpaceTest, EquivalenceThroughProcessDefinitions) {
    auto space = [&](const std::string& names, const std::string& alternate, const std::string& attributes) {
        return Space<GODeviceNSpace>("[/DeviceN [" + names + "] " + alternate + " /Identity " + attributes +
                                     "]");
    };
    const std::string cmyk =
        "/Process << /ColorSpace /DeviceCMYK /Components [/Cyan /Magenta /Yellow /Black] >>";
    const std::string own = "/Process << /ColorSpace /DeviceCMYK /Components [/C /M /Y /K] >>";
    struct Row {
        const char* what;
        GRef<GODeviceNSpace> a;
        GRef<GODeviceNSpace> b;
        bool equivalent;
    };
    const Row rows[] = {
        {"plain, other alternates", space("/A /B", "/DeviceGray", ""), space("/A /B", "/DeviceRGB", ""),
         true},
        {"other order", space("/A /B", "/DeviceGray", ""), space("/B /A", "/DeviceGray", ""), false},
        {"other count", space("/A /B", "/DeviceGray", ""), space("/A", "/DeviceGray", ""), false},
        {"one NChannel", space("/A", "/DeviceGray", ""),
         space("/A", "/DeviceGray", "<< /Subtype /NChannel >>"), false},
        {"standard CMYK, other alternates",
         space("/A", "/DeviceGray", "<< /Subtype /NChannel " + cmyk + " >>"),
         space("/A", "/DeviceRGB", "<< /Subtype /NChannel " + cmyk + " >>"), true},
        {"None matches any position",
         space("/A", "/DeviceGray",
               "<< /Subtype /NChannel /Process << /ColorSpace /DeviceCMYK /Components [/Cyan /Magenta /None "
               "/Black] >> >>"),
         space("/A", "/DeviceGray", "<< /Subtype /NChannel >>"), true},
        {"own against standard", space("/A", "/DeviceGray", "<< /Subtype /NChannel " + own + " >>"),
         space("/A", "/DeviceGray", "<< /Subtype /NChannel " + cmyk + " >>"), false},
        {"own against own", space("/A", "/DeviceGray", "<< /Subtype /NChannel " + own + " >>"),
         space("/A", "/DeviceRGB", "<< /Subtype /NChannel " + own + " >>"), true},
        {"own, other components", space("/A", "/DeviceGray", "<< /Subtype /NChannel " + own + " >>"),
         space("/A", "/DeviceGray",
               "<< /Subtype /NChannel /Process << /ColorSpace /DeviceCMYK /Components [/C /M /Y /X] >> >>"),
         false},
        {"own, other process spaces",
         space("/A", "/DeviceGray",
               "<< /Subtype /NChannel /Process << /ColorSpace /DeviceRGB /Components [/R /G /B] >> >>"),
         space("/A", "/DeviceGray",
               "<< /Subtype /NChannel /Process << /ColorSpace /DeviceCMYK /Components [/R /G /B] >> >>"),
         false},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(row.a && row.b) << row.what;
        EXPECT_EQ(row.a->IsEquivalent(*row.b), row.equivalent) << row.what;
        EXPECT_EQ(row.b->IsEquivalent(*row.a), row.equivalent) << row.what;
        EXPECT_FALSE(row.a->IsEqual(*row.b)) << row.what;
    }

    struct Standard {
        const char* process;
        bool nonStandard;
    };
    const Standard standards[] = {
        {"<< /ColorSpace /DeviceGray /Components [/Gray] >>", false},
        {"<< /ColorSpace /DeviceRGB /Components [/Red /Green /Blue] >>", false},
        {"<< /ColorSpace /DeviceRGB /Components [/Red /Green] >>", true},
        {"<< /ColorSpace /DeviceRGB /Components [/Red /Blue /Green] >>", true},
        {"<< /ColorSpace /DeviceCMYK /Components [/Cyan /Magenta /None /Black] >>", false},
        {"<< /ColorSpace /DeviceCMYK /Components [/Cyan 1 /Yellow /Black] >>", false},
        {"<< /ColorSpace /DeviceCMYK >>", false},
        {"<< /ColorSpace /Lab /Components [/L /a /b] >>", true},
        {"<< /ColorSpace [/CalGray << >>] /Components [/Gray] >>", true},
        {"<< /ColorSpace 5 >>", false},
        {"5", false},
    };
    for (const Standard& row : standards) {
        GRef<GODeviceNSpace> s =
            space("/A", "/DeviceGray", std::string("<< /Process ") + row.process + " >>");
        EXPECT_EQ(s->HasNonStandardProcess(), row.nonStandard) << row.process;
    }
}

TEST_F(GODeviceNSpaceTest, ResolvesThroughATypeFourTransform) {
    GAStream program(
        Parse("<< /FunctionType 4 /Domain [0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>stream\n"
              "{ dup mul 4 1 roll 1 exch sub 4 1 roll 0.8 mul 4 1 roll 0.5 mul 4 1 roll }"));
    GRef<GODeviceNSpace> space =
        SpaceOf<GODeviceNSpace>(With("[/DeviceN [/A /B /C /D] /DeviceCMYK 0]", 3, program));
    GOColorNValue value(4);
    const double in[] = {0.4, 0.5, 0.25, 0.6};
    value.SetComponents(in, 4);
    std::unique_ptr<GOColor> resolved = space->CreateResolvedColor(value);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->GetFamily(), GOColorSpaceResource::kDeviceCMYK);
    const GArray<double> out = resolved->GetComponents();
    ASSERT_EQ(out.GetCount(), 4);
    const double expected[] = {0.2, 0.4, 0.75, 0.36};
    for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(out[i], expected[i], 1e-12) << i;
    // A tint is no DeviceN value, even of one colorant.
    EXPECT_EQ(
        Space<GODeviceNSpace>("[/DeviceN [/A] /DeviceGray /Identity]")->CreateResolvedColor(GOTintValue(1)),
        nullptr);
}

// Counts the spaces it visits and replaces the Separation space of Spot1.
class ColorantVisitor : public GOVisitor {
public:
    explicit ColorantVisitor(GOColorSpaceResource* replacement) : replacement(replacement) {}
    void Visit(GOColorSpaceResource& space) override {
        visited.push_back(space.GetFamily());
        deviceN.push_back(GOTraversalContext::GetCurrentDeviceNSpace());
        auto* separation = dynamic_cast<GOSeparationSpace*>(&space);
        if (separation == nullptr) return;
        GBuffer name;
        separation->GetColorantName(name);
        if (name == GBuffer("Spot1")) strategy.ResourceReplaced(&space, replacement, false);
    }
    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
    GExceptionHandler* GetExceptionHandler() override { return nullptr; }

    GOProcessingStrategyDefault strategy;
    GOColorSpaceResource* replacement;
    std::vector<int32_t> visited;
    std::vector<GODeviceNSpace*> deviceN;
};

TEST_F(GODeviceNSpaceTest, AcceptOffersTheColorantSpaces) {
    GAArray spot1(Parse("[/Separation /Spot1 /DeviceCMYK /Identity]"));
    GAObject spot1Indirect = spot1;
    spot1Indirect.SetStorage(kGAIndirect, Doc());
    GAArray spot9(Parse("[/Separation /Spot9 /DeviceCMYK /Identity]"));
    GAObject spot9Indirect = spot9;
    spot9Indirect.SetStorage(kGAIndirect, Doc());
    GAArray array(
        Parse("[/DeviceN [/Spot1 /Spot2] /DeviceCMYK /Identity << /Colorants << /Spot2 [/Separation "
              "/Spot2 /DeviceCMYK /Identity] >> >>]"));
    GADict(GADict(array.Get(4)).Get(GName("Colorants"))).Put(GName("Spot1"), spot1Indirect);
    GRef<GODeviceNSpace> space = SpaceOf<GODeviceNSpace>(array);
    GRef<GOColorSpaceResource> replacement = Factory().GetColorSpace(spot9Indirect);
    ColorantVisitor visitor(replacement.Get());
    space->Accept(&visitor);
    EXPECT_EQ(visitor.visited, (std::vector<int32_t>{0x40, 0x20, 0x20}));
    for (GODeviceNSpace* current : visitor.deviceN) EXPECT_EQ(current, space.Get());
    EXPECT_EQ(GOTraversalContext::GetCurrentDeviceNSpace(), nullptr);
    // The space's replacement refers to the replaced colorant space.
    GRef<GOResource> copy = visitor.strategy.CloneResource(space.Get());
    ASSERT_TRUE(copy);
    auto* copied = dynamic_cast<GODeviceNSpace*>(copy.Get());
    ASSERT_NE(copied, nullptr);
    GRef<GOSeparationSpace> colorant = copied->GetColorantSpace(GBuffer("Spot1"));
    ASSERT_TRUE(colorant);
    GBuffer name;
    colorant->GetColorantName(name);
    EXPECT_EQ(name, GBuffer("Spot9"));
}

}  // namespace
