// The content generator over small models built in code: the bytes it
// writes for each kind of object and state change, and the pages it writes
// beside hand-written pages of the same drawing, as mutool traces them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "../../../fuzz/TextParserFuzzEntries.h"
#include "base/core/GPathBuffer.h"
#include "pdf/color/GOColorState.h"
#include "pdf/content/GOClipPath.h"
#include "pdf/content/GOClipText.h"
#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOExtGStateResource.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOMark.h"
#include "pdf/content/GOMarkedContent.h"
#include "pdf/content/GOPath.h"
#include "pdf/content/GOText.h"
#include "pdf/document/GOPageContent.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/objects/GADict.h"
#include "pdf/processing/GOContentGenerator.h"
#include "pdf/processing/GOContentSyntax.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOForm.h"
#include "pdf/resources/GOFormResource.h"
#include "pdf/resources/GOObjectFactory.h"
#include "pdf/resources/GOResourceManager.h"
#include "support/ClassicPdf.h"
#include "support/ContentModelSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

using contenttest::Name;

std::string Bytes(const GBuffer& b) { return std::string(b.GetData(), static_cast<size_t>(b.GetLength())); }

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

GPathBuffer Rect(double x, double y, double w, double h) {
    GPathBuffer records;
    records.AppendRect(GPoint{x, y}, GPoint{w, h});
    return records;
}

class GOContentGeneratorTest : public PdfDocTest {
protected:
    GOContentGeneratorTest() : PdfDocTest("vandrel-generator") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        doc.Open();
        fonts = std::make_unique<vandrelfuzz::TextFonts>(doc);
        font = fonts->fixed;
        rgb = GOObjectFactory::GetInstance()->GetColorSpace(Name(doc, "DeviceRGB"));
        gray = GOObjectFactory::GetInstance()->GetColorSpace(Name(doc, "DeviceGray"));
        resources = std::make_unique<GOResourceManager>(doc);
        saved = GOGeneratorSettings::Current();
    }
    void TearDown() override {
        GOGeneratorSettings::Current() = saved;
        content.reset();
        resources.reset();
        rgb = nullptr;
        gray = nullptr;
        font = nullptr;
        fonts.reset();
        doc.Close();
        doc.Reset();
        PdfDocTest::TearDown();
    }

    GOPath& AddPath(const GPathBuffer& records, int32_t rule = 2, bool stroked = false) {
        auto path = std::make_unique<GOPath>();
        path->AppendPathBuffer(records);
        path->SetFillRule(rule);
        path->SetStroked(stroked);
        GOPath& ref = *path;
        content->Append(std::move(path));
        return ref;
    }
    GOText& AddText(const char* codes, const GMatrix& start, uint32_t serial) {
        auto text = std::make_unique<GOText>(GBuffer(codes), font.Get());
        text->SetFontSize(12);
        text->SetStartMatrix(start);
        text->SetSerial(serial);
        GOText& ref = *text;
        content->Append(std::move(text));
        return ref;
    }
    GOColor RGB(double r, double g, double b) {
        GArray<double> v;
        v.Append(r);
        v.Append(g);
        v.Append(b);
        return GOColor(rgb.Get(), v);
    }
    std::string Generate() {
        GOContentGenerator generator(resources.get());
        content->Accept(&generator);
        return Bytes(generator.GetResult());
    }
    // The page's Resources as inline PDF, the indirect ExtGStates included.
    std::string ResourcesText() {
        GBuffer out;
        GOContentSyntax::AppendInlineObject(out, resources->GetResourcesDict());
        return Bytes(out);
    }

    // mutool's trace of a one-page file of the content and resources, every
    // number rounded to 3 decimals; empty when mutool could not run.
    std::string Trace(const std::string& stream, const std::string& resourcesText) {
        const std::string pdf = ClassicPdf(
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 600] /Resources " + resourcesText +
                 " /Contents 4 0 R >>",
             "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream"});
        const std::string file = Write("trace.pdf", pdf);
        if (tooltest::RequireTool("qpdf")) {
            std::string check;
            EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + file + "' 2>&1", check)) << check << stream;
        }
        std::string trace;
        if (!tooltest::RunTool("mutool trace '" + file + "' 2>/dev/null", trace)) return "";
        std::string rounded;
        static const std::regex number("-?[0-9]+\\.[0-9]+");
        std::sregex_iterator it(trace.begin(), trace.end(), number), end;
        size_t last = 0;
        for (; it != end; ++it) {
            rounded += trace.substr(last, static_cast<size_t>(it->position()) - last);
            char text[40];
            double v = std::round(std::stod(it->str()) * 1000) / 1000;
            if (v == 0) v = 0;
            std::snprintf(text, sizeof text, "%.3f", v);
            rounded += text;
            last = static_cast<size_t>(it->position() + it->length());
        }
        return rounded + trace.substr(last);
    }
    // The generated page traces as the hand-written one does.
    void ExpectSameDrawing(const std::string& generated, const std::string& reference,
                           const std::string& referenceResources) {
        if (!tooltest::RequireTool("mutool")) return;
        const std::string ours = Trace(generated, ResourcesText());
        const std::string theirs = Trace(reference, referenceResources);
        ASSERT_FALSE(theirs.empty()) << "mutool could not trace the reference";
        ASSERT_FALSE(ours.empty()) << "mutool could not trace the generated page";
        ASSERT_NE(theirs.find("<fill_"), std::string::npos) << theirs;
        EXPECT_EQ(ours, theirs) << "generated:\n" << generated;
    }
    std::string FontResources() {
        GBuffer out;
        GOContentSyntax::AppendInlineObject(out, font->GetObject());
        return "<< /Font << /F1 " + Bytes(out) + " >> >>";
    }

    GADoc doc;
    std::unique_ptr<vandrelfuzz::TextFonts> fonts;
    GRef<GOFontResource> font;
    GRef<GOColorSpaceResource> rgb;
    GRef<GOColorSpaceResource> gray;
    std::unique_ptr<GOResourceManager> resources;
    std::unique_ptr<GOPageContent> content = std::make_unique<GOPageContent>();
    GOGeneratorSettings saved;
};

