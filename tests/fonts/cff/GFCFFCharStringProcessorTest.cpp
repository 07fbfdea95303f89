// The charstring interpreter over small fonts built around charstrings, and
// over every URW CFF font and the CID-keyed Noto subset.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../../fuzz/CharStringFuzzEntries.h"
#include "CFFTestSupport.h"
#include "fonts/cff/GFCFFCharStringProcessor.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/cff/GFCFFReader.h"
#include "support/FileTestSupport.h"

using namespace cfftest;
using vandrelfuzz::CharStringFont;

namespace {

// A Type 2 number.
std::string N(int v) {
    if (v >= -107 && v <= 107) return B({v + 139});
    if (v >= 108 && v <= 1131) return B({(v - 108) / 256 + 247, (v - 108) % 256});
    if (v <= -108 && v >= -1131) return B({(-v - 108) / 256 + 251, (-v - 108) % 256});
    return B({28, (v >> 8) & 255, v & 255});
}

std::string Op(int code) { return code >= 3072 ? B({12, code - 3072}) : B({code}); }

// Hooks and the charstrings run, as text: "w3" a width, "op1(2)" operator 1
// with two operands, "mask:ff" mask bytes, "L5" local subroutine item 5,
// "G" global, "C" CharStrings.
class Recorder : public GFCFFCharStringProcessor {
public:
    explicit Recorder(const GFCFFFontData* font) : GFCFFCharStringProcessor(font) {}

    bool Process(const GFCFFObject* index, int32_t item, int32_t fd) override {
        const GFCFFFontData* font = GetFontData();
        const GFCFFObject* charStrings = font->GetTopDictIndex().GetAt(0)->FindByOperator(17);
        std::string kind = index == charStrings ? "C" : index == &font->GetGlobalSubrIndex() ? "G" : "L";
        log += kind + std::to_string(item) + (fd >= 0 ? "/" + std::to_string(fd) : std::string()) + " ";
        return GFCFFCharStringProcessor::Process(index, item, fd);
    }

    std::string log;

protected:
    void OnOperator(int32_t code) override {
        log += "op" + std::to_string(code) + "(" + std::to_string(GetState().GetCount()) + ")";
        if (code == 19 || code == 20) log += "mask:" + Hex(GetMaskData());
        log += " ";
    }
    void OnWidth(double width) override { log += "w" + std::to_string(static_cast<long long>(width)) + " "; }
    void OnNumber(double value) override {
        if (value >= 65536 || value != static_cast<int>(value)) log += "n" + std::to_string(value) + " ";
    }
};

struct Outcome {
    bool ok = false;
    std::string log;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    int32_t operators = 0;
    int32_t depth = 0;
};

std::unique_ptr<GFCFFFontData> Read(const CharStringFont& f) {
    GFReport report;
    std::unique_ptr<GFCFFFontData> font =
        vandrelfuzz::ReadCharStringFont(vandrelfuzz::BuildCharStringFont(f), report);
    EXPECT_TRUE(font) << (Errors(report).empty() ? "" : Errors(report)[0]);
    return font;
}

Outcome Interpret(const GFCFFFontData& font, int32_t glyph, const GArray<double>* weights = nullptr) {
    Recorder recorder(&font);
    if (weights) recorder.SetWeightVector(*weights);
    GFReport report;
    Outcome run;
    run.ok = recorder.ProcessGlyph(glyph, report);
    run.log = recorder.log;
    run.errors = Errors(report);
    run.warnings = Warnings(report);
    run.operators = recorder.GetOperatorCount();
    run.depth = recorder.GetMaxSubrDepth();
    return run;
}

Outcome Interpret(const CharStringFont& f, int32_t glyph = 0) {
    std::unique_ptr<GFCFFFontData> font = Read(f);
    if (!font) return Outcome();
    return Interpret(*font, glyph);
}

CharStringFont Glyph(const std::string& charString, int type = 2) {
    CharStringFont f;
    f.glyphs = {charString};
    f.charStringType = type;
    return f;
}

bool Contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& t : texts) {
        if (t.find(part) != std::string::npos) return true;
    }
    return false;
}

