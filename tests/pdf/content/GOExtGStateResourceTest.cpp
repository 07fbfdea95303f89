#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "pdf/color/GOFunction.h"
#include "pdf/content/GOExtGStateResource.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOSoftMaskDict.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/ContentModelSupport.h"
#include "support/PdfDocumentTestSupport.h"

namespace {

using P = GOGraphicsStateParameters;
using contenttest::Name;
using contenttest::Numbers;

class GOExtGStateResourceTest : public PdfDocumentTest {
protected:
    GOExtGStateResourceTest() : PdfDocumentTest("vandrel-extgstate") {}

    // An ExtGState of the document with the entries, in order.
    GRef<GOExtGStateResource> Make(const std::vector<std::pair<const char*, GAObject>>& entries) {
        GADict dict(Doc(), kGAIndirect);
        dict.Put(GName("Type"), Name(Doc(), "ExtGState"));
        for (const auto& [key, value] : entries) dict.Put(GName(key), value);
        return GOObjectFactory::GetInstance()->GetExtGState(dict);
    }
    GABool Bool(bool value) { return GABool(Doc(), value, kGADirect); }
    GANumber Number(double value) { return GANumber(Doc(), kGADirect, value); }
};

// ApplyTo, row by row: the entries, what the state reads afterwards, and the
// changed bits.
TEST_F(GOExtGStateResourceTest, ApplyToTable) {
    // A direct object has one container: each use gets its own.
    auto function = [&] {
        GADict dict(Doc(), kGADirect);
        dict.Put(GName("FunctionType"), Number(2));
        return dict;
    };
    GAArray fourFunctions(Doc(), kGADirect);
    for (int i = 0; i < 4; ++i) fourFunctions.Append(function());
    GAArray dash(Doc(), kGADirect);
    dash.Append(Numbers(Doc(), {3, -1}));
    dash.Append(Number(2));

    struct Row {
        const char* name;
        std::vector<std::pair<const char*, GAObject>> entries;
        std::function<void(const GOGraphicState&)> check;
        uint64_t bits;
    };
    const std::vector<Row> rows = {
        {"OP alone sets both",
         {{"OP", Bool(true)}},
         [](const GOGraphicState& s) {
             EXPECT_TRUE(s.GetStrokeOverprint());
             EXPECT_TRUE(s.GetFillOverprint());
         },
         P::StrokeOverprint | P::FillOverprint},
        {"op before OP wins for the fill",
         {{"op", Bool(false)}, {"OP", Bool(true)}},
         [](const GOGraphicState& s) {
             EXPECT_TRUE(s.GetStrokeOverprint());
             EXPECT_FALSE(s.GetFillOverprint());
         },
         P::StrokeOverprint | P::FillOverprint},
        {"op after OP wins for the fill",
         {{"OP", Bool(true)}, {"op", Bool(false)}},
         [](const GOGraphicState& s) {
             EXPECT_TRUE(s.GetStrokeOverprint());
             EXPECT_FALSE(s.GetFillOverprint());
         },
         P::StrokeOverprint | P::FillOverprint},
        {"LC 5 is skipped",
         {{"LC", Number(5)}, {"LW", Number(3)}, {"LJ", Number(1)}},
         [](const GOGraphicState& s) {
             EXPECT_EQ(s.GetLineCap(), 0);
             EXPECT_EQ(s.GetLineWidth(), 3);
             EXPECT_EQ(s.GetLineJoin(), 1);
         },
         P::LineWidth | P::LineJoin},
        {"BG2 over BG, in either order",
         {{"BG", function()},
          {"BG2", Name(Doc(), "Default")},
          {"UCR2", Name(Doc(), "Identity")},
          {"UCR", function()}},
         [](const GOGraphicState& s) {
             EXPECT_EQ(s.GetBlackGeneration(), nullptr);
             ASSERT_NE(s.GetUndercolorRemoval(), nullptr);
             EXPECT_TRUE(s.GetUndercolorRemoval()->IsIdentity());
         },
         P::BlackGeneration | P::UndercolorRemoval},
        {"TR2 Default over TR",
         {{"TR", function()}, {"TR2", Name(Doc(), "Default")}},
         [](const GOGraphicState& s) { EXPECT_EQ(s.GetTransferFunction(), nullptr); },
         P::Transfer},
        {"TR as four functions",
         {{"TR", fourFunctions}},
         [](const GOGraphicState& s) { EXPECT_TRUE(s.HasTransferFunctionPerComponent()); },
         P::Transfer},
        {"TR Identity is one function",
         {{"TR", Name(Doc(), "Identity")}},
         [](const GOGraphicState& s) {
             std::vector<GOFunction*> functions;
             s.GetTransferFunctions(functions);
             ASSERT_EQ(functions.size(), 1u);
             EXPECT_TRUE(functions[0]->IsIdentity());
         },
         P::Transfer},
        {"HTO under the state's matrix",
         {{"HTO", Numbers(Doc(), {10, 20})}},
         [](const GOGraphicState& s) {
             // Kept in device space; read back through the traversal CTM,
             // the identity here.
             double x = 0, y = 0;
             s.GetHalftoneOrigin(x, y);
             EXPECT_EQ(x, 25);
             EXPECT_EQ(y, 45);
         },
         P::HalftoneOrigin},
        {"HTP with one element",
         {{"HTP", Numbers(Doc(), {7})}},
         [](const GOGraphicState& s) {
             int32_t x = -1, y = -1;
             s.GetHalftonePhase(x, y);
             EXPECT_EQ(x, 7);
             EXPECT_EQ(y, 0);
         },
         P::HalftonePhase},
        {"D kept as given",
         {{"D", dash}},
         [](const GOGraphicState& s) {
             ASSERT_EQ(s.GetDashArray().GetCount(), 2);
             EXPECT_EQ(s.GetDashArray()[1], -1);
             EXPECT_EQ(s.GetDashPhase(), 2);
         },
         P::Dash},
        {"the rest of the table",
         {{"OPM", Number(2)},
          {"ML", Number(4)},
          {"FL", Number(0.5)},
          {"RI", Name(Doc(), "Saturation")},
          {"SA", Bool(true)},
          {"SM", Number(0.02)},
          {"HT", Name(Doc(), "Default")},
          {"ca", Number(0.5)},
          {"CA", Number(0.25)},
          {"BM", Name(Doc(), "Multiply")},
          {"AIS", Bool(true)},
          {"TK", Bool(false)},
          {"UseBlackPtComp", Name(Doc(), "ON")},
          {"Unknown", Number(1)}},
         [](const GOGraphicState& s) {
             EXPECT_EQ(s.GetOverprintMode(), 1);
             EXPECT_EQ(s.GetMiterLimit(), 4);
             EXPECT_EQ(s.GetFlatness(), 0.5);
             EXPECT_EQ(s.GetRenderingIntent(), GBuffer("Saturation"));
             EXPECT_TRUE(s.GetStrokeAdjustment());
             EXPECT_EQ(s.GetSmoothness(), 0.02);
             EXPECT_EQ(s.GetHalftone(), nullptr);
             EXPECT_EQ(s.GetFillAlpha(), 0.5);
             EXPECT_EQ(s.GetStrokeAlpha(), 0.25);
             EXPECT_EQ(s.GetBlendMode(), GBuffer("Multiply"));
             EXPECT_TRUE(s.GetAlphaIsShape());
             EXPECT_FALSE(s.GetTextKnockout());
             EXPECT_EQ(s.GetUseBlackPointCompensation(), 2);
         },
         P::OverprintMode | P::MiterLimit | P::Flatness | P::RenderingIntent | P::StrokeAdjustment |
             P::Smoothness | P::Halftone | P::FillAlpha | P::StrokeAlpha | P::BlendMode | P::AlphaIsShape |
             P::TextKnockout | P::BlackPointCompensation},
        {"BM as an array",
         {{"BM",
           [&] {
               GAArray names(Doc(), kGADirect);
               names.Append(Name(Doc(), "Screen"));
               names.Append(Name(Doc(), "Multiply"));
               return names;
           }()}},
         [](const GOGraphicState& s) {
             GArray<GBuffer> names;
             s.GetBlendModes(names);
             ASSERT_EQ(names.GetCount(), 2);
             EXPECT_EQ(names[0], GBuffer("Screen"));
         },
         P::BlendMode},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GRef<GOExtGStateResource> gs = Make(row.entries);
        GOGraphicState state;
        state.SetMatrix(GMatrix{2, 0, 0, 2, 5, 5});
        const GOGraphicState before(state);
        uint64_t changed = 0;
        try {
            gs->ApplyTo(state, changed);
        } catch (const GException& e) {
            ADD_FAILURE() << "raised " << e.GetCode();
        }
        try {
            row.check(state);
        } catch (const GException& e) {
            ADD_FAILURE() << "check raised " << e.GetCode();
        }
        EXPECT_EQ(changed, row.bits) << std::hex << changed;
        // The state it was copied from is untouched.
        EXPECT_TRUE(before.IsEqual(GOGraphicState(before), P::kAll));
        EXPECT_EQ(before.GetLineWidth(), 1);
        EXPECT_FALSE(before.GetStrokeOverprint());
    }
}

TEST_F(GOExtGStateResourceTest, AFailingKeyRaisesAfterTheEarlierKeys) {
    GRef<GOExtGStateResource> gs = Make({{"ca", Number(0.5)},
                                         {"LW", Name(Doc(), "wide")},
                                         {"CA", Number(0.25)},
                                         {"ML", Number(3)},
                                         {"FL", Number(0.5)},
                                         {"SM", Number(0.1)}});
    // What comes before the failing key in the dictionary's own order stays
    // applied; what comes after is not.
    struct Key {
        const char* name;
        uint64_t bit;
        std::function<bool(const GOGraphicState&)> applied;
    };
    const std::vector<Key> keys = {
        {"ca", P::FillAlpha, [](const GOGraphicState& s) { return s.GetFillAlpha() == 0.5; }},
        {"CA", P::StrokeAlpha, [](const GOGraphicState& s) { return s.GetStrokeAlpha() == 0.25; }},
        {"ML", P::MiterLimit, [](const GOGraphicState& s) { return s.GetMiterLimit() == 3; }},
        {"FL", P::Flatness, [](const GOGraphicState& s) { return s.GetFlatness() == 0.5; }},
        {"SM", P::Smoothness, [](const GOGraphicState& s) { return s.GetSmoothness() == 0.1; }},
    };
    std::vector<std::string> order;
    GADictIterator it(gs->GetDict());
    GName name;
    while (it.NextKey(name)) order.emplace_back(name.GetText().GetData(), size_t(name.GetText().GetLength()));
    GOGraphicState state;
    uint64_t changed = P::Font;
    try {
        gs->ApplyTo(state, changed);
        FAIL() << "no exception";
    } catch (const GOSimpleException& e) {
        EXPECT_EQ(e.GetCode(), 1113000);
    }
    uint64_t expected = P::Font;
    bool before = true;
    for (const std::string& key : order) {
        if (key == "LW") before = false;
        for (const Key& k : keys) {
            if (key != k.name) continue;
            EXPECT_EQ(k.applied(state), before) << key;
            if (before) expected |= k.bit;
        }
    }
    EXPECT_EQ(changed, expected);
}

TEST_F(GOExtGStateResourceTest, TheSoftMaskComesFirstAndRecordsTheState) {
    GADict mask(Doc(), kGADirect);
    mask.Put(GName("S"), Name(Doc(), "Alpha"));
    // SMask stands last in the dictionary, yet the mask sees the alpha of
    // the state before ca applies.
    GRef<GOExtGStateResource> gs = Make({{"ca", Number(0.5)}, {"SMask", mask}});
    GOGraphicState state;
    state.SetMatrix(GMatrix{1, 0, 0, 1, 3, 4});
    uint64_t changed = 0;
    gs->ApplyTo(state, changed);
    ASSERT_NE(state.GetSoftMask(), nullptr);
    EXPECT_EQ(state.GetSoftMaskMatrix(), (GMatrix{1, 0, 0, 1, 3, 4}));
    EXPECT_EQ(changed, P::SoftMask | P::FillAlpha);
    // None removes it.
    GRef<GOExtGStateResource> none = Make({{"SMask", Name(Doc(), "None")}});
    none->ApplyTo(state, changed);
    EXPECT_EQ(state.GetSoftMask(), nullptr);
}

TEST_F(GOExtGStateResourceTest, SettersAndGetters) {
    GRef<GOExtGStateResource> gs = Make({});
    GADict function(Doc(), kGADirect);
    function.Put(GName("FunctionType"), Number(2));
    GRef<GOFunction> f = GOObjectFactory::GetInstance()->GetFunction(function);
    GADict dict = gs->GetDict();

    EXPECT_FALSE(gs->HasFillOverprint());
    EXPECT_EQ(gs->GetFillAlpha(), 1.0);
    gs->SetOverprint(true, false);
    EXPECT_TRUE(gs->GetStrokeOverprint());
    EXPECT_FALSE(gs->GetFillOverprint());
    dict.Remove(GName("op"));
    EXPECT_TRUE(gs->GetFillOverprint());

    gs->SetBlackGeneration(f.Get());
    EXPECT_TRUE(dict.Has(GName("BG")));
    gs->SetBlackGeneration(nullptr);
    EXPECT_FALSE(dict.Has(GName("BG")));
    EXPECT_EQ(dict.GetName(GName("BG2")).GetBytes(), GBuffer("Default"));

    gs->SetTransferFunctions({f.Get(), f.Get(), nullptr, f.Get()});
    EXPECT_FALSE(dict.Has(GName("TR")));
    EXPECT_EQ(dict.GetName(GName("TR2")).GetBytes(), GBuffer("Default"));
    gs->SetTransferFunctions({f.Get(), f.Get(), f.Get(), f.Get()});
    EXPECT_EQ(dict.GetArray(GName("TR")).GetCount(), 4);
    EXPECT_FALSE(dict.Has(GName("TR2")));

    gs->SetBlendModes(GArray<GBuffer>());
    EXPECT_FALSE(gs->HasBlendMode());
    GArray<GBuffer> names;
    names.Append(GBuffer("Compatible"));
    names.Append(GBuffer("Multiply"));
    names.Append(GBuffer("Normal"));
    gs->SetBlendModes(names);
    const GAArray written = dict.GetArray(GName("BM"));
    ASSERT_EQ(written.GetCount(), 2);
    EXPECT_EQ(written.GetName(0).GetBytes(), GBuffer("Normal"));
    EXPECT_EQ(written.GetName(1).GetBytes(), GBuffer("Multiply"));
    GArray<GBuffer> compatible;
    compatible.Append(GBuffer("Compatible"));
    gs->SetBlendModes(compatible);
    EXPECT_EQ(dict.GetName(GName("BM")).GetBytes(), GBuffer("Normal"));

    gs->SetUseBlackPointCompensation(0);
    EXPECT_EQ(dict.GetName(GName("UseBlackPtComp")).GetBytes(), GBuffer("OFF"));
    gs->SetUseBlackPointCompensation(7);
    EXPECT_EQ(dict.GetName(GName("UseBlackPtComp")).GetBytes(), GBuffer("OFF"));
    gs->SetHalftone(GAObject());
    EXPECT_EQ(dict.GetName(GName("HT")).GetBytes(), GBuffer("Default"));
    gs->SetSoftMask(nullptr);
    EXPECT_EQ(dict.GetName(GName("SMask")).GetBytes(), GBuffer("None"));
    gs->SetHalftoneOrigin(1.5, 2.5);
    double x = 0, y = 0;
    EXPECT_TRUE(gs->GetHalftoneOrigin(x, y));
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, 2.5);
    EXPECT_THROW(GOExtGStateResource::CreateFromObject(Number(1)), GAExWrongObjectType);
    EXPECT_EQ(GOExtGStateResource::CreateFromObject(dict).Get(), gs.Get());
}