TEST_F(GOContentGeneratorTest, EmptyContentAndEmptyPathsWriteNothing) {
    EXPECT_EQ(Generate(), "");
    content = std::make_unique<GOPageContent>();
    auto empty = std::make_unique<GOPath>();
    GOMarkedContentProperties properties;
    properties.Append(GMakeRef<GOMarkedContentProperty>(GBuffer("Span")));
    empty->SetMarkedContentProperties(properties);
    content->Append(std::move(empty));
    EXPECT_EQ(Generate(), "");
}

TEST_F(GOContentGeneratorTest, PathsWriteOnlyWhatChanges) {
    GPathBuffer curves;
    curves.MoveTo({0, 0});
    curves.CurveTo({0.000001, 0}, {5, 5}, {10, 0});  // first control on the current point: v
    curves.CurveTo({12, 3}, {20, 0}, {20, 0});       // second control on the end: y
    curves.CurveTo({22, 3}, {25, 5}, {30, 0});       // neither: c
    curves.ClosePath();
    GOPath& first = AddPath(curves, 2, true);
    first.SetFillColor(RGB(1, 0, 0));
    first.SetStrokeColor(RGB(0, 0, 1));
    first.SetLineWidth(2);
    GArray<double> dash;
    dash.Append(3);
    dash.Append(2);
    first.SetDash(dash, 0);
    GOPath& second = AddPath(Rect(40, 40, 10, 10), 2, true);
    second.SetGraphicState([&] {
        GOGraphicState s;
        first.GetGraphicState(s);
        return s;
    }());
    GOPath& third = AddPath(Rect(60, 60, 5, 5), 1, false);
    third.SetFillColor(RGB(1, 0.00000005, 0));
    GOPath& fourth = AddPath(Rect(70, 70, 5, 5), 0, false);
    (void)fourth;
    GOPath& fifth = AddPath(Rect(80, 80, 5, 5), 2, false);
    fifth.SetFillColor(RGB(0, 1, 0));

    const std::string out = Generate();
    EXPECT_EQ(out,
              "q\n"
              "1 0 0 rg\n"
              "0 0 1 RG\n"
              "2 w\n"
              "[3 2 ]0 d\n"
              "0 0 m\n"
              "5 5 10 0 v\n"
              "12 3 20 0 y\n"
              "22 3 25 5 30 0 c\n"
              "h\n"
              "B\n"
              "40 40 10 10 re\n"
              "B\n"
              "60 60 5 5 re\n"
              "f*\n"
              "70 70 5 5 re\n"
              "n\n"
              "0 1 0 sc\n"
              "80 80 5 5 re\n"
              "f\n"
              "Q\n");
    ExpectSameDrawing(
        out,
        "1 0 0 rg 0 0 1 RG 2 w [3 2] 0 d 0 0 m 0 0 5 5 10 0 c 12 3 20 0 20 0 c 22 3 25 5 30 0 c h B\n"
        "40 40 10 10 re B 60 60 5 5 re f* 0 1 0 rg 80 80 5 5 re f",
        "<< >>");
}

