#include "pdf/content/GOTextIterator.h"

#include "base/core/GCharCode.h"
#include "base/core/GNumericHelpers.h"
#include "pdf/content/GOTextBase.h"
#include "pdf/fontresources/GOFontResource.h"

GOTextIterator::GOTextIterator(const GOTextBase& text)
    : text(text),
      font(text.GetFont()),
      stringCount(text.GetStringCount()),
      textMatrix(text.GetStartMatrix()),
      fontSize(text.GetFontSize()),
      charSpacing(text.GetCharSpacing()),
      wordSpacing(text.GetWordSpacing()),
      scaling(text.GetHorizontalScaling()),
      rise(text.GetRise()) {
    if (font != nullptr)
        font->GetFontMatrix(fontMatrix);
    else
        fontMatrix = GMatrix{0.001, 0, 0, 0.001, 0, 0};
}

GOTextIterator::~GOTextIterator() = default;

void GOTextIterator::Advance(double tx) {
    textMatrix.e += tx * textMatrix.a;
    textMatrix.f += tx * textMatrix.b;
}

void GOTextIterator::ApplyAdjustment() {
    adjustment = text.GetAdjustment(stringIndex);
    if (GAlmostEqual(false, adjustment, 0.0)) return;
    Advance(-adjustment * 0.001 * fontSize * scaling);
}

bool GOTextIterator::NextString() {
    do {
        ++stringIndex;
        if (stringIndex >= stringCount) return false;
        current = text.FindString(stringIndex);
        ApplyAdjustment();
    } while (current->GetLength() == 0);
    byteIndex = 0;
    code = static_cast<unsigned char>(current->GetData()[0]);
    return true;
}

void GOTextIterator::LoadMetrics() {
    double width = 0;
    glyphBox = GRect();
    if (font != nullptr) font->GetGlyphMetrics(code, width, glyphBox);
    // The advance is the x part of the font matrix applied to (w, 0).
    glyphWidth = width * fontMatrix.a;
}

bool GOTextIterator::Next() {
    if (done) return false;
    if (stringIndex < 0) {
        if (!NextString()) {
            done = true;
            return false;
        }
        LoadMetrics();
        return true;
    }
    const double word = code == 32 ? wordSpacing : 0;
    Advance((glyphWidth * fontSize + charSpacing + word) * scaling);
    ++byteIndex;
    if (byteIndex < current->GetLength()) {
        code = static_cast<unsigned char>(current->GetData()[byteIndex]);
        adjustment = 0;
    } else if (!NextString()) {
        done = true;
        return false;
    }
    LoadMetrics();
    return true;
}

GMatrix GOTextIterator::GetGlyphMatrix() const {
    const GMatrix scale{fontSize * scaling, 0, 0, fontSize, 0, rise};
    return scale.Then(textMatrix);
}

const GPathBuffer* GOTextIterator::GetGlyphOutline() {
    if (outlineCode != code) {
        outlineCode = code;
        outline = GPathBuffer();
        hasOutline = font != nullptr && font->GetGlyphOutline(code, outline);
    }
    return hasOutline ? &outline : nullptr;
}

int32_t GOTextIterator::GetGlyphStatus() const {
    return font != nullptr ? font->GetCodeState(GCharCode(static_cast<uint8_t>(code & 0xff)))
                           : GOFontResource::kNoGlyph;
}

GMatrix GOTextIterator::GetEndMatrix() const { return textMatrix; }
