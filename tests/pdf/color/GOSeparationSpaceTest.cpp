#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SpecialColorSpaceSupport.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOFunction.h"
#include "pdf/objects/GAName.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "support/ContentModelSupport.h"

namespace {

using specialtest::CodeOf;
using specialtest::Renames;

class GOSeparationSpaceTest : public specialtest::SpecialSpaceTest {};

const char kToCMYK[] =
    "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
    "/C1 [0.2 0.9 0.1 0.3] /N 1.7 >>]";

std::vector<double> Components(const GOColorValue& value) {
    const GArray<double> array = value.GetComponentArray();
    return std::vector<double>(array.GetData(), array.GetData() + array.GetCount());
}

TEST_F(GOSeparationSpaceTest, FamilyKindsDefaultsAndRanges) {
    struct Row {
        const char* text;
        int32_t family;
        int32_t kind;
        int32_t otherKind;
        std::vector<double> defaults;
        int32_t valueKind;
    };
    const Row rows[] = {
        {kToCMYK, 0x20, 70, 69, {1.0}, GOColorValue::kTint},
        {"[/DeviceN [/Cyan /Spot1] /DeviceCMYK /Identity]", 0x40, 69, 70, {1.0, 1.0}, GOColorValue::kColorN},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        GRef<GOSpecialColorSpace> space = Space<GOSpecialColorSpace>(row.text);
        ASSERT_TRUE(space);
        EXPECT_EQ(space->GetFamily(), row.family);
        const GOObjectKindSet& kinds = space->GetKindSet();
        for (int32_t kind : {32, 56, 68, row.kind}) EXPECT_TRUE(kinds.Contains(kind)) << kind;
        EXPECT_FALSE(kinds.Contains(row.otherKind));
        EXPECT_FALSE(kinds.Contains(64));
        std::unique_ptr<GOColorValue> value = space->CreateDefaultValue();
        EXPECT_EQ(value->GetKind(), row.valueKind);
        EXPECT_EQ(Components(*value), row.defaults);
        EXPECT_EQ(space->GetComponentCount(), static_cast<int32_t>(row.defaults.size()));
        GArray<double> ranges;
        ranges.Append(7.0);
        EXPECT_EQ(space->GetComponentRanges(ranges), static_cast<int32_t>(row.defaults.size()));
        ASSERT_EQ(ranges.GetCount(), 2 * static_cast<int32_t>(row.defaults.size()));
        for (int32_t i = 0; i < ranges.GetCount(); ++i) EXPECT_EQ(ranges[i], i % 2);
        GBuffer name;
        space->GetFamilyName(name);
        EXPECT_EQ(name, GBuffer(row.family == 0x20 ? "Separation" : "DeviceN"));
        EXPECT_TRUE(space->IsUniform());
        EXPECT_EQ(space->GetBaseSpace(), space.Get());
    }
    EXPECT_FALSE(Space<GODeviceNSpace>("[/DeviceN [/Cyan /Spot1] /DeviceCMYK /Identity]")->IsNChannel());
}

TEST_F(GOSeparationSpaceTest, ConvertAndNormalizeValues) {
    GRef<GOSeparationSpace> separation = Space<GOSeparationSpace>(kToCMYK);
    GRef<GODeviceNSpace> three = Space<GODeviceNSpace>("[/DeviceN [/A /B /C] /DeviceRGB /Identity]");
    GRef<GODeviceNSpace> one = Space<GODeviceNSpace>("[/DeviceN [/A] /DeviceGray /Identity]");
    struct Row {
        GOColorSpaceResource* space;
        std::function<std::unique_ptr<GOColorValue>()> make;
        int32_t kind;  // -1: null
        std::vector<double> components;
    };
    auto n = [](std::vector<double> values) {
        return [values] {
            GArray<double> array;
            for (double v : values) array.Append(v);
            return std::unique_ptr<GOColorValue>(std::make_unique<GOColorNValue>(array));
        };
    };
    auto rgb = [] { return std::unique_ptr<GOColorValue>(std::make_unique<GORGBValue>(0.1, 0.2, 0.3)); };
    auto tint = [] { return std::unique_ptr<GOColorValue>(std::make_unique<GOTintValue>(0.4)); };
    const Row rows[] = {
        {separation.Get(), rgb, -1, {}},
        {separation.Get(), n({0.3}), GOColorValue::kTint, {0.3}},
        {separation.Get(), n({0.3, 0.4}), -1, {}},
        {separation.Get(), tint, GOColorValue::kTint, {0.4}},
        {separation.Get(), [] { return std::unique_ptr<GOColorValue>(); }, -1, {}},
        {three.Get(), rgb, GOColorValue::kColorN, {0.1, 0.2, 0.3}},
        {three.Get(), n({0.1, 0.2}), -1, {}},
        {three.Get(), n({0.1, 0.2, 0.9}), GOColorValue::kColorN, {0.1, 0.2, 0.9}},
        {three.Get(), tint, -1, {}},
        {one.Get(), tint, GOColorValue::kColorN, {0.4}},
    };
    for (const Row& row : rows) {
        std::unique_ptr<GOColorValue> value = row.space->ConvertValue(row.make());
        if (row.kind < 0) {
            EXPECT_EQ(value, nullptr);
            continue;
        }
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetKind(), row.kind);
        EXPECT_EQ(Components(*value), row.components);
    }
    // A value of the space's own kind comes back as itself.
    auto own = std::make_unique<GOTintValue>(0.2);
    GOColorValue* address = own.get();
    EXPECT_EQ(separation->ConvertValue(std::move(own)).get(), address);