TEST_F(GOContentGeneratorTest, MatrixChangesOpenLevelsOnlyForScale) {
    GOPath& moved = AddPath(Rect(0, 0, 10, 10));
    moved.SetMatrix({1, 0, 0, 1, 100, 50});
    GOPath& scaled = AddPath(Rect(0, 0, 10, 10));
    scaled.SetMatrix({2, 0, 0, 2, 100, 50});
    GOPath& back = AddPath(Rect(0, 0, 10, 10));
    back.SetMatrix({1, 0, 0, 1, 300, 50});
    const std::string out = Generate();
    // A translation is made at the level in force; a scale goes back to the
    // identity first and opens a level of its own.
    EXPECT_EQ(out,
              "q\n1 0 0 1 100 50 cm\n0 0 10 10 re\nf\n"
              "Q\nq\n2 0 0 2 100 50 cm\n0 0 10 10 re\nf\n"
              "Q\nq\n1 0 0 1 300 50 cm\n0 0 10 10 re\nf\nQ\n");
    ExpectSameDrawing(out,
                      "q 1 0 0 1 100 50 cm 0 0 10 10 re f Q q 2 0 0 2 100 50 cm 0 0 10 10 re f Q "
                      "q 1 0 0 1 300 50 cm 0 0 10 10 re f Q",
                      "<< >>");
}

TEST_F(GOContentGeneratorTest, ClipsAreUndoneByClosingLevels) {
    auto clip = GMakeRef<GOClipPath>(Rect(0, 0, 50, 50));
    clip->SetFillRule(2);
    GOPath& inside = AddPath(Rect(10, 10, 100, 100));
    inside.SetClip(clip.Get());
    GOPath& also = AddPath(Rect(20, 20, 100, 100));
    also.SetClip(clip.Get());
    GOPath& outside = AddPath(Rect(200, 200, 10, 10));
    (void)outside;
    const std::string out = Generate();
    // The content's own level takes the clip (nothing was written since its
    // q); the free path closes it and opens another.
    EXPECT_EQ(
        out,
        "q\n0 0 50 50 re\nW\nn\n10 10 100 100 re\nf\n20 20 100 100 re\nf\nQ\nq\n200 200 10 10 re\nf\nQ\n");
    ExpectSameDrawing(out, "q 0 0 50 50 re W n 10 10 100 100 re f 20 20 100 100 re f Q 200 200 10 10 re f",
                      "<< >>");
}

TEST_F(GOContentGeneratorTest, NestingStopsAtTheMaximumDepth) {
    // Each path is clipped by one more rectangle than the one before.
    GRef<GOClippingObject> clip;
    std::string reference;
    for (int i = 0; i < 25; ++i) {
        auto next = GMakeRef<GOClipPath>(Rect(i, i, 300 - 2 * i, 300 - 2 * i));
        next->SetFillRule(2);
        GRef<GOClippingObject> group;
        if (!clip) {
            group = next;
        } else {
            auto both = GMakeRef<GOClippingGroup>();
            if (clip->GetKindSet().Contains(GOObjectKind::kClippingGroup)) {
                auto& old = static_cast<GOClippingGroup&>(*clip);
                for (int32_t m = 0; m < old.GetCount(); ++m) both->Add(old.GetAt(m), false);
            } else {
                both->Add(clip.Get(), false);
            }
            both->Add(next.Get(), false);
            group = both;
        }
        clip = group;
        GOPath& path = AddPath(Rect(0, 0, 400, 400));
        path.SetClip(clip.Get());
        path.SetFillColor(RGB(i / 25.0, 0, 0));
        char text[160];
        std::snprintf(text, sizeof text, "%d %d %d %d re W n %g 0 0 rg 0 0 400 400 re f\n", i, i, 300 - 2 * i,
                      300 - 2 * i, i / 25.0);
        reference += text;
    }
    const std::string out = Generate();
    const size_t q = Count(out, "q\n");
    EXPECT_EQ(q, Count(out, "Q\n"));
    EXPECT_EQ(q, 20u) << out;
    ExpectSameDrawing(out, reference, "<< >>");
}

