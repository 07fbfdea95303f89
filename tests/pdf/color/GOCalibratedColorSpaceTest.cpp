#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ColorSpaceTestSupport.h"
#include "pdf/color/GOCalibratedColorSpace.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "support/ToolTestSupport.h"

namespace {

using colortest::CodeOf;

class GOCalibratedColorSpaceTest : public colortest::ColorSpaceTest {};

GArray<double> Of(std::initializer_list<double> values) {
    GArray<double> array;
    for (double value : values) array.Append(value);
    return array;
}

std::vector<double> Components(const GOColorValue& value) {
    const GArray<double> c = value.GetComponentArray();
    return std::vector<double>(c.GetData(), c.GetData() + c.GetCount());
}

TEST_F(GOCalibratedColorSpaceTest, FamiliesKindsAndCounts) {
    struct Row {
        const char* text;
        int32_t family;
        int32_t kind;
        int32_t components;
        int32_t valueKind;
    };
    const Row rows[] = {
        {"[/CalGray << /WhitePoint [1 1 1] >>]", 0x408, GOObjectKind::kCalibratedGraySpace, 1,
         GOColorValue::kTint},
        {"[/CalRGB << /WhitePoint [1 1 1] >>]", 0x401, GOObjectKind::kCalibratedRGBSpace, 3,
         GOColorValue::kRGB},
        {"[/Lab << /WhitePoint [1 1 1] >>]", 0x404, GOObjectKind::kLabSpace, 3, GOColorValue::kLab},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        GRef<GOCalibratedColorSpace> space = Make<GOCalibratedColorSpace>(row.text);
        ASSERT_TRUE(space);
        EXPECT_EQ(space->GetFamily(), row.family);
        EXPECT_TRUE(space->GetKindSet().Contains(GOObjectKind::kCalibratedColorSpace));
        EXPECT_TRUE(space->GetKindSet().Contains(GOObjectKind::kUniformColorSpace));
        EXPECT_TRUE(space->GetKindSet().Contains(row.kind));
        EXPECT_EQ(space->GetComponentCount(), row.components);
        EXPECT_EQ(space->CreateDefaultValue()->GetKind(), row.valueKind);
        EXPECT_EQ(space->GetBaseSpace(), space.Get());
        EXPECT_EQ(space->GetResolvedSpace(), space.Get());
        GBuffer name;
        space->GetFamilyName(name);
        EXPECT_EQ(std::string(name.GetData(), static_cast<size_t>(name.GetLength())),
                  std::string(row.text + 2, std::string(row.text).find(' ') - 2));
    }
    // A first element that is no name.
    GRef<GOCalibratedGraySpace> odd = GMakeRef<GOCalibratedGraySpace>(Obj("[1 << >>]"));
    GBuffer name("x");
    EXPECT_EQ(CodeOf([&] { odd->GetFamilyName(name); }), 1112000);
    EXPECT_EQ(name.GetLength(), 0);
}

// Each getter's answer over a dictionary, or the code it raises.
TEST_F(GOCalibratedColorSpaceTest, GettersDefaultsAndFailures) {
    using Getter = std::function<std::vector<double>(GOCalibratedColorSpace&)>;
    const Getter white = [](GOCalibratedColorSpace& s) {
        double x, y, z;
        if (auto* gray = dynamic_cast<GOCalibratedGraySpace*>(&s)) gray->GetWhitePoint(x, y, z);
        if (auto* rgb = dynamic_cast<GOCalibratedRGBSpace*>(&s)) rgb->GetWhitePoint(x, y, z);
        if (auto* lab = dynamic_cast<GOLabSpace*>(&s)) lab->GetWhitePoint(x, y, z);
        return std::vector<double>{x, y, z};
    };
    const Getter black = [](GOCalibratedColorSpace& s) {
        double x, y, z;
        if (auto* gray = dynamic_cast<GOCalibratedGraySpace*>(&s)) gray->GetBlackPoint(x, y, z);
        if (auto* rgb = dynamic_cast<GOCalibratedRGBSpace*>(&s)) rgb->GetBlackPoint(x, y, z);
        if (auto* lab = dynamic_cast<GOLabSpace*>(&s)) lab->GetBlackPoint(x, y, z);
        return std::vector<double>{x, y, z};
    };
    const Getter gamma = [](GOCalibratedColorSpace& s) {
        if (auto* gray = dynamic_cast<GOCalibratedGraySpace*>(&s))
            return std::vector<double>{gray->GetGamma()};
        double r, g, b;
        dynamic_cast<GOCalibratedRGBSpace&>(s).GetGamma(r, g, b);
        return std::vector<double>{r, g, b};
    };
    const Getter matrix = [](GOCalibratedColorSpace& s) {
        GArray<double> m = Of({7, 7});
        dynamic_cast<GOCalibratedRGBSpace&>(s).GetMatrix(m);
        return std::vector<double>(m.GetData(), m.GetData() + m.GetCount());
    };
    const Getter ranges = [](GOCalibratedColorSpace& s) {
        GArray<double> r = Of({5, 5, 5});
        s.GetComponentRanges(r);
        return std::vector<double>(r.GetData(), r.GetData() + r.GetCount());
    };
    struct Row {
        const char* text;
        Getter get;
        std::vector<double> expected;
        int32_t code;
    };
    const Row rows[] = {
        {"[/CalGray << >>]", white, {}, 1112003},
        {"[/CalGray << /WhitePoint [0.9 1] >>]", white, {}, 1112003},
        {"[/CalGray << /WhitePoint [0.9 1 1.1 4] >>]", white, {0.9, 1, 1.1}, 0},
        {"[/CalGray << /WhitePoint /D50 >>]", white, {}, 1112003},
        {"[/CalGray]", white, {}, 1112003},
        {"[/CalGray << >>]", black, {0, 0, 0}, 0},
        {"[/CalGray << /BlackPoint [0.1 0.2 0.3] >>]", black, {0.1, 0.2, 0.3}, 0},
        {"[/CalGray << /BlackPoint [0.1 /x 0.3] >>]", black, {}, 1112005},
        {"[/CalGray << >>]", gamma, {1}, 0},
        {"[/CalGray << /Gamma 2.2 >>]", gamma, {2.2}, 0},
        {"[/CalGray << /Gamma [2 2 2] >>]", gamma, {1}, 0},
        {"[/CalGray 5]", gamma, {}, 1112001},
        {"[/CalRGB << /Gamma 2.2 >>]", gamma, {1, 1, 1}, 0},
        {"[/CalRGB << /Gamma [1.8 2 2.2] >>]", gamma, {1.8, 2, 2.2}, 0},
        {"[/CalRGB << /Gamma [1.8 2] >>]", gamma, {}, 1112001},
        {"[/CalRGB << /BlackPoint /None >>]", black, {0, 0, 0}, 0},
        {"[/CalRGB << >>]", matrix, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0},
        {"[/CalRGB << /Matrix [1 2 3 4 5 6 7 8 9 10] >>]", matrix, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
        {"[/CalRGB << /Matrix [1 2 3 4 5 6 7 8] >>]", matrix, {}, 1112007},
        {"[/CalRGB << >>]", ranges, {0, 1, 0, 1, 0, 1}, 0},
        {"[/CalGray << >>]", ranges, {0, 1}, 0},
        {"[/Lab << >>]", ranges, {0, 100, -100, 100, -100, 100}, 0},
        {"[/Lab << /Range [0 50 -20 20] >>]", ranges, {0, 100, 0, 50, -20, 20}, 0},
        {"[/Lab << /Range /Wide >>]", ranges, {0, 100, -100, 100, -100, 100}, 0},
        {"[/Lab << /Range [0 50 -20] >>]", ranges, {}, 1112015},
        {"[/Lab << /WhitePoint [1 2 3] /BlackPoint [0 0.5 0] >>]", black, {0, 0.5, 0}, 0},
        {"[/Lab << >>]", white, {}, 1112003},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        GRef<GOCalibratedColorSpace> space = Make<GOCalibratedColorSpace>(row.text);
        ASSERT_TRUE(space);
        std::vector<double> got;
        EXPECT_EQ(CodeOf([&] { got = row.get(*space); }), row.code);
        if (row.code == 0) {
            ASSERT_EQ(got.size(), row.expected.size());
            for (size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], row.expected[i]) << i;
        }
    }
    // A failed Lab range read leaves the ranges empty.
    GArray<double> left = Of({1, 2});
    EXPECT_EQ(CodeOf([&] { Make<GOLabSpace>("[/Lab << /Range [0] >>]")->GetComponentRanges(left); }),
              1112015);
    EXPECT_EQ(left.GetCount(), 0);
}

TEST_F(GOCalibratedColorSpaceTest, SettersWriteWhatGettersRead) {
    GRef<GOCalibratedRGBSpace> rgb = Make<GOCalibratedRGBSpace>("[/CalRGB << /WhitePoint [1 1 1] >>]");
    ASSERT_TRUE(rgb->PrepareObjectForChange().Get() == rgb.Get());
    rgb->SetWhitePoint(0.9505, 1, 1.089);
    rgb->SetBlackPoint(0.01, 0.02, 0.03);
    rgb->SetGamma(1.8, 2.0, 2.2);
    rgb->SetMatrix(Of({0.4, 0.2, 0.02, 0.36, 0.72, 0.12, 0.18, 0.07, 0.95}));
    double x, y, z;
    rgb->GetWhitePoint(x, y, z);
    EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({0.9505, 1, 1.089}));
    rgb->GetBlackPoint(x, y, z);
    EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({0.01, 0.02, 0.03}));
    rgb->GetGamma(x, y, z);
    EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({1.8, 2.0, 2.2}));
    GArray<double> m;
    rgb->GetMatrix(m);
    EXPECT_EQ(m.GetCount(), 9);
    EXPECT_DOUBLE_EQ(m[4], 0.72);

    GRef<GOCalibratedGraySpace> gray = Make<GOCalibratedGraySpace>("[/CalGray << /WhitePoint [1 1 1] >>]");
    gray->PrepareObjectForChange();
    gray->SetGamma(2.2);
    EXPECT_DOUBLE_EQ(gray->GetGamma(), 2.2);
    EXPECT_EQ(GADict(GAArray(gray->GetObject()).Get(1)).Get(GName("Gamma")).GetType(), kGANumberType);

    GRef<GOLabSpace> lab = Make<GOLabSpace>("[/Lab << /WhitePoint [1 1 1] >>]");
    lab->PrepareObjectForChange();
    lab->SetRange(-50, 50, -60, 60);
    GArray<double> ranges;
    EXPECT_EQ(lab->GetComponentRanges(ranges), 3);
    EXPECT_EQ(std::vector<double>(ranges.GetData(), ranges.GetData() + 6),
              std::vector<double>({0, 100, -50, 50, -60, 60}));
    // A parameter array that is no dictionary cannot be written.
    GRef<GOLabSpace> broken = Make<GOLabSpace>("[/Lab 3]");
    broken->PrepareObjectForChange();
    EXPECT_EQ(CodeOf([&] { broken->SetWhitePoint(1, 1, 1); }), 1112004);
    EXPECT_EQ(CodeOf([&] { broken->SetBlackPoint(1, 1, 1); }), 1112006);
    EXPECT_EQ(CodeOf([&] { broken->SetRange(1, 1, 1, 1); }), 1112016);
    GRef<GOCalibratedRGBSpace> noDict = Make<GOCalibratedRGBSpace>("[/CalRGB]");
    noDict->PrepareObjectForChange();
    EXPECT_EQ(CodeOf([&] { noDict->SetGamma(1, 1, 1); }), 1112002);
    EXPECT_EQ(CodeOf([&] { noDict->SetMatrix(Of({1, 0, 0, 0, 1, 0, 0, 0, 1})); }), 1112008);
}

