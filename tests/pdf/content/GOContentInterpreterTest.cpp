#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../../../fuzz/ContentResourcesFuzzSupport.h"
#include "base/core/GException.h"
#include "base/core/GPathBuffer.h"
#include "base/core/GProgressCenter.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOShadingResource.h"
#include "pdf/content/GOClipPath.h"
#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOContentElements.h"
#include "pdf/content/GOContentInterpreter.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOMark.h"
#include "pdf/content/GOMarkedContent.h"
#include "pdf/content/GOPath.h"
#include "pdf/content/GOSubPath.h"
#include "pdf/content/GOText.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAChangeCount.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOObjectFactory.h"
#include "pdf/resources/GOResourceManager.h"
#include "pdf/resources/GOXObjectResource.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

using testsupport::CodeOf;

class Content : public GOContent {
public:
    GOObject* Clone(GOCloneStrategy*) override { return nullptr; }
    void Accept(GOVisitor*) override {}
};

class GOContentInterpreterTest : public PdfDocTest {
protected:
    GOContentInterpreterTest() : PdfDocTest("vandrel-interp") {}

    void SetUp() override {
        PdfDocTest::SetUp();
        doc.Open();
        try {
            Build();
        } catch (const GException& e) {
            FAIL() << e.GetCode();
        }
    }
    void Build() {
        GADict res(doc, kGAIndirect);
        GADict ext(doc, kGADirect);
        GADict gs1(doc, kGAIndirect);
        gs1.Put(GName("Type"), Name("ExtGState"));
        gs1.Put(GName("LW"), Number(7));
        GADict hto(doc, kGAIndirect);
        GAArray origin(doc, kGADirect);
        origin.Append(Number(10));
        origin.Append(Number(20));
        hto.Put(GName("HTO"), origin);
        ext.Put(GName("GS1"), gs1);
        ext.Put(GName("HT"), hto);
        res.Put(GName("ExtGState"), ext);

        GADict fonts(doc, kGADirect);
        fonts.Put(GName("F1"), vandrelfuzz::SimpleType1Font(doc, "Helvetica", 500));
        res.Put(GName("Font"), fonts);

        GADict xobjects(doc, kGADirect);
        xobjects.Put(GName("Im1"), vandrelfuzz::GrayImageXObject(doc, 1, 1, GBuffer("\x80")));
        xobjects.Put(GName("Fm1"), vandrelfuzz::FormXObject(doc, 10, "0 0 5 5 re f"));
        res.Put(GName("XObject"), xobjects);

        GADict patterns(doc, kGADirect);
        GADict shadingPattern(doc, kGAIndirect);
        shadingPattern.Put(GName("PatternType"), Number(2));
        GADict shading(doc, kGAIndirect);
        shading.Put(GName("ShadingType"), Number(2));
        shadingPattern.Put(GName("Shading"), shading);
        shadingPattern.Put(GName("ExtGState"), gs1);
        patterns.Put(GName("P0"), shadingPattern);
        GADict tilingDict(doc, kGADirect);
        tilingDict.Put(GName("PatternType"), Number(1));
        tilingDict.Put(GName("PaintType"), Number(2));
        // Streams are indirect objects.
        GAObject tiling = GAStream(doc, tilingDict, GBuffer("0 0 1 1 re f"), GArray<GAFilter>(), false);
        tiling.SetStorage(kGAIndirect, doc);
        patterns.Put(GName("P2"), tiling);
        res.Put(GName("Pattern"), patterns);

        GADict shadings(doc, kGADirect);
        shadings.Put(GName("Sh1"), shading);
        shadings.Put(GName("NoType"), GADict(doc, kGADirect));
        res.Put(GName("Shading"), shadings);

        GADict properties(doc, kGADirect);
        GADict layer(doc, kGAIndirect);
        layer.Put(GName("Type"), Name("OCG"));
        properties.Put(GName("L1"), layer);
        res.Put(GName("Properties"), properties);

        GADict spaces(doc, kGADirect);
        GAArray uncolored(doc, kGADirect);
        uncolored.Append(Name("Pattern"));
        uncolored.Append(Name("DeviceRGB"));
        spaces.Put(GName("CsP"), uncolored);
        res.Put(GName("ColorSpace"), spaces);

        for (const char* category : {"XObject", "Font", "Shading", "Pattern", "ExtGState"})
            GADict(res.Get(GName(category))).Put(GName("Bad"), Number(1));
        resources = std::make_unique<GOResourceManager>(res);
    }
    void TearDown() override {
        resources.reset();
        doc.Close();
        doc.Reset();
        PdfDocTest::TearDown();
    }