TEST_F(GOContentGeneratorTest, TextRunsMergeStringsAndBatchBySerial) {
    GOText& run = AddText("AB", GMatrix{1, 0, 0, 1, 10, 10}, 1);
    run.AddString(GBuffer("C"), GMatrix());
    run.SetAdjustment(1, -120);
    GOText& merged = AddText("AB", GMatrix{1, 0, 0, 1, 10, 30}, 1);
    merged.AddString(GBuffer("C"), GMatrix());
    merged.SetAdjustment(1, 0.00005);
    GOText& third = AddText("(x)", GMatrix{1, 0, 0, 1, 10, 50}, 1);
    third.SetMarkedContentState(GMakeRef<GOMarkedContentState>());
    const std::string out = Generate();
    EXPECT_EQ(Count(out, "BT\n"), 1u) << out;
    EXPECT_NE(out.find("[(AB)-120(C)] TJ\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[(ABC)] TJ\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[(\\(x\\))] TJ\n"), std::string::npos) << out;
    EXPECT_NE(out.find("/F1 12 Tf\n"), std::string::npos) << out;
    ExpectSameDrawing(out,
                      "BT /F1 12 Tf 1 0 0 1 10 10 Tm [(AB) -120 (C)] TJ 1 0 0 1 10 30 Tm (ABC) Tj "
                      "1 0 0 1 10 50 Tm (\\(x\\)) Tj ET",
                      FontResources());
}

TEST_F(GOContentGeneratorTest, TextsOfAnotherClipSplitTheBatch) {
    auto clip = GMakeRef<GOClipPath>(Rect(0, 0, 100, 45));
    clip->SetFillRule(2);
    AddText("one", GMatrix{1, 0, 0, 1, 10, 10}, 3);
    GOText& clipped = AddText("two", GMatrix{1, 0, 0, 1, 10, 40}, 3);
    clipped.SetClip(clip.Get());
    AddText("three", GMatrix{1, 0, 0, 1, 10, 70}, 3);
    // A mark between texts keeps its place inside the text object.
    content->InsertAt(1, std::make_unique<GOMark>(GBuffer("Here"), 0));
    const std::string out = Generate();
    EXPECT_EQ(Count(out, "BT\n"), 3u) << out;
    EXPECT_LT(out.find("/Here MP\n"), out.find("ET\n")) << out;
    ExpectSameDrawing(
        out,
        "BT /F1 12 Tf 1 0 0 1 10 10 Tm (one) Tj /Here MP ET q 0 0 100 45 re W n BT 1 0 0 1 10 40 Tm "
        "(two) Tj ET Q BT 1 0 0 1 10 70 Tm (three) Tj ET",
        FontResources());
}

TEST_F(GOContentGeneratorTest, ClipTextIsWrittenWithModeSeven) {
    auto clipText = GMakeRef<GOClipText>();
    clipText->SetFont(font.Get());
    clipText->SetFontSize(40);
    clipText->AddString(GBuffer("HI"), GMatrix{1, 0, 0, 1, 20, 20});
    GOPath& path = AddPath(Rect(0, 0, 200, 200));
    path.SetClip(clipText.Get());
    const std::string out = Generate();
    EXPECT_NE(out.find("7 Tr\n"), std::string::npos) << out;
    ExpectSameDrawing(out, "q BT 7 Tr /F1 40 Tf 1 0 0 1 20 20 Tm (HI) Tj ET 0 0 200 200 re f Q",
                      FontResources());
}

TEST_F(GOContentGeneratorTest, MarkedContentAndCompatibilitySections) {
    GOMarkedContentProperties outer;
    outer.Append(GMakeRef<GOMarkedContentProperty>(GBuffer("My Tag")));
    GRef<GOMarkedContentState> state = GMakeRef<GOMarkedContentState>(outer);
    GOPath& a = AddPath(Rect(0, 0, 10, 10));
    a.SetMarkedContentState(state);
    GOPath& b = AddPath(Rect(20, 0, 10, 10));
    b.SetMarkedContentState(state);
    b.SetCompatibilityLevel(1);
    AddPath(Rect(40, 0, 10, 10));
    const std::string out = Generate();
    EXPECT_EQ(out, "q\n/My#20Tag BMC\n0 0 10 10 re\nf\nBX\n20 0 10 10 re\nf\nEX\nEMC\n40 0 10 10 re\nf\nQ\n");
}