    GOTintValue high(1.3);
    separation->NormalizeValue(high);
    EXPECT_EQ(high.GetTint(), 1.0);
    GOTintValue low(-0.1);
    separation->NormalizeValue(low);
    EXPECT_EQ(low.GetTint(), 0.0);
    GOColorNValue values(3);
    const double raw[] = {-1, 0.5, 2};
    values.SetComponents(raw, 3);
    three->NormalizeValue(values);
    EXPECT_EQ(Components(values), (std::vector<double>{0, 0.5, 1}));
}

TEST_F(GOSeparationSpaceTest, FailureCodes) {
    GRef<GOFunction> identity = Factory().GetFunction(contenttest::Name(Doc(), "Identity"));
    GRef<GOColorSpaceResource> rgb = Factory().GetColorSpace(contenttest::Name(Doc(), "DeviceRGB"));
    // Spaces over objects the factory would not give them.
    auto overName = [&] {
        auto space = GMakeRef<GOSeparationSpace>(contenttest::Name(Doc(), "Spot"));
        return GRef<GOSeparationSpace>(
            dynamic_cast<GOSeparationSpace*>(space->PrepareObjectForChange().Get()));
    };
    auto separation = [&](const char* text) { return Space<GOSeparationSpace>(text); };
    auto deviceN = [&](const char* text) { return Editable<GODeviceNSpace>(text); };
    GOTintValue tint(0.5);
    struct Row {
        const char* what;
        std::function<void()> call;
        int32_t code;
    };
    const Row rows[] = {
        {"family name of a number",
         [&] {
             GBuffer name("x");
             try {
                 GMakeRef<GOSeparationSpace>(Parse("[1 /Spot /DeviceGray /Identity]"))->GetFamilyName(name);
             } catch (...) {
                 EXPECT_EQ(name.GetLength(), 0);
                 throw;
             }
         },
         1112000},
        {"names no array", [&] { deviceN("[/DeviceN /Cyan /DeviceGray /Identity]")->GetComponentCount(); },
         1112009},
        {"colorant no name",
         [&] {
             GBuffer name;
             separation("[/Separation 5 /DeviceGray /Identity]")->GetColorantName(name);
         },
         1112011},
        {"names holding a number",
         [&] {
             GArray<GBuffer> names;
             deviceN("[/DeviceN [/A 1] /DeviceGray /Identity]")->GetColorantNames(names);
         },
         1112011},
        {"two names for one colorant",
         [&] {
             GArray<GBuffer> names;
             names.Append(GBuffer("A"));
             names.Append(GBuffer("B"));
             Editable<GOSeparationSpace>(kToCMYK)->SetColorantNames(names);
         },
         1112012},
        {"no tint transform",
         [&] { separation("[/Separation /Spot /DeviceGray]")->CreateResolvedColor(tint); }, 1112013},
        {"the Default function",
         [&] { separation("[/Separation /Spot /DeviceGray /Default]")->GetTintTransform(); }, 1112013},
        {"tint transform written on a name", [&] { overName()->SetTintTransform(identity.Get()); }, 1112014},
        {"unknown alternate", [&] { separation("[/Separation /Spot /Foo /Identity]")->GetAlternateSpace(); },
         1112024},
        {"no alternate", [&] { separation("[/Separation /Spot]")->GetResolvedSpace(); }, 1112024},
        {"alternate written on a name", [&] { overName()->SetAlternateSpace(rgb.Get()); }, 1112025},
        {"attributes no dictionary",
         [&] {
             deviceN("[/DeviceN [/A] /DeviceGray /Identity 5]")
                 ->AddColorantSpace(separation("[/Separation /A /DeviceGray /Identity]").Get());
         },
         1112028},
        {"Subtype no name",
         [&] { deviceN("[/DeviceN [/A] /DeviceGray /Identity << /Subtype 7 >>]")->SetSubtypeDeviceN(); },
         1112029},
        {"Subtype in no dictionary",
         [&] { deviceN("[/DeviceN [/A] /DeviceGray /Identity 5]")->SetSubtypeDeviceN(); }, 1112029},
    };
    for (const Row& row : rows) EXPECT_EQ(CodeOf(row.call), row.code) << row.what;

    // The refused name list writes nothing.
    GRef<GOSeparationSpace> space = Editable<GOSeparationSpace>(kToCMYK);
    GArray<GBuffer> two;
    two.Append(GBuffer("A"));
    two.Append(GBuffer("B"));
    EXPECT_EQ(CodeOf([&] { space->SetColorantNames(two); }), 1112012);
    EXPECT_TRUE(Is(space->GetObject(), kToCMYK));
}