    GAName Name(const char* text) { return GAName(doc, GBuffer(text), kGADirect); }
    GANumber Number(double v) { return GANumber(doc, kGADirect, v); }

    // The content of text parsed in parts (one stream each), and the
    // failure code (0 for none).
    std::unique_ptr<GOContent> Parse(const std::vector<std::string>& parts, int32_t* code = nullptr,
                                     int32_t chunk = 65536) {
        std::unique_ptr<GOContent> content = std::make_unique<Content>();
        std::vector<GBuffer> bytes;
        for (const std::string& part : parts) bytes.emplace_back(part.data(), static_cast<int>(part.size()));
        const int32_t failure = CodeOf([&] {
            GOContentInterpreter interpreter;
            interpreter.Interpret(bytes, resources.get(), content.get(), chunk);
        });
        if (code != nullptr)
            *code = failure;
        else
            EXPECT_EQ(failure, 0) << parts[0];
        return content;
    }
    std::unique_ptr<GOContent> Parse(const std::string& text, int32_t* code = nullptr) {
        return Parse(std::vector<std::string>{text}, code);
    }

    static std::vector<int32_t> Warnings(const GOContent& content) {
        std::vector<int32_t> out;
        content.GetParseWarnings().ForEach([&](const int32_t& code) { out.push_back(code); });
        std::sort(out.begin(), out.end());
        return out;
    }
    static bool Is(const GOContentObject* object, int32_t kind) {
        return object->GetKindSet().Contains(kind);
    }
    static GOPath* PathAt(GOContent& content, int32_t i) {
        return static_cast<GOPath*>(content.GetObject(i));
    }

    GADoc doc;
    std::unique_ptr<GOResourceManager> resources;
};

TEST_F(GOContentInterpreterTest, FailuresCarryTheirCodes) {
    struct Row {
        const char* text;
        int32_t code;
    };
    const Row rows[] = {
        {"w", 1110000},
        {"/N w", 1110000},
        // Operands never carry over to the next operator.
        {"1 2 3 w J", 1110000},
        {"1 2 3 4 5 cm", 1110000},
        {"[1 2] d", 1110000},
        {"<< /A [1 2", 1110001},
        {"<< /A 1", 1110002},
        {"BI /W 4 /H 4 /BPC 8 /CS /G ID abc", 1110003},
        {"[1 /A 2] 0 d", 1110004},
        {"[1 2", 1110004},
        {"foo", 1110005},
        {"true", 1110005},
        {"null", 1110005},
        {"]", 1110005},
        {"Tj", 1110005},
        {"0 0 1 rg /P0 scn", 1110008},
        {"0.5 g /P0 scn", 1110008},
        {"/Nope gs", 1111000},
        {"/Nope cs", 1111001},
        {"/Nope Do", 1111002},
        {"/Nope 12 Tf", 1111003},
        {"/Nope sh", 1111005},
        {"/Pattern cs /Nope scn", 1111006},
        // Found but of no use: as missing.
        {"/Bad Do", 1111002},
        {"/Bad 12 Tf", 1111003},
        {"/Bad sh", 1111005},
        {"/NoType sh", 1111005},
        {"/Pattern cs /Bad scn", 1111006},
        {"/Bad gs", 1111000},
        {"BT (x) Tj ET", 1110007},
    };
    for (const Row& row : rows) {
        int32_t code = -1;
        Parse(row.text, &code);
        EXPECT_EQ(code, row.code) << row.text;
    }
}