TEST_F(GOContentGeneratorTest, ExtGStateHoldsWhatHasNoOperator) {
    GOPath& plain = AddPath(Rect(0, 0, 10, 10));
    (void)plain;
    GOPath& over = AddPath(Rect(20, 0, 10, 10), 2, true);
    over.SetStrokeOverprint(true);
    GOPath& alpha = AddPath(Rect(40, 0, 10, 10));
    alpha.SetStrokeOverprint(true);
    alpha.SetFillAlpha(0.5);
    alpha.SetBlendMode(GBuffer("Multiply"));
    const std::string out = Generate();
    EXPECT_EQ(Count(out, " gs\n"), 2u) << out;
    const GADict states = resources->GetResourcesDict().GetDict(GName("ExtGState"));
    ASSERT_TRUE(states.IsValid());
    int32_t n = 0;
    bool sawOverprint = false;
    bool sawAlpha = false;
    GADictIterator it(states);
    GName key;
    GAObject value;
    while (it.Next(key, value)) {
        ++n;
        const GADict gs(value);
        if (gs.Has(GName("OP"))) {
            sawOverprint = true;
            EXPECT_TRUE(gs.Has(GName("op"))) << "OP goes with op";
        }
        if (gs.Has(GName("ca"))) {
            sawAlpha = true;
            EXPECT_TRUE(gs.Has(GName("BM")));
            EXPECT_FALSE(gs.Has(GName("OP")));
        }
    }
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(sawOverprint && sawAlpha);
    ExpectSameDrawing(out, "0 0 10 10 re f /A gs 20 0 10 10 re B /B gs 40 0 10 10 re f",
                      "<< /ExtGState << /A << /OP true /op false >> /B << /ca 0.5 /BM /Multiply >> >> >>");
}

TEST_F(GOContentGeneratorTest, OneObjectsParametersGoIntoOneExtGState) {
    GOPath& path = AddPath(Rect(0, 0, 10, 10), 2, true);
    path.SetSmoothness(0.5);
    path.SetHalftonePhase(3, 4);
    path.SetOverprintMode(1);
    path.SetStrokeOverprint(true);
    path.SetBlendMode(GBuffer("Screen"));
    path.SetAlphaIsShape(true);
    path.SetStrokeAlpha(0.25);
    path.SetFillAlpha(0.75);
    path.SetStrokeAdjustment(true);
    const std::string out = Generate();
    EXPECT_EQ(Count(out, " gs\n"), 1u) << out;
    const GADict states = resources->GetResourcesDict().GetDict(GName("ExtGState"));
    EXPECT_EQ(states.GetCount(), 1);
    GADictIterator it(states);
    GName name;
    GAObject value;
    ASSERT_TRUE(it.Next(name, value));
    std::set<std::string> keys;
    GADictIterator entries{GADict(value)};
    GName key;
    GAObject entry;
    while (entries.Next(key, entry)) keys.insert(Bytes(key.GetText()));
    const std::set<std::string> expected = {"Type", "ca",  "CA", "AIS", "BM", "OP",
                                            "op",   "OPM", "SM", "SA",  "HTP"};
    EXPECT_EQ(keys, expected);
}

