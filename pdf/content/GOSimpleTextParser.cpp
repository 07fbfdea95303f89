#include "pdf/content/GOSimpleTextParser.h"

#include <cmath>

#include "pdf/content/GOClipText.h"
#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOText.h"
#include "pdf/content/GOTextIterator.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/processing/GOContentLexer.h"
#include "pdf/processing/GOSimpleContentLexer.h"
#include "pdf/processing/GOTraversalContext.h"

namespace {

// The operator codes of the content lexer the parser handles.
namespace Token {
constexpr int32_t kString = GOContentToken::kString;
constexpr int32_t kReal = GOContentToken::kReal;
constexpr int32_t kInteger = GOContentToken::kInteger;
constexpr int32_t kBT = 49;
constexpr int32_t kET = 50;
constexpr int32_t kTStar = 51;
constexpr int32_t kTd = 53;
constexpr int32_t kTD = 54;
constexpr int32_t kTj = 56;
constexpr int32_t kTJ = 57;
constexpr int32_t kTm = 59;
constexpr int32_t kQuote = 64;
constexpr int32_t kDoubleQuote = 65;
}  // namespace Token

constexpr int32_t kNoFont = 1110007;

// [1 0 0 1 tx ty] followed by m.
GMatrix Translated(const GMatrix& m, double tx, double ty) {
    GMatrix out = m;
    out.e = tx * m.a + ty * m.c + m.e;
    out.f = tx * m.b + ty * m.d + m.f;
    return out;
}

}  // namespace

GOTextParserHost::~GOTextParserHost() = default;

GOSimpleTextParser::GOSimpleTextParser(GOTextParserHost& host, const GOContentLexer& lexer)
    : host(host), lexer(lexer) {}

GOSimpleTextParser::~GOSimpleTextParser() = default;

GMatrix GOSimpleTextParser::ComputeRunEnd(const GOTextBase& run) {
    GOTraversalScope measuring(GOTraversalContext::PushObject(run.GetTextOwner(), 0));
    GOTextIterator it(run);
    while (it.Next()) {
    }
    return it.GetEndMatrix();
}

void GOSimpleTextParser::PlaceAtLine() {
    start = line;
    previous = nullptr;
    startValid = true;
    pending = 0;
}

void GOSimpleTextParser::NextLine() {
    line = Translated(line, 0, -host.GetGraphicState().GetLeading());
    PlaceAtLine();
}

GOText& GOSimpleTextParser::CurrentText() {
    if (!text) text = std::make_unique<GOText>();
    return *text;
}

void GOSimpleTextParser::StartRun() {
    GOText& current = CurrentText();
    if (current.GetStringCount() != 0) return;
    if (!startValid && previous != nullptr) {
        start = ComputeRunEnd(*previous);
        startValid = true;
        previous = nullptr;
    }
    current.SetStartMatrix(start);
    previous = &current;
}

void GOSimpleTextParser::NotePending(double number) {
    SettlePending();
    const GOGraphicState& g = host.GetGraphicState();
    pendingFont = g.GetFont();
    pendingSize = g.GetFontSize();
    pendingScaling = g.GetHorizontalScaling();
    pendingVertical = pendingFont != nullptr && pendingFont->IsVertical();
    pending += number;
}

void GOSimpleTextParser::SettlePending() {
    if (pending == 0 || std::isnan(pending) || (text && text->GetStringCount() != 0)) return;
    const GOGraphicState& g = host.GetGraphicState();
    if (g.GetFont() == pendingFont && g.GetFontSize() == pendingSize &&
        g.GetHorizontalScaling() == pendingScaling)
        return;
    // A TJ number moves by the font size and scaling of its own TJ: under
    // another it cannot wait for the next string.
    if (!startValid && previous != nullptr) {
        start = ComputeRunEnd(*previous);
        startValid = true;
        previous = nullptr;
    }
    const double d = -pending * 0.001 * pendingSize;
    start = pendingVertical ? Translated(start, 0, d) : Translated(start, d * pendingScaling, 0);
    pending = 0;
}

void GOSimpleTextParser::AddShownString(const GBuffer& codes) {
    SettlePending();
    StartRun();
    GOText& current = *text;
    if (pending != 0 || std::isnan(pending)) {
        current.AddToTrailingAdjustment(pending);
        pending = 0;
    }
    current.SetString(current.GetStringCount(), codes);
}

void GOSimpleTextParser::ShowText() {
    host.CheckOperands("s");
    if (host.GetGraphicState().GetFont() == nullptr) throw GOSimpleException(kNoFont);
    CurrentText();
    AddShownString(host.PopString());
}