TEST_F(GOContentInterpreterTest, NestingIsBounded) {
    std::string deep = "<< /A ";
    for (int i = 0; i < 100; ++i) deep += "[";
    int32_t code = 0;
    Parse(deep, &code);
    EXPECT_EQ(code, 1110001);
    std::string dicts;
    for (int i = 0; i < 100; ++i) dicts += "<< /A ";
    Parse(dicts, &code);
    EXPECT_EQ(code, 1110002);
    std::string many;
    for (int i = 0; i <= GOContentInterpreter::kMaxOperands; ++i) many += "1 ";
    Parse(many + "w", &code);
    EXPECT_EQ(code, 1110000);
    // 4,096 levels are kept; the q beyond are counted and their Q skipped.
    std::string saves;
    for (int i = 0; i < 5000; ++i) saves += "q ";
    saves += "2 w ";
    for (int i = 0; i < 904; ++i) saves += "Q ";
    saves += "0 0 m 1 1 l S";
    std::unique_ptr<GOContent> content = Parse(saves);
    ASSERT_EQ(content->GetCount(), 1);
    EXPECT_EQ(PathAt(*content, 0)->GetLineWidth(), 2);
    EXPECT_EQ(Warnings(*content), std::vector<int32_t>{5});
}

TEST_F(GOContentInterpreterTest, StateOperators) {
    std::unique_ptr<GOContent> content = Parse(
        "2 0 0 2 10 20 cm 1 0 0 1 5 5 cm 150 Tz 3 w 1 J 2 j 4 M [3 (x) 4] 1 d 0.5 i /Perceptual ri "
        "0 0 m 1 1 l S Q Q 0 0 m 2 2 l S");
    ASSERT_EQ(content->GetCount(), 2);
    GOPath* path = PathAt(*content, 0);
    const GMatrix m = path->GetMatrix();
    EXPECT_EQ((std::vector<double>{m.a, m.b, m.c, m.d, m.e, m.f}), (std::vector<double>{2, 0, 0, 2, 20, 30}));
    EXPECT_EQ(path->GetLineWidth(), 3);
    EXPECT_EQ(path->GetLineCap(), 1);
    EXPECT_EQ(path->GetLineJoin(), 2);
    EXPECT_EQ(path->GetMiterLimit(), 4);
    ASSERT_EQ(path->GetDashArray().GetCount(), 1);
    EXPECT_EQ(path->GetDashArray()[0], 3);
    EXPECT_EQ(path->GetDashPhase(), 1);
    EXPECT_EQ(path->GetFlatness(), 0.5);
    // Two Q at the start of the page: the initial state.
    GOPath* second = PathAt(*content, 1);
    EXPECT_EQ(second->GetLineWidth(), 1);
    EXPECT_EQ(second->GetMatrix().a, 1);

    content = Parse("150 Tz 2 Tc BT /F1 12 Tf 0 0 Td (Hi) Tj ET");
    ASSERT_EQ(content->GetCount(), 1);
    ASSERT_TRUE(Is(content->GetObject(0), GOObjectKind::kText));
    EXPECT_EQ(static_cast<GOText*>(content->GetObject(0))->GetHorizontalScaling(), 1.5);

    // A text after a state change starts where the one before ended.
    content = Parse("BT /F1 10 Tf 1 0 0 1 100 50 Tm (AB) Tj 0 0 1 rg (C) Tj ET");
    ASSERT_EQ(content->GetCount(), 2);
    EXPECT_EQ(static_cast<GOText*>(content->GetObject(1))->GetStartMatrix().e, 110);
    EXPECT_EQ(static_cast<GOText*>(content->GetObject(1))->GetStartMatrix().f, 50);

    // The "]" of a TJ array ends the text before it: the array's strings
    // are a second text, starting where the first ended.
    content = Parse("BT /F1 10 Tf 1 0 0 1 100 50 Tm (AB) Tj [(A) -100 (B)] TJ ET");
    ASSERT_EQ(content->GetCount(), 2);
    const GOText* array = static_cast<GOText*>(content->GetObject(1));
    EXPECT_EQ(array->GetStartMatrix().e, 110);
    ASSERT_EQ(array->GetStringCount(), 2);
    EXPECT_EQ(array->GetAdjustment(1), -100);

    std::string nested;
    for (int i = 0; i < 28; ++i) nested += "q ";
    EXPECT_TRUE(Warnings(*Parse(nested)).empty());
    EXPECT_EQ(Warnings(*Parse(nested + "q")), std::vector<int32_t>{5});
}

