#pragma once

// The text parser's fuzz entry: fuzzed bytes go through the content lexer
// and the text parser, in a feeder that plays the content interpreter for
// the operators around text, with two fonts of its own (a fixed-width
// simple font with Widths and a Type 3 font with a skewed FontMatrix, bars
// for outlines and no font program); every text made then answers for its
// quad, bounds, baseline and iteration. The engine must run. The tests of
// the text objects use the same feeder and fonts.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GException.h"
#include "base/core/GPathBuffer.h"
#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOSimpleTextParser.h"
#include "pdf/content/GOText.h"
#include "pdf/content/GOTextIterator.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/processing/GOSimpleContentLexer.h"

namespace vandrelfuzz {

// A Type 3 font of the tests' own: its glyphs are bars drawn by no font
// program, 100 to 400 across and 700 high in glyph space, in boxes of 500
// by 700; the space has no outline.
class SquareFont : public GOFontResource {
public:
    explicit SquareFont(const GADict& dict) : GOFontResource(dict) {}
    bool GetGlyphOutline(int32_t code, GPathBuffer& outline) const override {
        if (code == ' ') return false;
        outline.AppendRect(GRect{100, 0, 400, 700});
        return true;
    }
};

class TextContent : public GOContent {
public:
    TextContent() = default;
    TextContent(const TextContent& source, GOCloneStrategy* strategy) : GOContent(source, strategy) {}
    GOObject* Clone(GOCloneStrategy* strategy) override { return new TextContent(*this, strategy); }
    void Accept(GOVisitor* visitor) override { Process(visitor, false); }
};

// The three fonts of the text tests and the fuzz target: fixed (Widths of
// 500 from 32, Ascent 800, Descent -200), square (the Type 3 bars) and
// narrow (Widths of 250 for A and B only).
struct TextFonts {
    explicit TextFonts(GADoc& doc) {
        auto name = [&](const char* text) { return GAName(doc, GBuffer(text), kGADirect); };
        auto numbers = [&](std::initializer_list<double> values) {
            GAArray array(doc, kGADirect);
            for (double v : values) array.Append(GANumber(doc, kGADirect, v));
            return array;
        };
        GADict fixedDict(doc, kGADirect);
        fixedDict.Put(GName("Type"), name("Font"));
        fixedDict.Put(GName("Subtype"), name("Type1"));
        fixedDict.Put(GName("BaseFont"), name("Courier"));
        fixedDict.Put(GName("FirstChar"), GANumber(doc, kGADirect, 32));
        GAArray widths(doc, kGADirect);
        for (int c = 32; c < 127; ++c) widths.Append(GANumber(doc, kGADirect, 500));
        fixedDict.Put(GName("Widths"), widths);
        GADict descriptor(doc, kGADirect);
        descriptor.Put(GName("Ascent"), GANumber(doc, kGADirect, 800));
        descriptor.Put(GName("Descent"), GANumber(doc, kGADirect, -200));
        fixedDict.Put(GName("FontDescriptor"), descriptor);
        fixed = GMakeRef<GOFontResource>(fixedDict);

        GADict type3(doc, kGADirect);
        type3.Put(GName("Type"), name("Font"));
        type3.Put(GName("Subtype"), name("Type3"));
        type3.Put(GName("FontMatrix"), numbers({0.001, 0, 0.0005, 0.001, 0, 0}));
        type3.Put(GName("FontBBox"), numbers({0, 0, 500, 700}));
        type3.Put(GName("FirstChar"), GANumber(doc, kGADirect, 32));
        GAArray widths3(doc, kGADirect);
        for (int c = 32; c < 127; ++c) widths3.Append(GANumber(doc, kGADirect, 500));
        type3.Put(GName("Widths"), widths3);
        square = GMakeRef<SquareFont>(type3);

        GADict narrow(doc, kGADirect);
        narrow.Put(GName("FirstChar"), GANumber(doc, kGADirect, 65));
        narrow.Put(GName("Widths"), numbers({250, 250}));
        narrowed = GMakeRef<GOFontResource>(narrow);
    }
    GRef<GOFontResource> fixed;
    GRef<GOFontResource> square;
    GRef<GOFontResource> narrowed;
};

// The parser driven by the tokens of the content lexer: the feeder plays
// the content interpreter for the operators around text (Tf, Tr, TL, Tc;
// others drop their operands).
class Feeder : public GOTextParserHost {
public:
    Feeder(std::map<std::string, GOFontResource*> fonts, bool eager)
        : fonts(std::move(fonts)), eager(eager) {}