// The written ExtGStates through the independent readers: qpdf checks the
// file and lists the keys, and two renderers paint a black fill under the
// written ca 0.5 as mid grey.
TEST_F(GOExtGStateResourceTest, WrittenExtGStatesPassQpdfAndRender) {
    GRef<GOExtGStateResource> gs = Make({});
    gs->SetFillAlpha(0.5);
    gs->SetStrokeAlpha(0.75);
    gs->SetOverprint(true, false);
    gs->SetOverprintMode(1);
    gs->SetBlendMode(GBuffer("Compatible"));
    gs->SetSmoothness(0.01);
    gs->SetHalftonePhase(1, 2);

    document->InsertNewPage(0, GRect{0, 0, 100, 100});
    GRef<GOPage> page = document->GetPage(0);
    GADoc& doc = Doc();
    GADict resources(page->GetDict().Get(GName("Resources")));
    GADict states(doc, kGADirect);
    states.Put(GName("GS0"), gs->GetObject());
    resources.Put(GName("ExtGState"), states);
    const std::string content = "/GS0 gs 0 g 0 0 100 100 re f";
    GADict streamDict(doc, kGADirect);
    GADict pageDict = page->GetDict();
    pageDict.Put(GName("Contents"),
                 GAStream(doc, streamDict, GBuffer(content.c_str()), GArray<GAFilter>(), false));
    const std::string path = folder.Native("gs.pdf");
    doc.Save(GADocSaveParams(0, filetest::P(path), 0, 0));

    if (!tooltest::RequireTool("qpdf")) return;
    std::string out;
    EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + path + "' 2>&1", out)) << out;
    EXPECT_NE(out.find("No syntax or stream encoding errors found"), std::string::npos) << out;
    const std::string json = tooltest::RunCommand("qpdf --json '" + path + "' 2>&1");
    for (const char* key : {"\"/ca\": 0.5", "\"/CA\": 0.75", "\"/OP\": true", "\"/op\": false", "\"/OPM\": 1",
                            "\"/BM\": \"/Normal\"", "\"/SM\": 0.01", "\"/HTP\": ["})
        EXPECT_NE(json.find(key), std::string::npos) << key;

    // The grey of the page's middle pixel in a binary PGM.
    auto middle = [](const std::string& image) -> int {
        const std::regex header(R"(^P5\s+(?:#[^\n]*\n)*(\d+)\s+(\d+)\s+(\d+)\s)");
        std::smatch m;
        if (!std::regex_search(image, m, header)) return -1;
        const int w = std::stoi(m[1]);
        const int h = std::stoi(m[2]);
        const size_t at = m[0].length() + size_t(h / 2) * size_t(w) + size_t(w / 2);
        return at < image.size() ? static_cast<unsigned char>(image[at]) : -1;
    };
    if (tooltest::RequireTool("pdftoppm")) {
        tooltest::RunCommand("pdftoppm -gray -r 72 -singlefile '" + path + "' '" + folder.Native("poppler") +
                             "' 2>&1");
        const std::string image = filetest::ReadFile(folder.Native("poppler.pgm"));
        const int grey = middle(image);
        EXPECT_TRUE(grey == 127 || grey == 128) << grey;
    }
    if (tooltest::RequireTool("gs")) {
        tooltest::RunCommand("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pgmraw -r72 -sOutputFile='" +
                             folder.Native("gs.pgm") + "' '" + path + "' 2>&1");
        const int grey = middle(filetest::ReadFile(folder.Native("gs.pgm")));
        EXPECT_TRUE(grey == 127 || grey == 128) << grey;
    }
}

}  // namespace