TEST_F(GOContentInterpreterTest, CompatibilitySections) {
    int32_t code = 0;
    std::unique_ptr<GOContent> content = Parse("BX 1 2 foo BX 0 0 m 1 1 l S EX EX 0 0 m 1 1 l S foo2", &code);
    EXPECT_EQ(code, 1110005);
    ASSERT_EQ(content->GetCount(), 3);
    EXPECT_TRUE(Is(content->GetObject(0), GOObjectKind::kUnknownObject));
    EXPECT_EQ(content->GetObject(0)->GetCompatibilityLevel(), 1);
    EXPECT_EQ(content->GetObject(1)->GetCompatibilityLevel(), 2);
    EXPECT_EQ(content->GetObject(2)->GetCompatibilityLevel(), 0);
    EXPECT_EQ(Warnings(*content), std::vector<int32_t>{6});
    // Inside BX a name pattern without pattern space warns and goes on.
    content = Parse("BX 0.5 g /P0 scn EX");
    EXPECT_EQ(Warnings(*content), std::vector<int32_t>{11});
}

TEST_F(GOContentInterpreterTest, PathsAndPainting) {
    struct Row {
        const char* text;
        int32_t objects;
        int32_t subpaths;
        bool stroked;
        int32_t fillRule;
        std::vector<int32_t> warnings;
    };
    const Row rows[] = {
        {"10 10 m 20 20 m 30 30 l S", 1, 1, true, 0, {}},
        {"10 10 m 20 20 m 30 30 l f", 1, 2, false, 2, {}},
        {"5 5 m 5 5 l S", 0, 0, false, 0, {}},
        {"1 J 5 5 m 5 5 l S", 1, 1, true, 0, {}},
        {"5 5 m 5 5 l f", 1, 1, false, 2, {}},
        {"0 0 m 1 0 l 1 1 2 2 3 3 c 2 2 3 3 v 4 4 5 5 y h s", 1, 1, true, 0, {}},
        {"0 0 10 10 re 20 20 5 5 re B*", 1, 2, true, 1, {}},
        {"0 0 10 10 re b", 1, 1, true, 2, {}},
        {"0 0 10 10 re b*", 1, 1, true, 1, {}},
        {"0 0 10 10 re F", 1, 1, false, 2, {}},
        {"0 0 10 10 re f*", 1, 1, false, 1, {}},
        {"0 0 10 10 re n", 1, 1, false, 0, {}},
        {"0 0 10 10 re B", 1, 1, true, 2, {}},
        {"s", 0, 0, false, 0, {}},
        {"S", 0, 0, false, 0, {}},
        {"W n", 0, 0, false, 0, {8}},
        {"0 0 100 100 re W n", 0, 0, false, 0, {}},
        {"5 5 m W n", 0, 0, false, 0, {10}},
        {"0 0 100 100 re W f", 1, 1, false, 2, {}},
    };
    for (const Row& row : rows) {
        std::unique_ptr<GOContent> content = Parse(row.text);
        ASSERT_EQ(content->GetCount(), row.objects) << row.text;
        EXPECT_EQ(Warnings(*content), row.warnings) << row.text;
        if (row.objects == 0) continue;
        GOPath* path = PathAt(*content, 0);
        EXPECT_EQ(path->GetSubPathCount(), row.subpaths) << row.text;
        EXPECT_EQ(path->IsStroked(), row.stroked) << row.text;
        EXPECT_EQ(path->GetFillRule(), row.fillRule) << row.text;
    }
}