TEST_F(GOContentGeneratorTest, ResourceNamesAreEscaped) {
    GADict fontDict(font->GetObject());
    GADict fontsDict(doc, kGADirect);
    fontsDict.Put(GName("P q"), fontDict);
    GADict res = resources->GetResourcesDict();
    res.Put(GName("Font"), fontsDict);
    AddText("x", GMatrix{1, 0, 0, 1, 10, 10}, 0);
    AddPath(Rect(0, 0, 1, 1)).SetRenderingIntent(GBuffer("P q"));
    const std::string out = Generate();
    EXPECT_NE(out.find("/P#20q 12 Tf\n"), std::string::npos) << out;
    EXPECT_NE(out.find("/P#20q ri\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("/P q"), std::string::npos) << out;
}

TEST_F(GOContentGeneratorTest, ChunksEndBetweenObjectsAndKeepClipsWorking) {
    GOGeneratorSettings::Current().chunkSize = 1;
    GOPath& scaled = AddPath(Rect(0, 0, 10, 10));
    scaled.SetMatrix({2, 0, 0, 2, 0, 0});
    auto clip = GMakeRef<GOClipPath>(Rect(0, 0, 30, 30));
    clip->SetFillRule(2);
    GOPath& clipped = AddPath(Rect(0, 0, 100, 100));
    clipped.SetClip(clip.Get());
    GOPath& free = AddPath(Rect(50, 50, 10, 10));
    free.SetFillColor(RGB(0, 0, 1));
    GOContentGenerator generator(resources.get());
    content->Accept(&generator);
    EXPECT_EQ(generator.GetChunkCount(), 4);
    const std::string out = Bytes(generator.GetResult());
    // The clip set right after a cut is undone before the free path.
    const size_t clipAt = out.find("W\nn\n");
    const size_t freeAt = out.find("50 50 10 10 re");
    ASSERT_NE(clipAt, std::string::npos);
    ASSERT_NE(freeAt, std::string::npos);
    EXPECT_NE(out.substr(clipAt, freeAt - clipAt).find("Q\n"), std::string::npos) << out;
    EXPECT_EQ(Count(out, "q\n"), Count(out, "Q\n"));
    ExpectSameDrawing(out,
                      "q 2 0 0 2 0 0 cm 0 0 10 10 re f Q q 0 0 30 30 re W n 0 0 100 100 re f Q 0 0 1 rg "
                      "50 50 10 10 re f",
                      "<< >>");
}

TEST_F(GOContentGeneratorTest, FormsAreDrawnInALevelOfTheirOwn) {
    GOPath& red = AddPath(Rect(0, 0, 10, 10));
    red.SetFillColor(RGB(1, 0, 0));
    auto resource = GMakeRef<GOFormResource>(contenttest::FormStream(doc));
    auto form = std::make_unique<GOForm>(resource.Get());
    form->SetMatrix({2, 0, 0, 2, 50, 50});
    // A form whose content was generated and uses only the fill colour.
    form->SetParameterUsage(GOGraphicsStateParameters::FillColor, 0, 0);
    GOForm& use = *form;
    content->Append(std::move(form));
    AddPath(Rect(100, 100, 10, 10)).SetFillColor(RGB(1, 0, 0));
    const std::string out = Generate();
    const std::string name = Bytes(resources->GetName(resource.Get()).GetText());
    EXPECT_NE(out.find("2 0 0 2 50 50 cm\n/" + name + " Do\nQ\n"), std::string::npos) << out;
    // The form takes the fill colour of the model, nothing else.
    EXPECT_EQ(Count(out, " w\n") + Count(out, "Tf\n"), 0u) << out;
    EXPECT_NE(out.find("0 g\n"), std::string::npos) << out;
    EXPECT_EQ(use.GetUsedParameters(), GOParameterSet(GOGraphicsStateParameters::FillColor));
}

TEST_F(GOContentGeneratorTest, AHalftoneOriginIsSetBeforeTheContentsLevel) {
    content->SetHalftoneOrigin(10, 20);
    AddPath(Rect(0, 0, 10, 10));
    const std::string out = Generate();
    EXPECT_EQ(out.substr(0, 10), "/GS1 gs\nq\n") << out;
    const GADict states = resources->GetResourcesDict().GetDict(GName("ExtGState"));
    EXPECT_TRUE(GADict(states.Get(GName("GS1"))).Has(GName("HTO")));
}

TEST_F(GOContentGeneratorTest, FailuresEndTheGeneration) {
    // A form use without its resource cannot be named.
    AddPath(Rect(0, 0, 10, 10));
    content->Append(std::make_unique<GOForm>(nullptr));
    AddPath(Rect(20, 0, 10, 10));
    GOContentGenerator generator(resources.get());
    try {
        content->Accept(&generator);
        ADD_FAILURE() << "the generation went on";
    } catch (const GOSimpleException& e) {
        EXPECT_EQ(e.GetCode(), 1121015);
    }
    EXPECT_EQ(generator.GetChunkCount(), 0);
}

}  // namespace

namespace {

TEST(GOGeneratorSettingsThreadTest, EachThreadHasItsOwnSettings) {
    GOGeneratorSettings& mine = GOGeneratorSettings::Current();
    const int32_t before = mine.chunkSize;
    int32_t seenThere = 0;
    std::thread other([&] {
        seenThere = GOGeneratorSettings::Current().chunkSize;
        GOGeneratorSettings::Current().chunkSize = 1;
        GOGeneratorSettings::Current().maxDepth = 2;
    });
    other.join();
    EXPECT_EQ(seenThere, 10000000);
    EXPECT_EQ(GOGeneratorSettings::Current().chunkSize, before);
    EXPECT_EQ(GOGeneratorSettings::Current().maxDepth, 20);
}

}  // namespace