TEST_F(GOSeparationSpaceTest, ResolvesThroughTheTintTransform) {
    GRef<GOSeparationSpace> space = Space<GOSeparationSpace>(kToCMYK);
    GRef<GOFunction> transform = space->GetTintTransform();
    EXPECT_EQ(space->GetResolvedSpace()->GetFamily(), GOColorSpaceResource::kDeviceCMYK);
    for (double t : {0.0, 0.25, 0.5, 1.0}) {
        std::unique_ptr<GOColor> resolved = space->CreateResolvedColor(GOTintValue(t));
        ASSERT_TRUE(resolved);
        EXPECT_EQ(resolved->GetFamily(), GOColorSpaceResource::kDeviceCMYK);
        ASSERT_TRUE(resolved->HasValue());
        EXPECT_EQ(resolved->GetColorValue()->GetKind(), GOColorValue::kCMYK);
        std::vector<double> out;
        transform->Evaluate({t}, out);
        EXPECT_EQ(Components(*resolved->GetColorValue()), out) << t;
    }
    // The outputs of the same transform do not fit DeviceRGB.
    GRef<GOSeparationSpace> rgb = Space<GOSeparationSpace>(
        "[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 1 1 1] /N 1 "
        ">>]");
    EXPECT_EQ(rgb->CreateResolvedColor(GOTintValue(0.5)), nullptr);
    // Two components are no Separation value.
    GOColorNValue two(2);
    EXPECT_EQ(space->CreateResolvedColor(two), nullptr);

    // An alternate that is a Separation space itself is followed to its end.
    GRef<GOSeparationSpace> chained = Space<GOSeparationSpace>(
        "[/Separation /A [/Separation /B /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 "
        ">>] "
        "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0.5] /N 1 >>]");
    std::unique_ptr<GOColor> gray = chained->CreateResolvedColor(GOTintValue(1.0));
    ASSERT_TRUE(gray);
    EXPECT_EQ(gray->GetFamily(), GOColorSpaceResource::kDeviceGray);
    EXPECT_EQ(Components(*gray->GetColorValue()), std::vector<double>{0.5});
    // The colour state resolves the same way.
    GOColor color(space.Get(), std::make_unique<GOTintValue>(0.5));
    std::unique_ptr<GOColor> viaColor = color.CreateResolvedColor();
    ASSERT_TRUE(viaColor);
    EXPECT_EQ(viaColor->GetFamily(), GOColorSpaceResource::kDeviceCMYK);
}

