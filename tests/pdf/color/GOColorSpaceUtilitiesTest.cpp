/*
 * Builds colour spaces from PDF source text and checks the static queries of GOColorSpaceResource
 * on them, from colorant classes and paper white to alternate equivalents and description texts.
 * Each space comes from Space(), which parses the text and asks the factory for the result, while
 * Tint() supplies most of the tint transforms. Expected values are worked out from the text
 * itself, so changing a name, a C1 entry or an alternate usually means changing the expectation
 * beside it. Several out parameters hold stale content on purpose, so that a call which forgets to
 * replace or clear them fails.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ColorSpaceTestSupport.h"
#include "base/core/GString.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOFunction.h"

namespace {

using S = GOColorSpaceResource;

class GOColorSpaceUtilitiesTest : public colortest::ColorSpaceTest {
protected:
    // The caller gets its own reference. In the form *Space(...) that reference is a temporary
    // which lasts until the end of the full expression, long enough for the call it is passed to
    // but not for a pointer kept afterwards.
    GRef<GOColorSpaceResource> Space(const std::string& text) { return Factory().GetColorSpace(Obj(text)); }
};

GArray<double> Of(std::initializer_list<double> values) {
    GArray<double> array;
    for (double value : values) array.Append(value);
    return array;
}

// A null value and a value without components both come out as an empty vector, so a test that
// expects {} accepts either.
std::vector<double> Components(const GOColorValue* value) {
    if (value == nullptr) return {};
    // A local array keeps the storage alive while the vector copies from it, and makes both
    // pointers refer to the same buffer.
    const GArray<double> c = value->GetComponentArray();
    return std::vector<double>(c.GetData(), c.GetData() + c.GetCount());
}

std::vector<std::string> Names(const GArray<GBuffer>& names) {
    std::vector<std::string> out;
    // Pointer and length are passed together so that the comparison covers the whole name, even
    // one with a zero byte in it.
    for (const GBuffer& name : names) out.emplace_back(name.GetData(), static_cast<size_t>(name.GetLength()));
    return out;
}

// A type 2 tint transform from C0 to C1.
std::string Tint(const char* c0, const char* c1) {
    // With N at 1 the function is linear: C0 "0 0 0 0" and C1 "0 0.5 1 0" give 0 0.25 0.5 0 at
    // tint 0.5. The number of entries in C0 and C1 sets the number of outputs, so it has to match
    // the alternate space. There is one input only; DeviceN texts with several names also use it,
    // but their expected results follow from the names and not from its output.
    return std::string("<< /FunctionType 2 /Domain [0 1] /C0 [") + c0 + "] /C1 [" + c1 + "] /N 1 >>";
}

TEST_F(GOColorSpaceUtilitiesTest, ColorantClassesAndNames) {
    struct Row {
        const char* name;
        int32_t colorantClass;
    };
    // The classes are single bits: None 1, All 2, a process colorant 4 and any other name 8.
    // Matching is case sensitive, so "black" is a spot name.
    for (const Row& row : {Row{"Black", 4}, Row{"Cyan", 4}, Row{"All", 2}, Row{"None", 1}, Row{"Orange", 8},
                           Row{"black", 8}}) {
        EXPECT_EQ(S::ClassifyColorant(GBuffer(row.name)), row.colorantClass) << row.name;
    }
    GRef<GOColorSpaceResource> mixed =
        Space("[/DeviceN [/Cyan /Orange /None /Black /All] /DeviceCMYK " + Tint("0 0 0 0", "1 1 1 1") + "]");
    // The space has one or more names of each class, and the bits are combined: 1 + 2 + 4 + 8 =
    // 15.
    EXPECT_EQ(S::GetColorantClasses(*mixed), 15);
    EXPECT_TRUE(S::HasSpotColorants(*mixed));
    EXPECT_TRUE(S::HasNoneColorant(*mixed));
    EXPECT_FALSE(S::IsAllOrNoneOnly(*mixed));
    EXPECT_FALSE(S::IsProcessOnly(*mixed));
    GArray<GBuffer> names;
    // A stale entry that must be gone after the call, which shows that the result replaces the
    // array's content.
    names.Append(GBuffer("left over"));
    EXPECT_TRUE(S::GetSpotColorants(*mixed, names));
    EXPECT_EQ(Names(names), std::vector<std::string>({"Orange"}));
    // The array still holds Orange here, so this call has to replace it too. The names keep the
    // order they have in the space.
    EXPECT_TRUE(S::GetProcessColorants(*mixed, names));
    EXPECT_EQ(Names(names), std::vector<std::string>({"Cyan", "Black"}));
    names.SetSize(0);
    // Everything but None prints, All included, again in the order of the space.
    S::GetPrintingColorants(*mixed, names);
    EXPECT_EQ(Names(names), std::vector<std::string>({"Cyan", "Orange", "Black", "All"}));
    GArray<double> tints;
    names.SetSize(0);
    // One tint for each of the five names, None among them. The third, 0.3, belongs to None and is
    // left out below, so the remaining tints stay in step with the printing names.
    const GOColorNValue value(Of({0.1, 0.2, 0.3, 0.4, 0.5}));
    S::GetPrintingColorants(*mixed, &value, names, tints);
    EXPECT_EQ(std::vector<double>(tints.GetData(), tints.GetData() + tints.GetCount()),
              std::vector<double>({0.1, 0.2, 0.4, 0.5}));
    tints.SetSize(0);
    // Without a value there is still one tint for each of the four printing colorants. Only the
    // count is fixed here, not what the tints are.
    S::GetPrintingColorants(*mixed, nullptr, names, tints);
    EXPECT_EQ(tints.GetCount(), 4);

    GRef<GOColorSpaceResource> process =
        Space("[/DeviceN [/Magenta /Black] /DeviceCMYK " + Tint("0 0 0 0", "0 1 0 1") + "]");
    EXPECT_TRUE(S::IsProcessOnly(*process));
    // Finding no spot colorant is reported as false, and the names from the earlier calls are
    // cleared all the same.
    EXPECT_FALSE(S::GetSpotColorants(*process, names));
    EXPECT_TRUE(names.IsEmpty());
    GRef<GOColorSpaceResource> none = Space("[/DeviceN [/None /All] /DeviceGray " + Tint("0", "1") + "]");
    EXPECT_TRUE(S::IsAllOrNoneOnly(*none));
    GRef<GOColorSpaceResource> orange =
        Space("[/Separation /Orange /DeviceCMYK " + Tint("0 0 0 0", "0 0.5 1 0") + "]");
    EXPECT_TRUE(S::IsSpotSeparation(*orange));
    EXPECT_FALSE(
        S::IsSpotSeparation(*Space("[/Separation /Cyan /DeviceCMYK " + Tint("0 0 0 0", "1 0 0 0") + "]")));
    GRef<GOColorSpaceResource> nchannel =
        Space("[/DeviceN [/Cyan] /DeviceCMYK " + Tint("0 0 0 0", "1 0 0 0") + " << /Subtype /NChannel >>]");
    // The subtype sits in the attributes dictionary, the optional fifth element of a DeviceN
    // array. A DeviceN space without that element, or a Separation space, does not qualify.
    EXPECT_TRUE(S::IsNChannelSpace(*nchannel));
    EXPECT_FALSE(S::IsNChannelSpace(*process));
    EXPECT_FALSE(S::IsNChannelSpace(*orange));
}

TEST_F(GOColorSpaceUtilitiesTest, GrayAndAdditiveSpaces) {
    struct Row {
        std::string text;
        bool gray;
        bool additive;
    };
    // A Separation is gray either by its name, as Black over DeviceCMYK, or by its alternate, as
    // Cyan over DeviceGray. In DeviceN the None colorant does not count against gray and an empty
    // name list passes, but Cyan beside Black fails. The Separation and DeviceN rows are not
    // additive even over DeviceGray or DeviceRGB, whereas Indexed takes both answers from its
    // base.
    const Row rows[] = {
        {"/DeviceGray", true, true},
        {"/DeviceRGB", false, true},
        {"/DeviceCMYK", false, false},
        {"[/CalGray << /WhitePoint [1 1 1] >>]", true, true},
        {"[/CalRGB << /WhitePoint [1 1 1] >>]", false, true},
        {"[/Lab << /WhitePoint [1 1 1] >>]", false, true},
        {"[/Indexed /DeviceRGB 0 <000000>]", false, true},
        {"[/Indexed /DeviceCMYK 0 <00000000>]", false, false},
        {"[/Indexed /DeviceGray 0 <00>]", true, true},
        {"[/Separation /Black /DeviceCMYK " + Tint("0 0 0 0", "0 0 0 1") + "]", true, false},
        {"[/Separation /Cyan /DeviceGray " + Tint("0", "1") + "]", true, false},
        {"[/Separation /Cyan /DeviceRGB " + Tint("0 0 0", "1 1 1") + "]", false, false},
        {"[/DeviceN [/Black /None] /DeviceCMYK " + Tint("0 0 0 0", "0 0 0 1") + "]", true, false},
        {"[/DeviceN [/Cyan /Black] /DeviceCMYK " + Tint("0 0 0 0", "0 0 0 1") + "]", false, false},
        {"[/DeviceN [] /DeviceCMYK " + Tint("0 0 0 0", "0 0 0 1") + "]", true, false},
        {"/Pattern", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        GRef<GOColorSpaceResource> space = Space(row.text);
        EXPECT_EQ(S::IsGrayColorSpace(*space), row.gray);
        EXPECT_EQ(S::IsAdditiveSpace(*space), row.additive);
    }
    GRef<GOColorSpaceResource> indexed = Space("[/Indexed /DeviceCMYK 0 <00000000>]");
    EXPECT_EQ(S::GetUnderlyingSpace(*indexed)->GetFamily(), S::kDeviceCMYK);
}

TEST_F(GOColorSpaceUtilitiesTest, PaperWhiteAndUnderlyingColours) {
    struct Row {
        std::string text;
        std::vector<double> white;
    };
    // White is no ink in DeviceCMYK and full light in DeviceRGB and DeviceGray. For Lab it is L
    // 100 with a and b as near to zero as Range allows, so a range of 10 to 20 gives a = 10. An
    // Indexed space answers with an index, not a colour: both tables hold only zeros, yet the
    // DeviceRGB row gives the highest index, 5, and the DeviceCMYK row gives 0. Pattern has no
    // paper white.
    const Row rows[] = {
        {"/DeviceCMYK", {0, 0, 0, 0}},
        {"/DeviceRGB", {1, 1, 1}},
        {"/DeviceGray", {1}},
        {"[/Lab << /WhitePoint [1 1 1] /Range [-128 127 -128 127] >>]", {100, 0, 0}},
        {"[/Lab << /WhitePoint [1 1 1] /Range [10 20 -128 127] >>]", {100, 10, 0}},
        {"[/Indexed /DeviceRGB 5 <000000000000000000000000000000000000>]", {5}},
        {"[/Indexed /DeviceCMYK 5 <" + std::string(48, '0') + ">]", {0}},
        {"/Pattern", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The value is read after the temporary reference to its space has gone.
        std::unique_ptr<GOColorValue> white = S::CreatePaperWhiteValue(*Space(row.text));
        EXPECT_EQ(Components(white.get()), row.white);
    }
    // An Indexed colour underlies as its entry in the base.
    GRef<GOColorSpaceResource> indexed = Space("[/Indexed /DeviceRGB 1 <000000FF8000>]");
    const GOColor color(indexed.Get(), std::make_unique<GOIndexedValue>(1));
    std::unique_ptr<GOColor> below = S::CreateUnderlyingColor(color);
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->GetFamily(), S::kDeviceRGB);
    // Index 1 selects the second three-byte entry, FF 80 00. Each byte is divided by 255, hence 1,
    // 128/255 and 0.
    EXPECT_EQ(Components(below->GetColorValue()), std::vector<double>({1, 128.0 / 255, 0}));
    const GOColor rgb(Space("/DeviceRGB").Get(), std::make_unique<GORGBValue>(0.1, 0.2, 0.3));
    // A colour whose space is not Indexed comes back as an equal colour, not as null, so callers
    // need no special case for it. A default-constructed colour does give null.
    EXPECT_TRUE(S::CreateUnderlyingColor(rgb)->IsEqual(rgb));
    EXPECT_EQ(S::CreateUnderlyingColor(GOColor()), nullptr);
}

TEST_F(GOColorSpaceUtilitiesTest, ProcessDeviceNToCMYK) {
    struct Row {
        const char* names;
        std::vector<double> value;
        std::vector<double> cmyk;  // empty: no conversion
        bool inOrder;
    };
    // Each tint moves to the CMYK slot of its name and unnamed slots become 0. For /Black /None
    // /Cyan with 0.5, 0.9, 0.25 the result is C 0.25 and K 0.5, and None's 0.9 is dropped. The
    // in-order flag is set for the row that names all four in CMYK order. One spot name, as in the
    // last row, rules out the whole conversion.
    const Row rows[] = {
        {"/Magenta /Black", {0.2, 0.7}, {0, 0.2, 0, 0.7}, false},
        {"/Cyan /Magenta /Yellow /Black", {0.1, 0.2, 0.3, 0.4}, {0.1, 0.2, 0.3, 0.4}, true},
        {"/Black /None /Cyan", {0.5, 0.9, 0.25}, {0.25, 0, 0, 0.5}, false},
        {"/Cyan /Orange", {0.5, 0.5}, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.names);
        GRef<GOColorSpaceResource> space = Space(std::string("[/DeviceN [") + row.names + "] /DeviceCMYK " +
                                                 Tint("0 0 0 0", "1 1 1 1") + "]");
        GArray<int32_t> map;
        bool inOrder = false;
        // The map exists exactly when a conversion does, so the empty cmyk column decides both
        // expectations.
        EXPECT_EQ(S::GetProcessColorantMap(*space, map, inOrder), !row.cmyk.empty());
        EXPECT_EQ(inOrder, row.inOrder);
        GArray<double> components;
        for (double c : row.value) components.Append(c);
        const GOColor color(space.Get(), components);
        std::unique_ptr<GOColor> converted = S::ConvertProcessDeviceNColor(color);
        if (row.cmyk.empty()) {
            EXPECT_EQ(converted, nullptr);
            EXPECT_TRUE(map.IsEmpty());
            // The checks below dereference the converted colour, which is null in this row.
            continue;
        }
        ASSERT_NE(converted, nullptr);
        EXPECT_EQ(converted->GetFamily(), S::kDeviceCMYK);
        EXPECT_EQ(Components(converted->GetColorValue()), row.cmyk);
    }
    // A space other than DeviceN is refused with null, even a plain device space.
    EXPECT_EQ(S::ConvertProcessDeviceNColor(GOColor(Space("/DeviceRGB").Get())), nullptr);
}

TEST_F(GOColorSpaceUtilitiesTest, TintEquivalents) {
    const std::string cmykTint = Tint("0 0 0 0", "0.1 0.2 0.3 0.4");
    GRef<GOColorSpaceResource> cmyk = Space("[/Separation /Spot /DeviceCMYK " + cmykTint + "]");
    double four[4];
    // Without a tint argument the colorant is taken at full tint, so the result is C1.
    ASSERT_TRUE(S::GetCMYKEquivalent(*cmyk, four));
    EXPECT_EQ(std::vector<double>(four, four + 4), std::vector<double>({0.1, 0.2, 0.3, 0.4}));
    ASSERT_TRUE(S::GetCMYKEquivalent(*cmyk, {0.5}, four));
    // Half of C1's last entry: 0.5 * 0.4 = 0.2.
    EXPECT_DOUBLE_EQ(four[3], 0.2);
    double three[3];
    // The alternate is DeviceCMYK, so there is no RGB equivalent; the query does not convert
    // between device families.
    EXPECT_FALSE(S::GetRGBEquivalent(*cmyk, {1}, three));
    // Through an ICC alternate whose alternate is DeviceCMYK; not through
    // one over DeviceRGB.
    GRef<GOColorSpaceResource> viaICC =
        Factory().GetColorSpace(Obj("[/Separation /Spot 0 " + cmykTint + "]"));
    // The 0 in the text holds the place of the ICC alternate, whose profile is a stream and cannot
    // be written inline. This array is the space's own object, so the element put in here has to
    // reach viaICC before its first query.
    GAArray withICC(viaICC->GetObject());
    withICC.Put(2, ICCArray("<< /N 4 /Alternate /DeviceCMYK >>", ""));
    EXPECT_TRUE(S::GetCMYKEquivalent(*viaICC, four));
    GAArray overRGB(Obj("[/Separation /Spot 0 " + Tint("0 0 0", "1 0 0") + "]"));
    overRGB.Put(2, ICCArray("<< /N 3 /Alternate /DeviceRGB >>", ""));
    // Here the array is completed first and the space is made from it afterwards.
    GRef<GOColorSpaceResource> rgbICC = Factory().GetColorSpace(overRGB);
    EXPECT_FALSE(S::GetCMYKEquivalent(*rgbICC, four));
    EXPECT_TRUE(S::GetRGBEquivalent(*rgbICC, {1}, three));
    EXPECT_EQ(std::vector<double>(three, three + 3), std::vector<double>({1, 0, 0}));
    double gray = -1;
    // CalGray as alternate is enough for a gray equivalent, and at tint 1 the answer is C1, 0.25.
    EXPECT_TRUE(S::GetGrayEquivalent(
        *Space("[/Separation /Spot [/CalGray << /WhitePoint [1 1 1] >>] " + Tint("1", "0.25") + "]"), {1},
        gray));
    EXPECT_EQ(gray, 0.25);
    EXPECT_TRUE(S::GetLabEquivalent(
        *Space("[/Separation /Spot [/Lab << /WhitePoint [1 1 1] >>] " + Tint("100 0 0", "50 60 70") + "]"),
        {1}, three));
    // A transform with the wrong output count.
    EXPECT_FALSE(
        S::GetCMYKEquivalent(*Space("[/Separation /Spot /DeviceCMYK " + Tint("0", "1") + "]"), four));

    // One colorant of a DeviceN space at full tint.
    GRef<GOColorSpaceResource> deviceN = Space(
        "[/DeviceN [/Orange /None] /DeviceCMYK << /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] "
        "/Length 0 >>]");
    GAArray program(deviceN->GetObject());
    // Element 3 of a DeviceN array is its tint transform. The program gets Orange and None on the
    // stack: pop drops None, "0 exch" puts a zero below Orange, "0.5 mul" halves it and "0 0" adds
    // the last two outputs. Orange at 1 with None at 0 thus gives 0 0.5 0 0.
    program.Put(3, Stream("<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>",
                          "{ pop 0 exch 0.5 mul 0 0 }"));
    // The function was swapped after the space was made, so anything the space has kept from the
    // earlier element must be dropped before it is evaluated.
    deviceN->ClearCachedState();
    int32_t family = 0;
    std::vector<double> out;
    bool hasNone = false;
    ASSERT_TRUE(S::GetColorantEquivalent(*deviceN, GBuffer("Orange"), family, out, hasNone, false));
    EXPECT_EQ(family, S::kDeviceCMYK);
    EXPECT_TRUE(hasNone);
    EXPECT_EQ(out, std::vector<double>({0, 0.5, 0, 0}));
    // This call differs from the one above in its last argument alone, and with true it is
    // refused. The output from the earlier success is cleared rather than left in place.
    EXPECT_FALSE(S::GetColorantEquivalent(*deviceN, GBuffer("Orange"), family, out, hasNone, true));
    EXPECT_TRUE(out.empty());
    // The four-component form evaluates for a DeviceCMYK alternate.
    ASSERT_TRUE(S::GetColorantEquivalent(*deviceN, GBuffer("Orange"), four));
    EXPECT_EQ(four[1], 0.5);

    // Zero tints: visible when they differ from the alternate's white.
    EXPECT_FALSE(S::IsZeroTintVisible(*cmyk));
    EXPECT_TRUE(
        S::IsZeroTintVisible(*Space("[/Separation /Spot /DeviceCMYK " + Tint("0 0 0.1 0", "1 1 1 1") + "]")));
    EXPECT_FALSE(
        S::IsZeroTintVisible(*Space("[/Separation /Spot /DeviceRGB " + Tint("1 1 1", "0 0 0") + "]")));

    // A linear transform from the white to the colorant's full tint.
    GRef<GOFunction> linear = S::CreateColorantTintTransform(*deviceN, 0, Doc());
    ASSERT_TRUE(linear);
    std::vector<double> at;
    linear->Evaluate({0.5}, at);
    EXPECT_EQ(at, std::vector<double>({0, 0.25, 0, 0}));
}

TEST_F(GOColorSpaceUtilitiesTest, DescriptionTextsExactly) {
    // Each space's description, from what PDF says of its colorant names:
    // All marks every separation (registration), None marks none, Cyan,
    // Magenta, Yellow and Black are the process colorants and any other name
    // is a spot colorant; DeviceN attributes with Subtype NChannel make an
    // NChannel space.
    struct Row {
        std::string text;
        bool withName;
        const char* description;
    };
    // Both tails follow directly after the colorant names and close the array; the second adds the
    // attributes that turn DeviceN into NChannel.
    const std::string t1 = " /DeviceCMYK " + Tint("0 0 0 0", "1 1 1 1") + "]";
    const std::string t1n = " /DeviceCMYK " + Tint("0 0 0 0", "1 1 1 1") + " << /Subtype /NChannel >>]";
    // The name appears only for Separation rows that ask for it. None beside spot names does not
    // change the text, while All beside Cyan fits no category and leaves the bare family name. The
    // CalGray, CalRGB, Lab and ICCBased rows lack the entries needed for real colours, so their
    // texts have to come from the family alone.
    const Row descriptions[] = {
        {"[/Separation /Orange" + t1, true, "Separation: Orange (Spot color)"},
        {"[/Separation /Orange" + t1, false, "Separation (Spot color)"},
        {"[/Separation /All" + t1, true, "Separation: All (Registration color)"},
        {"[/Separation /None" + t1, false, "Separation (Non-printing)"},
        {"[/Separation /Cyan" + t1, false, "Separation (Process color)"},
        {"[/DeviceN [/Cyan /Orange]" + t1, false, "DeviceN (Spot + process colors)"},
        {"[/DeviceN [/Cyan /Black]" + t1, false, "DeviceN (Multiple process colors)"},
        {"[/DeviceN [/Orange /Green /None]" + t1, false, "DeviceN (Multiple spot colors)"},
        {"[/DeviceN [/None]" + t1, false, "DeviceN (Non-printing)"},
        {"[/DeviceN [/All /Cyan]" + t1, false, "DeviceN"},
        {"[/Separation /Cyan" + t1, true, "Separation: Cyan (Process color)"},
        {"[/Separation /All" + t1, false, "Separation (Registration color)"},
        {"[/Separation /None" + t1, true, "Separation: None (Non-printing)"},
        {"[/DeviceN [/Cyan /Orange]" + t1n, false, "NChannel (Spot + process colors)"},
        {"[/DeviceN [/Cyan /Black]" + t1n, false, "NChannel (Multiple process colors)"},
        {"[/DeviceN [/Orange /Green /None]" + t1n, false, "NChannel (Multiple spot colors)"},
        {"[/DeviceN [/None]" + t1n, false, "NChannel (Non-printing)"},
        {"[/DeviceN [/All /Cyan]" + t1n, false, "NChannel"},
        {"/DeviceGray", false, "Gray"},
        {"/DeviceRGB", false, "RGB"},
        {"/DeviceCMYK", false, "CMYK"},
        {"[/CalGray << >>]", false, "CalGray"},
        {"[/CalRGB << >>]", false, "CalRGB"},
        {"[/Lab << >>]", false, "Lab"},
        {"[/ICCBased 0]", false, "ICC based"},
        {"[/Indexed /DeviceRGB 0 <000000>]", false, "Indexed"},
        {"/Pattern", false, "Pattern"},
    };
    for (const Row& row : descriptions) {
        SCOPED_TRACE(row.text);
        // Starts non-empty so that a description appended to old text would fail the comparison.
        GString text("stale");
        S::GetDescription(Space(row.text).Get(), text, row.withName);
        EXPECT_EQ(text, GString(row.description));
    }
    GString text("stale");
    // A null space is accepted and empties the text.
    S::GetDescription(nullptr, text, true);
    EXPECT_TRUE(text.IsEmpty());
    S::GetFamilyDescription(S::kTilingBaseSpace, text);
    EXPECT_EQ(text, GString("Unknown"));
    // Only the family is passed here, with no colorant name to look at, so every Separation gets
    // this one text, unlike in GetDescription.
    S::GetFamilyDescription(S::kSeparation, text);
    EXPECT_EQ(text, GString("Spot Color"));
    S::GetFamilyDescription(S::kDeviceN, text);
    EXPECT_EQ(text, GString("DeviceN"));
    S::GetFamilyDescription(S::kUncoloredTilingPattern, text);
    EXPECT_EQ(text, GString("Pattern"));
}

}  // namespace