TEST_F(GOCalibratedColorSpaceTest, ValuesNormalisedAndConverted) {
    GRef<GOCalibratedGraySpace> gray = Make<GOCalibratedGraySpace>("[/CalGray << /WhitePoint [1 1 1] >>]");
    GRef<GOCalibratedRGBSpace> rgb = Make<GOCalibratedRGBSpace>("[/CalRGB << /WhitePoint [1 1 1] >>]");
    GRef<GOLabSpace> lab = Make<GOLabSpace>("[/Lab << /WhitePoint [1 1 1] >>]");
    GOTintValue low(-0.5), high(1.7);
    gray->NormalizeValue(low);
    gray->NormalizeValue(high);
    EXPECT_EQ(low.GetTint(), 0);
    EXPECT_EQ(high.GetTint(), 1);
    GORGBValue color(-1, 0.5, 3);
    rgb->NormalizeValue(color);
    EXPECT_EQ(Components(color), std::vector<double>({0, 0.5, 1}));
    GOLabValue value(120, -150, 30);
    lab->NormalizeValue(value);
    EXPECT_EQ(Components(value), std::vector<double>({100, -100, 30}));
    // The default ignores Range.
    EXPECT_EQ(Components(*Make<GOLabSpace>("[/Lab << /Range [10 20 10 20] >>]")->CreateDefaultValue()),
              std::vector<double>({0, 0, 0}));

    struct Row {
        GOColorSpaceResource* space;
        std::unique_ptr<GOColorValue> value;
        int32_t kind;  // -1: dropped
    };
    Row rows[] = {
        {gray.Get(), std::make_unique<GOTintValue>(0.3), GOColorValue::kTint},
        {gray.Get(), std::make_unique<GOColorNValue>(Of({0.3})), GOColorValue::kTint},
        {gray.Get(), std::make_unique<GOColorNValue>(Of({0.3, 1})), -1},
        {rgb.Get(), std::make_unique<GOColorNValue>(Of({0.1, 0.2, 0.3})), GOColorValue::kRGB},
        {rgb.Get(), std::make_unique<GOCMYKValue>(), -1},
        {lab.Get(), std::make_unique<GOColorNValue>(Of({50, 300, -300})), GOColorValue::kLab},
        {lab.Get(), std::make_unique<GORGBValue>(), -1},
        {lab.Get(), std::make_unique<GOLabValue>(1, 2, 3), GOColorValue::kLab},
    };
    for (Row& row : rows) {
        const std::vector<double> before = Components(*row.value);
        std::unique_ptr<GOColorValue> converted = row.space->ConvertValue(std::move(row.value));
        if (row.kind < 0) {
            EXPECT_EQ(converted, nullptr);
            continue;
        }
        ASSERT_NE(converted, nullptr);
        EXPECT_EQ(converted->GetKind(), row.kind);
        // Not clamped.
        EXPECT_EQ(Components(*converted), before);
    }
    // A Lab value and an n value of the same numbers differ in kind.
    EXPECT_FALSE(GOLabValue(1, 2, 3).IsEqual(GOColorNValue(Of({1, 2, 3}))));
    EXPECT_TRUE(GOLabValue(1, 2, 3).IsEqual(GOLabValue(1, 2, 3.00001)));
    GArray<double> five = Of({9, 9, 9, 9, 9});
    GOLabValue(1, 2, 3).GetComponents(five);
    EXPECT_EQ(five.GetCount(), 3);
}