// Alternates that lead back to their space are refused, not followed.
TEST_F(GOSeparationSpaceTest, AlternateRingsAreRefused) {
    GAArray self(Doc(), kGAIndirect);
    self.Append(contenttest::Name(Doc(), "Separation"));
    self.Append(contenttest::Name(Doc(), "A"));
    self.Append(self);
    self.Append(contenttest::Name(Doc(), "Identity"));
    GRef<GOSeparationSpace> space = SpaceOf<GOSeparationSpace>(self);
    EXPECT_EQ(CodeOf([&] { space->GetAlternateSpace(); }), 1112024);
    EXPECT_EQ(CodeOf([&] { space->CreateResolvedColor(GOTintValue(0.5)); }), 1112024);

    GAArray first(Doc(), kGAIndirect);
    GAArray second(Doc(), kGAIndirect);
    for (GAArray* array : {&first, &second}) {
        array->Append(contenttest::Name(Doc(), "Separation"));
        array->Append(contenttest::Name(Doc(), array == &first ? "A" : "B"));
        array->Append(array == &first ? second : first);
        array->Append(contenttest::Name(Doc(), "Identity"));
    }
    GRef<GOSeparationSpace> a = SpaceOf<GOSeparationSpace>(first);
    EXPECT_EQ(CodeOf([&] { a->CreateResolvedColor(GOTintValue(0.5)); }), 1112024);
    GRef<GOSeparationSpace> b = SpaceOf<GOSeparationSpace>(second);
    EXPECT_EQ(CodeOf([&] { b->CreateResolvedColor(GOTintValue(0.5)); }), 1112024);
}

TEST_F(GOSeparationSpaceTest, SettersWriteTheArrayAndDropTheCaches) {
    GRef<GOSeparationSpace> space = Editable<GOSeparationSpace>(kToCMYK);
    GRef<GOColorSpaceResource> alternate = space->GetAlternateSpace();
    EXPECT_EQ(space->GetAlternateSpace().Get(), alternate.Get());

    GArray<GBuffer> gold;
    gold.Append(GBuffer("Gold"));
    space->SetColorantNames(gold);
    GBuffer name;
    space->GetColorantName(name);
    EXPECT_EQ(name, GBuffer("Gold"));

    // A space of another document is imported into this one.
    GODocument other;
    GRef<GOColorSpaceResource> rgb =
        Factory().GetColorSpace(contenttest::Name(other.GetGADoc(), "DeviceRGB"));
    space->SetAlternateSpace(rgb.Get());
    const GAArray array(space->GetObject());
    EXPECT_EQ(array.Get(2).GetDoc().GetDocImp(), Doc().GetDocImp());
    EXPECT_EQ(space->GetAlternateSpace()->GetFamily(), GOColorSpaceResource::kDeviceRGB);
    EXPECT_NE(space->GetAlternateSpace().Get(), alternate.Get());

    GRef<GOFunction> transform =
        Factory().GetFunction(Parse("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0.5 0] /N 1 >>"));
    space->SetTintTransform(transform.Get());
    EXPECT_EQ(space->GetTintTransform()->GetOutputCount(), 3);
    std::unique_ptr<GOColor> resolved = space->CreateResolvedColor(GOTintValue(1.0));
    ASSERT_TRUE(resolved);
    EXPECT_EQ(Components(*resolved->GetColorValue()), (std::vector<double>{1, 0.5, 0}));
    EXPECT_TRUE(Is(space->GetObject(),
                   "[/Separation /Gold /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0.5 0] "
                   "/N 1 >>]"));
}