// Each parsed subpath holds its records in storage of their own length, for
// painted paths and clips, however the subpath was started.
TEST_F(GOContentInterpreterTest, ParsedSubPathsKeepNoSpareRecordStorage) {
    const char* const rows[] = {
        "10 10 m 20 20 l 30 10 l 40 40 l S",
        "0 0 10 10 re f",
        "0 0 m 1 0 l 1 1 2 2 3 3 c 2 2 3 3 v 4 4 5 5 y h s",
        "1 1 l 2 2 l S",
        "0 0 m 5 5 l h 9 9 l f",
        "0 0 100 100 re W n 5 5 m 50 50 l S",
    };
    for (const char* text : rows) {
        std::unique_ptr<GOContent> content = Parse(text);
        int32_t subpaths = 0;
        for (int32_t i = 0; i < content->GetCount(); ++i) {
            auto* base = dynamic_cast<GOPathBase*>(content->GetObject(i));
            if (base == nullptr) continue;
            std::vector<const GOPathBase*> parts = {base};
            std::vector<const GOClippingObject*> clips;
            if (auto* element = dynamic_cast<GOElement*>(content->GetObject(i)); element != nullptr)
                clips.push_back(element->GetClip());
            while (!clips.empty()) {
                const GOClippingObject* clip = clips.back();
                clips.pop_back();
                if (auto* geometry = dynamic_cast<const GOPathBase*>(clip)) parts.push_back(geometry);
                if (auto* group = dynamic_cast<const GOClippingGroup*>(clip))
                    for (int32_t c = 0; c < group->GetCount(); ++c) clips.push_back(group->GetAt(c));
            }
            for (const GOPathBase* part : parts)
                for (const GOSubPath* subpath : part->GetSubPaths()) {
                    const GBuffer& records = subpath->GetRecords().GetData();
                    EXPECT_EQ(records.GetCapacity(), records.GetLength()) << text;
                    ++subpaths;
                }
        }
        EXPECT_GT(subpaths, 0) << text;
    }
}

TEST_F(GOContentInterpreterTest, ClipsApplyToLaterObjects) {
    std::unique_ptr<GOContent> content = Parse(
        "0 0 100 100 re W f 0 0 m 5 5 l S q 1 1 2 2 re W* n 0 0 1 1 re f Q "
        "0 0 1 1 re f");
    ASSERT_EQ(content->GetCount(), 4);
    EXPECT_EQ(static_cast<GOElement*>(content->GetObject(0))->GetClip(), nullptr);
    GOClippingObject* clip = static_cast<GOElement*>(content->GetObject(1))->GetClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->GetKindSet().Contains(GOObjectKind::kClipPath));
    GOClippingObject* inner = static_cast<GOElement*>(content->GetObject(2))->GetClip();
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->GetKindSet().Contains(GOObjectKind::kClippingGroup));
    EXPECT_EQ(static_cast<GOElement*>(content->GetObject(3))->GetClip(), clip);
}