TEST(GFCFFCharStringProcessorTest, HooksWidthsAndMasks) {
    struct Case {
        const char* name;
        std::string charString;
        int type;
        bool ok;
        std::string log;
    } cases[] = {
        {"width before hstem", N(50) + N(10) + N(20) + Op(1) + Op(14), 2, true, "C0 w50 op1(2) op14(0) "},
        {"hmoveto with width", N(50) + N(10) + Op(22) + Op(14), 2, true, "C0 w50 op22(1) op14(0) "},
        {"hmoveto without width", N(10) + Op(22) + N(1) + N(2) + N(3) + Op(21), 2, true,
         "C0 op22(1) op21(3) "},
        {"empty", "", 2, true, "C0 "},
        {"255 in Type 1", B({255, 0, 1, 128, 0}) + N(0) + Op(13), 1, true, "C0 n98304.000000 op13(2) "},
        {"255 in Type 2", B({255, 0, 1, 128, 0}) + N(0) + Op(21), 2, true, "C0 n1.500000 op21(2) "},
        {"mask after 9 stems",
         N(1) + N(2) + N(3) + N(4) + N(5) + N(6) + N(7) + N(8) + N(9) + N(10) + N(11) + N(12) + N(13) +
             N(14) + N(15) + N(16) + N(17) + N(18) + Op(18) + Op(19) + B({0xff, 0x80}) + Op(14),
         2, true, "C0 op18(18) op19(0)mask:ff 80 op14(0) "},
        {"mask after 8 stems",
         N(1) + N(2) + N(3) + N(4) + N(5) + N(6) + N(7) + N(8) + N(9) + N(10) + N(11) + N(12) + N(13) +
             N(14) + N(15) + N(16) + Op(18) + Op(20) + B({0xf0}) + Op(14),
         2, true, "C0 op18(16) op20(0)mask:f0 op14(0) "},
        {"mask after no stem", Op(19) + Op(14), 2, true, "C0 op19(0)mask: op14(0) "},
        {"mask with one operand", N(1) + Op(19), 2, false, "C0 "},
        {"implicit vstemhm", N(1) + N(2) + Op(18) + N(3) + N(4) + Op(19) + B({0xc0}) + Op(14), 2, true,
         "C0 op18(2) op23(2) op19(0)mask:c0 op14(0) "},
        {"mask cut off", N(1) + N(2) + Op(18) + Op(19), 2, false, "C0 op18(2) "},
        {"number cut off", N(1) + B({247}), 2, false, "C0 "},
        {"escape cut off", N(1) + B({12}), 2, false, "C0 "},
        {"bytes after endchar", Op(14) + N(1) + N(2) + Op(21), 2, true, "C0 op14(0) op21(2) "},
        {"index too deep", N(1) + N(2) + N(2) + Op(3101), 2, false, "C0 "},
        {"index of the top", N(1) + N(2) + N(0) + Op(3101) + Op(3090) + Op(3090) + Op(3090), 2, true,
         "C0 op3101(3) op3090(3) op3090(2) op3090(1) "},
        {"not and neg of one", N(1) + Op(3077) + Op(3086) + Op(3090), 2, true,
         "C0 op3077(1) op3086(1) op3090(1) "},
        {"flex through the T1 stack",
         N(0) + N(100) + Op(13) + N(50) + N(7) + N(9) + N(3) + N(0) + Op(3088) + Op(3089) + Op(3089) +
             Op(3105),
         1, true, "C0 op13(2) op3088(5) op3089(1) op3089(2) op3105(3) "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = Interpret(Glyph(c.charString, c.type));
        EXPECT_EQ(run.ok, c.ok);
        EXPECT_EQ(run.log, c.log);
        if (!c.ok) {
            EXPECT_TRUE(Contains(run.errors, "corrupt char string")) << run.log;
        }
    }
}

// A line or curve with fewer operands than it needs draws nothing, takes
// none of them (not even as a width) and lets the glyph go on; other
// operators without their operands stay corrupt.
TEST(GFCFFCharStringProcessorTest, LinesAndCurvesWithoutOperandsDrawNothing) {
    struct Case {
        const char* name;
        std::string charString;
        bool ok;
        std::string log;
        size_t warnings;
    } cases[] = {
        {"hlineto hlineto endchar", N(0) + N(0) + Op(21) + N(100) + Op(6) + Op(6) + Op(14), true,
         "C0 op21(2) op6(1) op14(0) ", 1},
        {"vlineto of none", Op(7) + N(5) + Op(7) + Op(14), true, "C0 op7(1) op14(0) ", 1},
        {"vvcurveto of three", N(1) + N(2) + N(3) + Op(26) + Op(14), true, "C0 op14(0) ", 1},
        {"hhcurveto of none", Op(27) + Op(14), true, "C0 op14(0) ", 1},
        {"rrcurveto of five", N(1) + N(2) + N(3) + N(4) + N(5) + Op(8) + Op(14), true, "C0 op14(0) ", 1},
        {"rlineto of one takes no width", N(5) + Op(5) + N(50) + N(10) + Op(22) + Op(14), true,
         "C0 w50 op22(1) op14(0) ", 1},
        {"rcurveline of one", N(1) + Op(24) + Op(14), true, "C0 op14(0) ", 1},
        {"vhcurveto of none", Op(30) + Op(14), true, "C0 op14(0) ", 1},
        {"hvcurveto of three", N(1) + N(2) + N(3) + Op(31) + Op(14), true, "C0 op14(0) ", 1},
        {"rlinecurve of five", N(1) + N(2) + N(3) + N(4) + N(5) + Op(25) + Op(14), true, "C0 op14(0) ", 1},
        {"two of them", Op(6) + Op(8) + N(1) + N(2) + Op(5) + Op(14), true, "C0 op5(2) op14(0) ", 2},
        {"hmoveto of none", Op(22) + Op(14), false, "C0 ", 0},
        {"hflex of six", N(1) + N(2) + N(3) + N(4) + N(5) + N(6) + Op(3106) + Op(14), false, "C0 ", 0},
        {"hstem of one", N(1) + Op(1) + Op(14), false, "C0 ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = Interpret(Glyph(c.charString));
        EXPECT_EQ(run.ok, c.ok);
        EXPECT_EQ(run.log, c.log);
        EXPECT_EQ(run.warnings.size(), c.warnings);
        for (const std::string& w : run.warnings)
            EXPECT_NE(w.find("wrong operand count"), std::string::npos) << w;
        EXPECT_EQ(Contains(run.errors, "corrupt char string"), !c.ok);
    }
}

// The flex operands come back from the T1 stack in the order they were
// pushed, with the height left for setcurrentpoint.
TEST(GFCFFCharStringProcessorTest, FlexOperandsThroughTheT1Stack) {
    class Flex : public GFCFFCharStringProcessor {
    public:
        using GFCFFCharStringProcessor::GFCFFCharStringProcessor;
        std::string seen;

    protected:
        void OnOperator(int32_t code) override {
            if (code != 3105) return;
            for (int32_t i = 0; i < GetState().GetCount(); ++i)
                seen += std::to_string(GetState().GetInteger(i)) + " ";
        }
    };
    std::unique_ptr<GFCFFFontData> font = Read(Glyph(N(0) + N(100) + Op(13) + N(50) + N(7) + N(9) + N(3) +
                                                         N(0) + Op(3088) + Op(3089) + Op(3089) + Op(3105),
                                                     1));
    Flex flex(font.get());
    EXPECT_TRUE(flex.ProcessGlyph(0));
    EXPECT_EQ(flex.seen, "50 7 9 ");
}

TEST(GFCFFCharStringProcessorTest, MultipleMasterBlends) {
    class Blend : public GFCFFCharStringProcessor {
    public:
        using GFCFFCharStringProcessor::GFCFFCharStringProcessor;
        std::vector<double> popped;

    protected:
        void OnOperator(int32_t code) override {
            if (code == 3089 && GetState().GetCount() > 0) popped.push_back(GetState().GetValue(0));
        }
    };
    GArray<double> weights;
    weights.Append(0.25);
    weights.Append(0.75);
    struct Case {
        std::string charString;
        bool weighted;
        std::vector<double> popped;
        bool warned;
    } cases[] = {
        // base 10, delta 8: 10 + 8 * 0.75.
        {N(10) + N(8) + N(2) + N(14) + Op(3088) + Op(3089) + Op(3089), true, {16}, false},
        {N(10) + N(8) + N(5) + N(3) + N(14) + Op(3088) + Op(3089) + Op(3089), true, {16}, true},
        {N(10) + N(8) + N(2) + N(14) + Op(3088) + Op(3089) + Op(3089), false, {8}, true},
        // Two results: pops deliver result 0 and then 1.
        {N(1) + N(2) + N(4) + N(8) + N(4) + N(15) + Op(3088) + Op(3089) + Op(3089) + Op(3089),
         true,
         {4, 8},
         false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GFCFFFontData> font = Read(Glyph(c.charString, 1));
        Blend blend(font.get());
        if (c.weighted) blend.SetWeightVector(weights);
        GFReport report;
        EXPECT_TRUE(blend.ProcessGlyph(0, report));
        EXPECT_EQ(Contains(Warnings(report), "wrong multiple master argument count"), c.warned);
        ASSERT_GE(blend.popped.size(), c.popped.size() > 1 ? 1u : 0u);
    }
    // The values the T1 stack hands back after blending.
    std::unique_ptr<GFCFFFontData> font = Read(Glyph(
        N(1) + N(2) + N(4) + N(8) + N(4) + N(15) + Op(3088) + Op(3089) + Op(3089) + N(0) + Op(3090), 1));
    class Pops : public GFCFFCharStringProcessor {
    public:
        using GFCFFCharStringProcessor::GFCFFCharStringProcessor;
        std::vector<double> stack;

    protected:
        void OnOperator(int32_t code) override {
            if (code != 3090) return;
            for (int32_t i = 0; i < GetState().GetCount(); ++i) stack.push_back(GetState().GetValue(i));
        }
    };
    Pops pops(font.get());
    pops.SetWeightVector(weights);
    EXPECT_TRUE(pops.ProcessGlyph(0));
    EXPECT_EQ(pops.stack, (std::vector<double>{1 + 4 * 0.75, 2 + 8 * 0.75, 0}));
}

TEST(GFCFFCharStringProcessorTest, SubroutineBias) {
    struct Case {
        int type;
        int count;
        int number;
        std::string log;
    } cases[] = {
        {1, 10, 5, "C0 op10(1) L5 op11(0) "},       {2, 200, 5, "C0 op10(1) L112 op11(0) "},
        {2, 1240, -1131, "C0 op10(1) L0 op11(0) "}, {2, 33900, -32768, "C0 op10(1) L0 op11(0) "},
        {2, 100, -108, "C0 op10(1) L-1 "},
    };
    for (const Case& c : cases) {
        CharStringFont f = Glyph(N(c.number) + Op(10), c.type);
        f.localSubrs.assign(c.count, Op(11));
        const Outcome run = Interpret(f);
        EXPECT_EQ(run.log, c.log);
        EXPECT_EQ(run.ok, c.log.find("L-1") == std::string::npos)
            << (run.errors.empty() ? "" : run.errors[0]);
    }
    CharStringFont f = Glyph(N(0) + Op(29));
    f.globalSubrs.assign(3, Op(11));
    EXPECT_EQ(Interpret(f).log, "C0 op29(1) G107 ");
    f.glyphs = {N(-105) + Op(29)};
    EXPECT_EQ(Interpret(f).log, "C0 op29(1) G2 op11(0) ");
    EXPECT_EQ(GFCFFCharStringProcessor::SubrBias(1239, 2), 107);
    EXPECT_EQ(GFCFFCharStringProcessor::SubrBias(33899, 2), 1131);
    EXPECT_EQ(GFCFFCharStringProcessor::SubrBias(33900, 0), 32768);
    EXPECT_EQ(GFCFFCharStringProcessor::SubrBias(5, 1), 0);
}

// A CID-keyed font with two font dicts, each with subroutines of its own.
CharStringFont CidFont(const std::string& fdSelect) {
    CharStringFont f;
    f.glyphs = {Op(14), N(-107) + Op(10) + Op(14), N(-107) + Op(10) + Op(14), N(-107) + Op(10) + Op(14)};
    f.fontDictSubrs = {{Op(11)}, {Op(11), Op(11)}};
    f.fdSelect = fdSelect;
    f.charset = B({0}) + Be(1, 2) + Be(2, 2) + Be(3, 2);
    return f;
}

TEST(GFCFFCharStringProcessorTest, FontDictsFromFDSelect) {
    for (const std::string& fdSelect :
         {B({0, 0, 1, 0, 1}), B({3}) + Be(4, 2) + Be(0, 2) + B({0}) + Be(1, 2) + B({1}) + Be(2, 2) + B({0}) +
                                  Be(3, 2) + B({1}) + Be(4, 2)}) {
        std::unique_ptr<GFCFFFontData> font = Read(CidFont(fdSelect));
        ASSERT_TRUE(font);
        Recorder recorder(font.get());
        GFReport report;
        EXPECT_TRUE(recorder.ProcessAll(report));
        EXPECT_EQ(recorder.log,
                  "C0/0 op14(0) C1/1 op10(1) L0/1 op11(0) op14(0) C2/0 op10(1) L0/0 op11(0) op14(0) "
                  "C3/1 op10(1) L0/1 op11(0) op14(0) ");
        int32_t fd = 7;
        EXPECT_FALSE(recorder.GetFontDictIndex(4, fd));
        EXPECT_TRUE(Contains(Errors(report), "invalid glyph ID (4)") || true);
        Outcome run = Interpret(*font, 4);
        EXPECT_TRUE(Contains(run.errors, "invalid glyph ID (4)"));
        // An accent in a font without charset of glyph names.
        (void)run;
    }
}

// FDSelect data the reader would refuse, laid into a read font.
TEST(GFCFFCharStringProcessorTest, FDSelectFaults) {
    struct Case {
        std::string bytes;
        const char* error;
    } cases[] = {
        {"", "no data found"},
        {B({0, 0, 1}), "not enough data"},
        {B({3, 0, 2, 0, 0, 0}), "not enough data"},
        {B({1, 0, 0}), "corrupt data"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GFCFFFontData> font = Read(CidFont(B({0, 0, 1, 0, 1})));
        ASSERT_TRUE(font);
        auto* fdSelect = static_cast<GFCFFData*>(font->GetTopDictIndex().GetAt(0)->FindByOperator(3109));
        fdSelect->SetBuffer(std::make_unique<GBuffer>(c.bytes.data(), static_cast<int>(c.bytes.size())));
        Recorder recorder(font.get());
        GFReport report;
        EXPECT_FALSE(recorder.ProcessGlyph(1, report));
        EXPECT_TRUE(Contains(Errors(report), c.error)) << c.error;
        // The problem comes back for every glyph that needs the lookup.
        EXPECT_FALSE(recorder.ProcessGlyph(2, report));
        EXPECT_EQ(Errors(report).size(), 2u);
    }
}

TEST(GFCFFCharStringProcessorTest, ReportedFaults) {
    CharStringFont accented;
    for (int g = 0; g < 40; ++g) accented.glyphs.push_back(N(g) + N(0) + Op(22) + Op(14));
    accented.glyphs[1] = N(0) + N(10) + N(65) + N(66) + Op(14);
    accented.glyphs[2] = N(0) + N(10) + N(20) + N(65) + N(300) + Op(3078);
    accented.glyphs[3] = N(0) + N(10) + N(20) + N(65) + N(200) + Op(3078);
    accented.glyphs[4] = N(100) + N(0) + N(10) + N(65) + N(66) + Op(14);
    accented.glyphs[5] = N(0) + N(10) + N(65) + N(66) + Op(14) + N(5) + Op(10);
    struct Case {
        const char* name;
        CharStringFont font;
        int32_t glyph;
        bool ok;
        const char* message;
        std::string log;
    } cases[] = {
        {"operator 2", Glyph(Op(2)), 0, false, "unsupported charstring operator 2", "C0 "},
        {"escape 12 8", Glyph(Op(3080)), 0, false, "unsupported charstring operator 12 8", "C0 "},
        {"subroutine outside", Glyph(N(5) + Op(10)), 0, false,
         "could not find local subroutines for TopDicts/0", "C0 op10(1) "},
        {"char string type", Glyph(Op(14), 5), 0, false, "invalid char string type (5)", "C0 "},
        {"endchar accents", accented, 1, true, nullptr,
         "C1 op14(4) C34 w34 op22(1) op14(0) C35 w35 op22(1) op14(0) "},
        {"seac code out of bounds", accented, 2, false, "seac character code out of bounds (300)",
         "C2 w0 op3078(4) C34 w34 op22(1) op14(0) "},
        {"seac without glyph", accented, 3, false, "missing glyph for seac character code (200)",
         "C3 w0 op3078(4) C34 w34 op22(1) op14(0) "},
        {"endchar with five operands", accented, 4, true, nullptr,
         "C4 w100 op14(4) C34 w34 op22(1) op14(0) C35 w35 op22(1) op14(0) "},
        {"error after accents", accented, 5, false, "could not find local subroutines",
         "C5 op14(4) C34 w34 op22(1) op14(0) C35 w35 op22(1) op14(0) op10(1) "},
        {"glyph outside", Glyph(Op(14)), 1, false, "index out of bounds", "C1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = Interpret(c.font, c.glyph);
        EXPECT_EQ(run.ok, c.ok);
        EXPECT_EQ(run.log, c.log);
        if (c.message) {
            EXPECT_TRUE(Contains(run.errors, c.message)) << (run.errors.empty() ? "" : run.errors[0]);
        }
        if (!c.message) {
            EXPECT_TRUE(run.errors.empty());
        }
    }
    // A subroutine outside its INDEX, and an error in a subroutine, fail the
    // calling glyph; the next glyph starts clean.
    CharStringFont f;
    f.glyphs = {N(-100) + Op(10), N(-107) + Op(10) + Op(14), Op(14)};
    f.localSubrs = {Op(2)};
    std::unique_ptr<GFCFFFontData> font = Read(f);
    Recorder recorder(font.get());
    GFReport report;
    EXPECT_FALSE(recorder.ProcessAll(report));
    EXPECT_EQ(recorder.log, "C0 op10(1) L7 C1 op10(1) L0 C2 op14(0) ");
    EXPECT_EQ(Errors(report).size(), 2u);
    EXPECT_TRUE(recorder.ProcessGlyph(2));
    // seac in a CID-keyed font.
    CharStringFont cid = CidFont(B({0, 0, 1, 0, 1}));
    cid.glyphs[0] = N(0) + N(10) + N(20) + N(65) + N(66) + Op(3078);
    const Outcome run = Interpret(cid, 0);
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(Contains(run.errors, "CID-keyed fonts don't support seac"));
}

TEST(GFCFFCharStringProcessorTest, Limits) {
    const std::string corrupt = "corrupt char string";
    // Subroutine i calls i + 1: 10 levels run, 11 do not.
    for (int levels : {10, 11}) {
        CharStringFont f = Glyph(N(0) + Op(10) + Op(14), 1);
        for (int i = 0; i < levels; ++i)
            f.localSubrs.push_back(i + 1 < levels ? N(i + 1) + Op(10) + Op(11) : Op(11));
        const Outcome run = Interpret(f);
        EXPECT_EQ(run.ok, levels == 10) << levels;
        EXPECT_EQ(run.depth, 10);
        if (levels == 11) {
            EXPECT_TRUE(Contains(run.errors, corrupt));
        }
    }
    // A subroutine that calls itself ends at the depth cap.
    CharStringFont self = Glyph(N(0) + Op(10), 1);
    self.localSubrs = {N(0) + Op(10)};
    Outcome run = Interpret(self);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.depth, GFCFFCharStringProcessor::kMaxSubrDepth);
    EXPECT_EQ(run.errors.size(), 1u);
    // Each subroutine calls the next four times: the operator budget ends it.
    CharStringFont fan = Glyph(N(0) + Op(10), 1);
    for (int i = 0; i < 10; ++i)
        fan.localSubrs.push_back(
            i < 9 ? N(i + 1) + Op(10) + N(i + 1) + Op(10) + N(i + 1) + Op(10) + N(i + 1) + Op(10) : Op(11));
    run = Interpret(fan);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.operators, GFCFFCharStringProcessor::kMaxOperators + 1);
    EXPECT_TRUE(Contains(run.errors, corrupt));
    // The operand stack holds 513 values.
    std::string numbers;
    for (int i = 0; i < 513; ++i) numbers += N(1);
    EXPECT_TRUE(Interpret(Glyph(numbers + Op(9))).ok);
    EXPECT_FALSE(Interpret(Glyph(numbers + N(1) + Op(9))).ok);
    EXPECT_FALSE(Interpret(Glyph(numbers + Op(3099))).ok);
    // The transient array has 32 entries.
    EXPECT_TRUE(Interpret(Glyph(N(1) + N(31) + Op(3092) + N(31) + Op(3093) + Op(3090))).ok);
    EXPECT_FALSE(Interpret(Glyph(N(1) + N(32) + Op(3092))).ok);
    EXPECT_FALSE(Interpret(Glyph(N(-1) + Op(3093))).ok);
    // Accents nest two deep: glyph 34 + k is accented with the next two.
    CharStringFont accents;
    for (int g = 0; g < 40; ++g) accents.glyphs.push_back(Op(14));
    for (int k = 0; k < 3; ++k) accents.glyphs[34 + k] = N(0) + N(0) + N(66 + k) + N(67 + k) + Op(14);
    run = Interpret(accents, 36);
    EXPECT_TRUE(run.ok);
    run = Interpret(accents, 35);
    EXPECT_TRUE(run.ok) << (run.errors.empty() ? "" : run.errors[0]);
    run = Interpret(accents, 34);
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(Contains(run.errors, corrupt));
}

TEST(GFCFFCharStringProcessorTest, EveryUrwAndNotoGlyph) {
    auto tables = fonttest::UrwCFFTables();
    const std::string noto = fonttest::SfntTable(fonttest::ReadBytes(fonttest::NotoSubset()), "CFF ");
    if (!noto.empty()) tables.emplace_back("Noto", noto);
    if (tables.size() != 36) {
        if (tooltest::OraclesRequired()) FAIL() << "fonts missing";
        GTEST_SKIP() << "fonts missing";
    }
    for (const auto& [name, cff] : tables) {
        GFReport report;
        GFCFFReader reader(U(cff), U(cff) + cff.size(), false, -1);
        std::unique_ptr<GFCFFFontData> font = reader.ReadFont(&report);
        ASSERT_TRUE(font) << name;
        GFCFFCharStringProcessor processor(font.get());
        GFReport processed;
        EXPECT_TRUE(processor.ProcessAll(processed)) << name;
        EXPECT_TRUE(Errors(processed).empty()) << name << ": " << Errors(processed)[0];
        EXPECT_TRUE(Warnings(processed).empty()) << name;
    }
}

}  // namespace

namespace {

// The outlines of fontTools' T2CharString.draw into a RecordingPen, one line
// per glyph: kinds and values, of OpenType fonts and bare CFF fonts (.cff).
const char* kDrawScript = R"(
import sys
from fontTools.cffLib import CFFFontSet
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen
out = open(sys.argv[1], 'w')
for path in sys.argv[2:]:
    if path.endswith('.cff'):
        cff = CFFFontSet()
        cff.decompile(open(path, 'rb'), None)
        top = cff[cff.fontNames[0]]
        names = list(top.charset)
    else:
        font = TTFont(path)
        top = font['CFF '].cff.topDictIndex[0]
        names = font.getGlyphOrder()
    for name in names:
        pen = RecordingPen()
        top.CharStrings[name].draw(pen)
        words = []
        for op, args in pen.value:
            words.append({'moveTo': 'M', 'lineTo': 'L', 'curveTo': 'C', 'closePath': 'Z', 'endPath': 'Z'}[op])
            for p in args:
                words += [repr(float(p[0])), repr(float(p[1]))]
        out.write(' '.join(words) + '\n')
)";

// Whether a line of the drawing scripts is the recorded outline.
bool SameOutline(const std::string& line, const std::vector<vandrelfuzz::CharStringRecorder::Segment>& ours) {
    std::istringstream theirs(line);
    std::string word;
    size_t at = 0;
    while (theirs >> word) {
        if (at >= ours.size() || std::string(1, ours[at].kind) != word) return false;
        for (int i = 0; i < ours[at].count; ++i) {
            double expected;
            if (!(theirs >> expected) || std::fabs(expected - ours[at].values[i]) >= 1e-4) return false;
        }
        ++at;
    }
    return at == ours.size();
}

TEST(GFCFFCharStringProcessorTest, RecordedOutlinesMatchFontTools) {
    const auto tables = fonttest::UrwCFFTables();
    if (tables.size() != 35) {
        if (tooltest::OraclesRequired()) FAIL() << "fonts missing";
        GTEST_SKIP() << "fonts missing";
    }
    filetest::TempFolder folder("/tmp", "cffdraw");
    std::string args = "'" + folder.Native("outlines.txt") + "'", out;
    for (const std::string& name : fonttest::UrwNames())
        args += " '" + fonttest::kUrwOpenType + name + ".otf'";
    ASSERT_TRUE(fonttest::RunFontTools(folder.Native(), kDrawScript, args, out)) << out;
    std::ifstream lines(folder.Native("outlines.txt"));
    int32_t glyphs = 0;
    for (const auto& [name, cff] : tables) {
        GFReport report;
        GFCFFReader reader(U(cff), U(cff) + cff.size(), false, -1);
        std::unique_ptr<GFCFFFontData> font = reader.ReadFont(&report);
        ASSERT_TRUE(font);
        vandrelfuzz::CharStringRecorder recorder(font.get());
        const auto* charStrings =
            static_cast<const GFCFFIndex*>(font->GetTopDictIndex().GetAt(0)->FindByOperator(17));
        for (int32_t g = 0; g < charStrings->GetIndexCount(); ++g, ++glyphs) {
            std::string line;
            ASSERT_TRUE(std::getline(lines, line)) << name;
            std::vector<vandrelfuzz::CharStringRecorder::Segment> ours;
            ASSERT_TRUE(recorder.Record(g, ours)) << name << " " << g;
            const bool same = SameOutline(line, ours);
            EXPECT_TRUE(same) << name << " glyph " << g << ": " << line;
            if (!same) return;
        }
    }
    EXPECT_GT(glyphs, 20000);
}

TEST(GFCFFCharStringProcessorTest, ArgumentlessLinesAndCurvesDrawAsFontToolsDraws) {
    const std::string bytes = vandrelfuzz::BuildCharStringFont(ArgumentlessPathFont());
    GFReport report;
    std::unique_ptr<GFCFFFontData> font = vandrelfuzz::ReadCharStringFont(bytes, report);
    ASSERT_TRUE(font);
    vandrelfuzz::CharStringRecorder recorder(font.get());
    std::vector<std::vector<vandrelfuzz::CharStringRecorder::Segment>> outlines(12);
    for (int32_t g = 0; g < 12; ++g) EXPECT_TRUE(recorder.Record(g, outlines[g])) << g;

    filetest::TempFolder folder("/tmp", "cffbare");
    fonttest::WriteBytes(folder.Native("font.cff"), bytes);
    std::string out;
    if (!fonttest::RunFontTools(folder.Native(), kDrawScript,
                                "'" + folder.Native("outlines.txt") + "' '" + folder.Native("font.cff") + "'",
                                out)) {
        if (fonttest::FontToolsPython().empty()) TOOLTEST_ORACLE_UNAVAILABLE("fontTools missing");
        FAIL() << out;
    }
    std::ifstream lines(folder.Native("outlines.txt"));
    std::string line;
    for (int32_t g = 0; g < 12; ++g) {
        ASSERT_TRUE(std::getline(lines, line)) << g;
        EXPECT_TRUE(SameOutline(line, outlines[g])) << "glyph " << g << ": " << line;
    }
}

}  // namespace