void GOSimpleTextParser::SettleEnd(const GOTextBase& base) {
    if (host.IsEager()) {
        start = ComputeRunEnd(base);
        startValid = true;
        previous = nullptr;
    } else {
        startValid = false;
        previous = &base;
    }
}

void GOSimpleTextParser::FinishText() {
    if (!text) return;
    GOGraphicState& g = host.GetGraphicState();
    std::unique_ptr<GOText> done = std::move(text);
    GRef<GOClipText> clip;
    if (g.IsTextClip()) {
        done->SetGraphicState(g);
        clip = GMakeRef<GOClipText>(*done);
        clip->SetMatrixState(g.GetMatrixState());
        host.AttachMarkedContent(*clip);
        if (!group) group = GMakeRef<GOTextClippingGroup>();
        group->Add(clip.Get(), true);
    }
    GOGraphicState painted(g);
    if (!painted.IsTextClip() || painted.IsTextFilled() || painted.IsTextStroked()) {
        host.ReapplyExtGStates(painted);
        done->SetGraphicState(painted);
        done->SetSerial(serial);
        host.AddUsedParameters(GOGraphicState::GetTextParameters(done->IsFilled(), done->IsStroked()));
        GOText* placed = done.get();
        host.AddObject(std::move(done));
        SettleEnd(*placed);
    } else {
        SettleEnd(*clip);
    }
}

void GOSimpleTextParser::SettleClip() {
    if (!group) return;
    GRef<GOTextClippingGroup> settled = std::move(group);
    if (settled->GetCount() == 0) return;
    host.AddUsedParameters(GOGraphicState::GetTextStateParameters());
    if (settled->GetCount() == 1 && settled->GetAt(0)->GetKindSet().Contains(GOObjectKind::kClipText))
        host.AddClip(settled->GetAt(0));
    else
        host.AddClip(settled.Get());
}

void GOSimpleTextParser::Finish() {
    if (!open) return;
    FinishText();
    SettleClip();
    open = false;
}

bool GOSimpleTextParser::HandleToken(int32_t token) {
    switch (token) {
        case Token::kString:
            host.PushString(lexer.GetString());
            return true;
        case Token::kReal:
            host.PushNumber(lexer.GetReal());
            return true;
        case Token::kInteger:
            host.PushNumber(lexer.GetInteger());
            return true;
        case Token::kBT:
            open = true;
            serial = host.GetContent().NextTextObjectNumber();
            line = GMatrix();
            PlaceAtLine();
            return true;
        case Token::kET:
            FinishText();
            SettleClip();
            open = false;
            return false;
        case Token::kTStar:
            FinishText();
            NextLine();
            return true;
        case Token::kTd:
        case Token::kTD: {
            host.CheckOperands("nn");
            FinishText();
            const double ty = host.PopNumber();
            const double tx = host.PopNumber();
            if (token == Token::kTD) host.GetGraphicState().SetLeading(-ty);
            line = Translated(line, tx, ty);
            PlaceAtLine();
            return true;
        }
        case Token::kTj:
            ShowText();
            return true;
        case Token::kTJ: {
            if (host.GetGraphicState().GetFont() == nullptr) throw GOSimpleException(kNoFont);
            CurrentText();
            // A string operand is shown as by Tj: no string of the run is
            // replaced.
            if (host.TopIsString()) {
                AddShownString(host.PopString());
                return true;
            }
            std::vector<GOTextParserHost::Element> elements;
            if (host.PopArray(elements)) {
                for (const GOTextParserHost::Element& element : elements) {
                    if (element.isString)
                        AddShownString(element.string);
                    else
                        NotePending(element.number);
                }
                StartRun();
            }
            return true;
        }
        case Token::kTm: {
            host.CheckOperands("nnnnnn");
            FinishText();
            GMatrix m;
            m.f = host.PopNumber();
            m.e = host.PopNumber();
            m.d = host.PopNumber();
            m.c = host.PopNumber();
            m.b = host.PopNumber();
            m.a = host.PopNumber();
            line = m;
            PlaceAtLine();
            return true;
        }
        case Token::kQuote:
            FinishText();
            NextLine();
            ShowText();
            return true;
        case Token::kDoubleQuote: {
            host.CheckOperands("nns");
            FinishText();
            const GBuffer shown = host.PopString();
            host.GetGraphicState().SetCharSpacing(host.PopNumber());
            host.GetGraphicState().SetWordSpacing(host.PopNumber());
            host.PushString(shown);
            NextLine();
            ShowText();
            return true;
        }
        default:
            FinishText();
            return false;
    }
}