TEST_F(GOContentInterpreterTest, MarkedContent) {
    std::unique_ptr<GOContent> content = Parse("/Span BMC EMC");
    ASSERT_EQ(content->GetCount(), 1);
    ASSERT_TRUE(Is(content->GetObject(0), GOObjectKind::kMark));

    content = Parse("/A BMC /B BMC EMC 0 0 1 1 re f EMC EMC");
    ASSERT_EQ(content->GetCount(), 2);
    EXPECT_TRUE(Is(content->GetObject(0), GOObjectKind::kMark));
    const GOMarkedContentProperties& props = content->GetObject(0)->GetMarkedContentProperties();
    ASSERT_EQ(props.GetCount(), 1);
    EXPECT_EQ(props[0]->GetTag(), GBuffer("A"));
    EXPECT_EQ(content->GetObject(1)->GetMarkedContentState(), content->GetObject(0)->GetMarkedContentState());

    content = Parse("/A BMC 0 0 1 1 re f 0 0 2 2 re f EMC");
    ASSERT_EQ(content->GetCount(), 2);
    EXPECT_EQ(content->GetObject(0)->GetMarkedContentState(), content->GetObject(1)->GetMarkedContentState());

    content = Parse("/OC /Missing BDC 0 0 1 1 re f EMC");
    EXPECT_EQ(Warnings(*content), std::vector<int32_t>{7});
    ASSERT_EQ(content->GetCount(), 1);
    ASSERT_EQ(content->GetObject(0)->GetMarkedContentProperties().GetCount(), 1);
    EXPECT_FALSE(content->GetObject(0)->GetMarkedContentProperties()[0]->HasProperties());

    content =
        Parse("/OC /L1 BDC 0 0 1 1 re f EMC /Tag << /MCID 0 >> BDC 0 0 1 1 re f EMC /P << /X 1 >> DP /Q MP");
    ASSERT_EQ(content->GetCount(), 4);
    EXPECT_NE(content->GetObject(0)->GetMarkedContentProperties()[0]->GetResource(), nullptr);
    EXPECT_TRUE(content->GetObject(1)->GetMarkedContentProperties()[0]->HasProperties());
    EXPECT_TRUE(Is(content->GetObject(2), GOObjectKind::kMark));
    EXPECT_TRUE(Is(content->GetObject(3), GOObjectKind::kMark));

    // The inline dictionary is an operand: the next operator drops it.
    int32_t code = 0;
    Parse("/Tag << /MCID 0 >> 0 0 m /Tag BDC", &code);
    EXPECT_EQ(code, 1110000);
    // EMC without an open sequence is ignored.
    EXPECT_EQ(Parse("EMC")->GetCount(), 0);
}