TEST_F(GOCalibratedColorSpaceTest, ExactAgainstTolerantComparison) {
    struct Row {
        const char* a;
        const char* b;
        bool equal;
        bool equivalent;
        int32_t equivalentCode;
    };
    const Row rows[] = {
        // Structure only: no WhitePoint is needed.
        {"[/CalGray << >>]", "[/CalGray << >>]", true, false, 1112003},
        {"[/CalGray << /WhitePoint [1 1 1] >>]", "[/CalGray << /WhitePoint [1 1 1.00001] >>]", true, true, 0},
        {"[/CalGray << /WhitePoint [1 1 1] >>]", "[/CalGray << /WhitePoint [1 1 1.0001] >>]", false, false,
         0},
        {"[/CalGray << /WhitePoint [1 1 1] /Gamma 2 >>]", "[/CalGray << /WhitePoint [1 1 1] /Gamma 2.1 >>]",
         false, false, 0},
        {"[/CalGray << /WhitePoint [1 1 1] /Gamma 1 >>]", "[/CalGray << /WhitePoint [1 1 1] >>]", false, true,
         0},
        {"[/CalRGB << /WhitePoint [1 1 1] /Matrix [1 0 0 0 1 0 0 0 1] >>]",
         "[/CalRGB << /WhitePoint [1 1 1.00001] /Matrix [1 0 0 0 1 0 0 0 1.1] >>]", false, false, 0},
        {"[/CalRGB << /WhitePoint [1 1 1] /Gamma [1 1 1] >>]", "[/CalRGB << /WhitePoint [1 1 1] >>]", false,
         true, 0},
        {"[/CalRGB << /WhitePoint [1 1 1] >>]", "[/CalGray << /WhitePoint [1 1 1] >>]", false, false, 0},
        // The other's parameters are never read for another family.
        {"[/CalGray << /WhitePoint [1 1 1] >>]", "[/CalRGB << >>]", false, false, 0},
        {"[/Lab << /WhitePoint [1 1 1] >>]", "[/Lab << /WhitePoint [1 1 1] /Range [-100 100.1 -100 100] >>]",
         false, false, 0},
        {"[/Lab << /WhitePoint [1 1 1] >>]", "[/Lab << /WhitePoint [1 1 1] /Range [-100 100 -100 100] >>]",
         false, true, 0},
        {"[/Lab << /WhitePoint [1 1 1] >>]", "[/Lab << /WhitePoint [1 1 1] /BlackPoint [0 0 0.1] >>]", false,
         false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " / " + row.b);
        GRef<GOColorSpaceResource> a = Factory().GetColorSpace(Obj(row.a));
        GRef<GOColorSpaceResource> b = Factory().GetColorSpace(Obj(row.b));
        EXPECT_EQ(a->IsEqual(*b), row.equal);
        bool equivalent = false;
        EXPECT_EQ(CodeOf([&] { equivalent = a->IsEquivalent(*b); }), row.equivalentCode);
        if (row.equivalentCode == 0) {
            EXPECT_EQ(equivalent, row.equivalent);
        }
        EXPECT_TRUE(a->IsEqual(*a));
        EXPECT_TRUE(a->IsEquivalent(*a));
    }
}