// A rebound space answers its new object's alternate, transform and count.
TEST_F(GOSeparationSpaceTest, CachesFollowTheirObject) {
    GRef<GOSeparationSpace> space = Space<GOSeparationSpace>(kToCMYK);
    EXPECT_EQ(space->GetAlternateSpace()->GetFamily(), GOColorSpaceResource::kDeviceCMYK);
    EXPECT_EQ(space->GetTintTransform()->GetOutputCount(), 4);
    space->SetObject(
        Parse("[/Separation /Spot /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] "
              "/N 1 >>]"));
    EXPECT_EQ(space->GetAlternateSpace()->GetFamily(), GOColorSpaceResource::kDeviceGray);
    EXPECT_EQ(space->GetTintTransform()->GetOutputCount(), 1);

    GAArray array(space->GetObject());
    array.Put(2, contenttest::Name(Doc(), "DeviceRGB"));
    EXPECT_EQ(space->GetAlternateSpace()->GetFamily(), GOColorSpaceResource::kDeviceGray);
    space->ClearCachedState();
    EXPECT_EQ(space->GetAlternateSpace()->GetFamily(), GOColorSpaceResource::kDeviceRGB);

    GRef<GODeviceNSpace> deviceN = Space<GODeviceNSpace>("[/DeviceN [/A /B] /DeviceGray /Identity]");
    EXPECT_EQ(deviceN->GetComponentCount(), 2);
    deviceN->SetObject(Parse("[/DeviceN [/A /B /C] /DeviceRGB /Identity]"));
    EXPECT_EQ(deviceN->GetComponentCount(), 3);
    EXPECT_EQ(deviceN->GetAlternateSpace()->GetFamily(), GOColorSpaceResource::kDeviceRGB);
}

TEST_F(GOSeparationSpaceTest, NamesEquivalenceAndRenaming) {
    GRef<GOSeparationSpace> space = Editable<GOSeparationSpace>(kToCMYK);
    GRef<GOSeparationSpace> sameName = Space<GOSeparationSpace>("[/Separation /Spot /DeviceGray /Identity]");
    GRef<GOSeparationSpace> sameArray = Space<GOSeparationSpace>(kToCMYK);
    GRef<GOSeparationSpace> otherName =
        Space<GOSeparationSpace>("[/Separation /Spot2 /DeviceGray /Identity]");
    GRef<GODeviceNSpace> deviceN = Space<GODeviceNSpace>("[/DeviceN [/Spot] /DeviceGray /Identity]");
    EXPECT_TRUE(space->IsEquivalent(*sameName));
    EXPECT_FALSE(space->IsEqual(*sameName));
    EXPECT_TRUE(space->IsEqual(*sameArray));
    EXPECT_FALSE(space->IsEquivalent(*otherName));
    EXPECT_FALSE(space->IsEquivalent(*deviceN));
    EXPECT_FALSE(space->IsEqual(*deviceN));

    EXPECT_EQ(space->GetColorantSpace(GBuffer("Spot")).Get(), space.Get());
    EXPECT_FALSE(space->GetColorantSpace(GBuffer("spot")));
    GArray<GBuffer> names;
    space->GetColorantNames(names);
    ASSERT_EQ(names.GetCount(), 1);
    EXPECT_EQ(names[0], GBuffer("Spot"));

    EXPECT_FALSE(space->RenameColorants(Renames({{"Other", "Spot1"}})));
    EXPECT_TRUE(Is(space->GetObject(), kToCMYK));
    EXPECT_TRUE(space->RenameColorants(Renames({{"Spot", "Spot1"}})));
    EXPECT_TRUE(GAArray(space->GetObject()).Get(1).IsEqual(contenttest::Name(Doc(), "Spot1")));
}

// A space shared by other users is copied before it is renamed.
TEST_F(GOSeparationSpaceTest, SharedSpaceIsCopiedBeforeAChange) {
    const GAArray parsed(Parse(kToCMYK));
    GAArray indirect(Doc(), kGAIndirect);
    for (int32_t i = 0; i < parsed.GetCount(); ++i) indirect.Append(parsed.Get(i));
    ASSERT_TRUE(indirect.IsIndirect());
    // Named by two containers.
    GAArray users(Doc(), kGAIndirect);
    users.Append(indirect);
    users.Append(indirect);
    GRef<GOSeparationSpace> space = SpaceOf<GOSeparationSpace>(indirect);
    GRef<GOSeparationSpace> copy = Editable(space);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), space.Get());
    EXPECT_TRUE(copy->RenameColorants(Renames({{"Spot", "Gold"}})));
    GBuffer name;
    space->GetColorantName(name);
    EXPECT_EQ(name, GBuffer("Spot"));
    copy->GetColorantName(name);
    EXPECT_EQ(name, GBuffer("Gold"));
}

}  // namespace