    GOGraphicState& GetGraphicState() override { return state; }
    GOContent& GetContent() override { return content; }
    void PushNumber(double value) override { operands.push_back({false, value, GBuffer()}); }
    void PushString(const GBuffer& value) override { operands.push_back({true, 0, value}); }
    void CheckOperands(const char* pattern) override {
        const size_t n = std::strlen(pattern);
        bool ok = operands.size() >= n && arrays.empty();
        for (size_t i = 0; ok && i < n; ++i)
            ok = operands[operands.size() - n + i].isString == (pattern[i] == 's');
        if (!ok) throw GOSimpleException(1110000);
    }
    double PopNumber() override {
        if (operands.empty()) return 0;
        const double v = operands.back().number;
        operands.pop_back();
        return v;
    }
    GBuffer PopString() override {
        if (operands.empty()) return GBuffer();
        const GBuffer v = operands.back().string;
        operands.pop_back();
        return v;
    }
    bool PopArray(std::vector<Element>& elements) override {
        if (arrays.empty()) return false;
        elements = arrays.back();
        arrays.pop_back();
        return true;
    }
    bool TopIsString() const override {
        return arrays.empty() && !operands.empty() && operands.back().isString;
    }
    void AddObject(std::unique_ptr<GOContentObject> object) override { content.Append(std::move(object)); }
    void AddClip(GOClippingObject* clip) override { state.AddClip(clip); }
    bool IsEager() const override { return eager; }

    // Runs the lexer over text; the parser takes what it handles.
    void Run(const std::string& text, bool finish = true) {
        GOSimpleContentLexer lexer(std::vector<GBuffer>{GBuffer(text.c_str())});
        GOSimpleTextParser parser(*this, lexer);
        bool inText = false;
        for (int32_t token = lexer.NextToken(); token != GOContentToken::kEnd; token = lexer.NextToken()) {
            // "[" marks the operand stack; "]" gathers what came since into
            // one array operand, after the parser saw it.
            if (token == GOContentToken::kArrayOpen) {
                marks.push_back(operands.size());
                continue;
            }
            if (token == 49 && !inText) inText = true;
            bool taken = false;
            if (inText) {
                taken = parser.HandleToken(token);
                if (!taken && token == 50) {
                    inText = false;
                    continue;
                }
            }
            if (token == GOContentToken::kArrayClose) {
                if (marks.empty() || marks.back() > operands.size()) {
                    marks.clear();
                    continue;
                }
                arrays.emplace_back(operands.begin() + std::ptrdiff_t(marks.back()), operands.end());
                operands.resize(marks.back());
                marks.pop_back();
                continue;
            }
            if (!taken) Operator(token, lexer);
        }
        if (finish) parser.Finish();
    }

    std::vector<GOText*> Texts() {
        std::vector<GOText*> texts;
        for (int32_t i = 0; i < content.GetCount(); ++i)
            texts.push_back(static_cast<GOText*>(content.GetObject(i)));
        return texts;
    }

    GOGraphicState state;
    TextContent content;

private:
    void Operator(int32_t token, GOSimpleContentLexer& lexer) {
        switch (token) {
            case GOContentToken::kName:
                names.push_back(std::string(lexer.GetName().GetData(), size_t(lexer.GetName().GetLength())));
                return;
            case GOContentToken::kReal:
            case GOContentToken::kInteger:
                PushNumber(token == GOContentToken::kReal ? lexer.GetReal() : lexer.GetInteger());
                return;
            case GOContentToken::kString:
                PushString(lexer.GetString());
                return;
            case 55:  // Tf
                state.SetFontSize(PopNumber());
                if (!names.empty()) state.SetFont(fonts[names.back()]);
                return;
            case 60:  // Tr
                state.SetTextRenderMode(static_cast<int32_t>(std::clamp(PopNumber(), -1.0, 8.0)));
                return;
            case 58:  // TL
                state.SetLeading(PopNumber());
                return;
            case 52:  // Tc
                state.SetCharSpacing(PopNumber());
                return;
            default:
                operands.clear();
                marks.clear();
                arrays.clear();
                return;
        }
    }

    std::map<std::string, GOFontResource*> fonts;
    bool eager;
    std::vector<Element> operands;
    std::vector<size_t> marks;
    std::vector<std::vector<Element>> arrays;
    std::vector<std::string> names;
};

// Every text's geometry answers; the glyph walk and the glyph count agree.
inline bool FuzzTextGeometry(GOText& text) {
    GQuad quad;
    text.GetQuad(quad, 0);
    GRect bounds;
    text.GetBounds(bounds, 0);
    GPoint from, to;
    (void)text.GetBaseline(from, to);
    (void)text.HitTest(GQuad(GRect{0, 0, 10, 10}));
    int32_t glyphs = 0;
    GOTextIterator it(text);
    // One glyph per code byte at most: the walk is linear in the run.
    GBuffer codes;
    text.GetCodes(codes);
    while (it.Next()) {
        ++glyphs;
        (void)it.GetGlyphMatrix();
        (void)it.GetGlyphOutline();
        if (glyphs > codes.GetLength()) return false;
    }
    return glyphs == text.GetGlyphCount();
}

inline bool FuzzTextParser(const uint8_t* data, size_t size) {
    GADoc doc;
    doc.Open();
    struct Close {
        GADoc& doc;
        ~Close() { doc.Close(); }
    } close{doc};
    bool ok = true;
    {
        TextFonts fonts(doc);
        for (bool eager : {true, false}) {
            Feeder feeder({{"F1", fonts.fixed.Get()}, {"F2", fonts.square.Get()}}, eager);
            try {
                feeder.Run(std::string(reinterpret_cast<const char*>(data), size));
            } catch (const GException&) {
            }
            for (GOText* text : feeder.Texts()) ok = ok && FuzzTextGeometry(*text);
        }
    }
    return ok;
}

}  // namespace vandrelfuzz