TEST_F(GOCalibratedColorSpaceTest, ACloneIsASpaceOfItsOwn) {
    GRef<GOLabSpace> lab = Make<GOLabSpace>("[/Lab << /WhitePoint [1 1 1] >>]");
    GOObject* made = lab->Clone(nullptr);
    auto* typed = dynamic_cast<GOLabSpace*>(made);
    ASSERT_NE(typed, nullptr);
    GRef<GOLabSpace> copy(typed);
    EXPECT_NE(copy.Get(), lab.Get());
    EXPECT_TRUE(copy->IsEqual(*lab));
    EXPECT_EQ(copy->GetFamily(), GOColorSpaceResource::kLab);
}

// The setters write the private copy of a space two pages share; the saved
// file holds both, as qpdf reads them.
TEST_F(GOCalibratedColorSpaceTest, WrittenParametersInTheSavedFile) {
    document->InsertNewPage(0, GRect{0, 0, 10, 10});
    document->InsertNewPage(1, GRect{0, 0, 10, 10});
    GAArray shared(Doc(), kGAIndirect);
    shared.Append(GAName(Doc(), GBuffer("Lab"), kGADirect));
    shared.Append(Obj("<< /WhitePoint [0.9505 1 1.089] >>"));
    GADict spaces[2];
    for (int32_t page = 0; page < 2; ++page) {
        GADict resources(document->GetPage(page)->GetDict().Get(GName("Resources")));
        spaces[page] = GADict(Doc(), kGADirect);
        spaces[page].Put(GName("CS1"), shared);
        resources.Put(GName("ColorSpace"), spaces[page]);
    }
    GRef<GOLabSpace> lab = Make<GOLabSpace>(shared);
    GRef<GOResource> prepared = lab->PrepareObjectForChange();
    auto* copy = dynamic_cast<GOLabSpace*>(prepared.Get());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, lab.Get());
    copy->SetWhitePoint(0.9642, 1, 0.8249);
    copy->SetBlackPoint(0.001, 0.002, 0.003);
    copy->SetRange(-50, 50, -60, 60);
    spaces[1].Put(GName("CS1"), copy->GetObject());
    double x, y, z;
    lab->GetWhitePoint(x, y, z);
    EXPECT_EQ(x, 0.9505);
    const std::string path = Write("lab.pdf", "");
    Doc().Save(GADocSaveParams(0, filetest::P(path), 0, 0));
    document.reset();
    if (!tooltest::RequireTool("qpdf")) TOOLTEST_ORACLE_UNAVAILABLE("qpdf missing");
    const std::string check = tooltest::RunCommand("qpdf --check '" + path + "' 2>&1; echo \"exit $?\"");
    EXPECT_NE(check.find("exit 0"), std::string::npos) << check;
    const std::string listing = tooltest::RunCommand(
        "qpdf --json=2 --json-key=pages --json-key=qpdf '" + path +
        "' | python3 -c \"import json,sys\nd=json.load(sys.stdin)\nobjs=d['qpdf'][1]\n"
        "def v(x):\n  return objs['obj:'+x]['value'] if isinstance(x,str) and x.endswith(' R') else x\n"
        "for p in d['pages']:\n"
        "  cs=v(v(v(objs['obj:'+p['object']]['value']['/Resources'])['/ColorSpace'])['/CS1'])\n"
        "  print(json.dumps(v(cs[1]), sort_keys=True))\" 2>&1");
    EXPECT_NE(listing.find("{\"/WhitePoint\": [0.9505, 1, 1.089]}\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("\"/BlackPoint\": [0.001, 0.002, 0.003], \"/Range\": [-50, 50, -60, 60], "
                           "\"/WhitePoint\": [0.9642, 1, 0.8249]}"),
              std::string::npos)
        << listing;
}

}  // namespace