TEST_F(GOContentInterpreterTest, ResourceOperators) {
    std::unique_ptr<GOContent> content =
        Parse("/GS1 gs 0 0 m 1 1 l S /Im1 Do /Fm1 Do /Sh1 sh 1 2 d0 1 2 3 4 5 6 d1");
    ASSERT_EQ(content->GetCount(), 4);
    EXPECT_EQ(PathAt(*content, 0)->GetLineWidth(), 7);
    EXPECT_TRUE(Is(content->GetObject(1), GOObjectKind::kImage));
    EXPECT_TRUE(Is(content->GetObject(2), GOObjectKind::kForm));
    EXPECT_TRUE(Is(content->GetObject(3), GOObjectKind::kShading));
    // The string operand loses its slash.
    EXPECT_EQ(Parse("(/Im1) Do")->GetCount(), 1);
    // A page content keeps HTO in the state; another content takes it.
    content = Parse("/HT gs");
    double x = 0;
    double y = 0;
    ASSERT_TRUE(content->GetHalftoneOrigin(x, y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_FALSE(Parse("q /HT gs")->GetHalftoneOrigin(x, y));

    content = Parse("/Pattern cs /P0 scn 0 0 1 1 re f /CsP cs 1 0 0 /P2 scn 0 0 1 1 re f /CsP cs /P2 scn");
    ASSERT_EQ(content->GetCount(), 2);
    EXPECT_EQ(Warnings(*content), std::vector<int32_t>{12});
    GOColorSpaceResource* fill = PathAt(*content, 0)->GetFillColor().GetColorSpace();
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->GetFamily(), GOColorSpaceResource::kShadingPattern);
    // The shading pattern's ExtGState reaches the painted path.
    EXPECT_EQ(PathAt(*content, 0)->GetLineWidth(), 7);
    GOColorSpaceResource* tiling = PathAt(*content, 1)->GetFillColor().GetColorSpace();
    ASSERT_NE(tiling, nullptr);
    EXPECT_EQ(tiling->GetFamily(), GOColorSpaceResource::kUncoloredTilingPattern);
    // A device colour operator clears the level's pattern ExtGState.
    content = Parse("/Pattern cs /P0 scn 0 g 0 0 1 1 re f");
    EXPECT_EQ(PathAt(*content, 0)->GetLineWidth(), 1);

    content = Parse("0.2 0.4 0.6 rg 0 0 1 1 re f");
    EXPECT_EQ(PathAt(*content, 0)->GetFillColor().GetColorSpace()->GetFamily(),
              GOColorSpaceResource::kDeviceRGB);
    content = Parse("/DeviceCMYK cs 0 0 0 1 sc 0 0 1 1 re f");
    EXPECT_EQ(PathAt(*content, 0)->GetFillColor().GetColorSpace()->GetFamily(),
              GOColorSpaceResource::kDeviceCMYK);
}

TEST_F(GOContentInterpreterTest, ShadingsAreTheFactorysResources) {
    std::unique_ptr<GOContent> content = Parse("/Sh1 sh q 2 0 0 2 0 0 cm /Sh1 sh Q");
    ASSERT_EQ(content->GetCount(), 2);
    auto* first = static_cast<GOShading*>(content->GetObject(0));
    auto* second = static_cast<GOShading*>(content->GetObject(1));
    const GAObject object = GADict(resources->GetResourcesDict().Get(GName("Shading"))).Get(GName("Sh1"));
    EXPECT_EQ(first->GetShadingResource(), GOObjectFactory::GetInstance()->GetShading(object).Get());
    EXPECT_EQ(second->GetShadingResource(), first->GetShadingResource());
    EXPECT_EQ(first->GetShadingResource()->GetShadingType(), 2);
}

TEST_F(GOContentInterpreterTest, InlineImages) {
    struct Row {
        std::string text;
        std::string samples;
    };
    const std::string binary = std::string(
                                   "\x01"
                                   "EI \x02",
                                   5) +
                               std::string(11, 'z');
    const Row rows[] = {
        // As ghostscript writes them.
        {"BI /CS/G /W 4 /H 4 /BPC 8 ID\n0123456789abcdef\nEI Q", "0123456789abcdef"},
        // EI inside binary data, too short there to end it.
        {"BI /W 4 /H 4 /BPC 8 /CS /G ID " + binary + " EI", binary},
        // A trailing separator is dropped when the data are complete.
        {"BI /W 2 /H 1 /BPC 8 /CS /G ID ab\nEI", "ab"},
        // ASCII data: the separator after ID is consumed as for any other.
        {"BI /W 2 /H 1 /BPC 8 /CS /G /F /AHx ID\n6162>\nEI", "ab"},
        {"BI /W 2 /H 1 /BPC 8 /CS /G /F [/A85] ID @:B~>\nEI", "ab"},
        // At the very end of the content.
        {"BI /W 1 /H 1 /BPC 8 /CS /RGB ID xyzEI", "xyz"},
        {"BI /IM true /W 8 /H 2 ID \x0f\xf0 EI", "\x0f\xf0"},
    };
    for (const Row& row : rows) {
        std::unique_ptr<GOContent> content = Parse(row.text);
        ASSERT_EQ(content->GetCount(), 1) << row.text;
        ASSERT_TRUE(Is(content->GetObject(0), GOObjectKind::kInlineImage));
        auto* image = static_cast<GOInlineImage*>(content->GetObject(0));
        GBuffer samples;
        ASSERT_TRUE(image->GetDecodedData(samples));
        EXPECT_EQ(std::string(samples.GetData(), samples.GetLength()), row.samples) << row.text;
    }
}

// The stored data of an ASCII-filtered image begin after the separator, so a
// write and a read give them back unchanged.
TEST_F(GOContentInterpreterTest, AsciiInlineDataKeepNoSeparatorOfTheOperator) {
    for (const char* text : {"BI /W 2 /H 1 /BPC 8 /CS /G /F /AHx ID 6162> EI",
                             "BI /W 2 /H 1 /BPC 8 /CS /G /F [/A85] ID\n@:B~> EI"}) {
        std::unique_ptr<GOContent> content = Parse(text);
        ASSERT_EQ(content->GetCount(), 1) << text;
        const GBuffer& data = static_cast<GOInlineImage*>(content->GetObject(0))->GetData();
        ASSERT_GT(data.GetLength(), 0) << text;
        EXPECT_FALSE(data.GetData()[0] == ' ' || data.GetData()[0] == '\n') << text;
    }
}

TEST_F(GOContentInterpreterTest, SplitStreamsParseLikeTheJoinedText) {
    const std::string text =
        "q 1 0 0 1 10 20 cm /GS1 gs 0.5 g 0 0 m 100 0 l 100 100 l h f BT /F1 12 Tf 1 0 0 1 5 5 Tm (Hello) Tj "
        "[(A) -120 (B)] TJ ET /Span BMC 0 0 10 10 re W n EMC BI /W 2 /H 1 /BPC 8 /CS /G ID ab EI Q";
    std::unique_ptr<GOContent> joined = Parse(text);
    const int32_t expected = joined->GetCount();
    std::string kinds;
    for (int32_t i = 0; i < expected; ++i)
        for (int32_t kind :
             {GOObjectKind::kPath, GOObjectKind::kText, GOObjectKind::kMark, GOObjectKind::kInlineImage})
            if (Is(joined->GetObject(i), kind)) kinds += std::to_string(kind) + " ";
    // The TJ array is a second text; the clip takes the Span state, so EMC
    // adds no mark.
    ASSERT_EQ(kinds, "21 25 25 19 ");
    for (int32_t chunk : {1, 2, 3, 7}) {
        for (size_t cut = 1; cut < text.size(); ++cut) {
            // The two parts are joined by one space: the cut falls at a space.
            if (text[cut] != ' ') continue;
            std::vector<std::string> parts{text.substr(0, cut), text.substr(cut + 1)};
            std::unique_ptr<GOContent> split = Parse(parts, nullptr, chunk);
            ASSERT_EQ(split->GetCount(), expected) << chunk << " " << cut;
        }
    }
}

TEST_F(GOContentInterpreterTest, ParsingLeavesTheContentUnmodified) {
    doc.SetModified(false);
    std::unique_ptr<GOContent> content = Parse("0 0 1 1 re f");
    EXPECT_FALSE(content->IsModified());
    EXPECT_TRUE(content->IsWriteBackEnabled());
    EXPECT_TRUE(content->IsChangeTrackingEnabled());
    EXPECT_FALSE(doc.IsModified());
    int32_t code = 0;
    content = Parse("0 0 1 1 re f foo", &code);
    EXPECT_EQ(code, 1110005);
    EXPECT_EQ(content->GetCount(), 1);
    EXPECT_FALSE(content->IsWriteBackEnabled());
    EXPECT_TRUE(content->IsChangeTrackingEnabled());
    EXPECT_FALSE(doc.IsModified());
}

// Lookups kept while no PDF object changes (the page order of a document)
// must survive reading content: the inline dictionaries and arrays it builds
// are new, so filling them changes nothing anyone kept.
TEST_F(GOContentInterpreterTest, ParsingInlineObjectsNotesNoChange) {
    for (const char* text : {"BI /W 2 /H 1 /BPC 8 /CS /G /D [0 1] /DP << /K -1 /Columns 2 >> ID ab EI",
                             "/Span << /MCID 3 /A [1 (x) <01> true /N] >> BDC 0 0 1 1 re f EMC",
                             "BT /F1 9 Tf [(A) -120 (B)] TJ ET"}) {
        const uint64_t before = GAChangeCount::Get();
        std::unique_ptr<GOContent> content = Parse(text);
        EXPECT_GE(content->GetCount(), 1) << text;
        EXPECT_EQ(GAChangeCount::Get(), before) << text;
    }
}

TEST_F(GOContentInterpreterTest, AProgressStepComesEveryThousandObjects) {
    struct Counting : GProgressCenter {
        void OnBeginStep(double weight) override {
            if (weight == 0) ++steps;
        }
        void OnEndStep() override {}
        void CheckAbort() override {}
        int steps = 0;
    };
    Counting counting;
    GProgressCenter* kept = GProgressCenter::SetDefault(&counting);
    std::string text;
    for (int i = 0; i < 3500; ++i) text += "0 0 1 1 re f ";
    std::unique_ptr<GOContent> content = Parse(text);
    GProgressCenter::SetDefault(kept);
    EXPECT_EQ(content->GetCount(), 3500);
    // At the 1,001st, 2,002nd and 3,003rd object.
    EXPECT_EQ(counting.steps, 3);
}

}  // namespace
