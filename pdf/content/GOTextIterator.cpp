#include "pdf/content/GOTextIterator.h"

#include "base/core/GCharCode.h"
#include "base/core/GNumericHelpers.h"
#include "pdf/content/GOTextBase.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/fontresources/GOType0FontResource.h"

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
    composite = dynamic_cast<const GOType0FontResource*>(font);
    if (composite) {
        vertical = composite->IsVertical();
        verticalScale = fontMatrix.b + fontMatrix.d;
    }
}

GOTextIterator::~GOTextIterator() = default;

void GOTextIterator::Advance(double tx) {
    textMatrix.e += tx * textMatrix.a;
    textMatrix.f += tx * textMatrix.b;
}

void GOTextIterator::ApplyAdjustment() {
    adjustment = text.GetAdjustment(stringIndex);
    if (GAlmostEqual(false, adjustment, 0.0)) return;
    if (vertical) {
        const double d = -adjustment * 0.001 * fontSize;
        textMatrix.e += d * textMatrix.c;
        textMatrix.f += d * textMatrix.d;
        return;
    }
    Advance(-adjustment * 0.001 * fontSize * scaling);
}

void GOTextIterator::DecodeString() {
    if (!composite->SplitCodes(*current, codes, cids)) decodingError = true;
    codeIndex = 0;
    byteIndex = 0;
}

bool GOTextIterator::NextString() {
    do {
        ++stringIndex;
        if (stringIndex >= stringCount) return false;
        current = text.FindString(stringIndex);
        ApplyAdjustment();
    } while (current->GetLength() == 0);
    if (composite) {
        DecodeString();
        if (codes.GetCount() == 0) return false;
        charCode = codes[0];
        code = static_cast<int32_t>(charCode.ToUInt32());
        return true;
    }
    byteIndex = 0;
    code = static_cast<unsigned char>(current->GetData()[0]);
    charCode = GCharCode(static_cast<uint8_t>(code));
    return true;
}

void GOTextIterator::LoadMetrics() {
    if (composite) {
        const int32_t cid = cids[codeIndex];
        glyphWidth = composite->GetCIDWidth(cid) * (fontMatrix.a + fontMatrix.c);
        double w1y = 0, vx = 0, vy = 0;
        composite->GetVerticalMetrics(cid, w1y, vx, vy);
        verticalAdvance = w1y * verticalScale;
        boxLoaded = false;
        originX = vertical ? -vx / 1000 : 0;
        originY = vertical ? -vy / 1000 : 0;
        return;
    }
    double widths[2] = {0, 0};
    if (font != nullptr) font->GetWidths(charCode, widths);
    const double width = widths[0];
    boxLoaded = false;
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
    const double word = code == 32 && charCode.GetLength() == 1 ? wordSpacing : 0;
    if (composite) {
        if (vertical) {
            const double ty = verticalAdvance * fontSize + charSpacing + word;
            textMatrix.e += ty * textMatrix.c;
            textMatrix.f += ty * textMatrix.d;
        } else {
            Advance((glyphWidth * fontSize + charSpacing + word) * scaling);
        }
        byteIndex += charCode.GetLength();
        if (++codeIndex < codes.GetCount()) {
            charCode = codes[codeIndex];
            code = static_cast<int32_t>(charCode.ToUInt32());
            adjustment = 0;
        } else if (!NextString()) {
            done = true;
            return false;
        }
        LoadMetrics();
        return true;
    }
    Advance((glyphWidth * fontSize + charSpacing + word) * scaling);
    ++byteIndex;
    if (byteIndex < current->GetLength()) {
        code = static_cast<unsigned char>(current->GetData()[byteIndex]);
        charCode = GCharCode(static_cast<uint8_t>(code));
        adjustment = 0;
    } else if (!NextString()) {
        done = true;
        return false;
    }
    LoadMetrics();
    return true;
}

const GRect& GOTextIterator::GetGlyphBox() const {
    if (boxLoaded) return glyphBox;
    boxLoaded = true;
    glyphBox = GRect();
    if (composite) {
        double l = 0, b = 0, r = 0, t = 0;
        composite->GetCIDGlyphBounds(cids[codeIndex], l, b, r, t);
        glyphBox = GRect{l, b, r, t};
    } else if (font != nullptr) {
        double width = 0;
        font->GetGlyphMetrics(code, width, glyphBox);
    }
    return glyphBox;
}

GMatrix GOTextIterator::GetGlyphMatrix() const {
    const GMatrix scale{fontSize * scaling, 0, 0, fontSize, 0, rise};
    // Down the page the glyph hangs from its position vector, taken in text
    // space at the font size (the horizontal scaling does not stretch it).
    if (vertical)
        return scale.Then(GMatrix{1, 0, 0, 1, originX * fontSize, originY * fontSize}).Then(textMatrix);
    return scale.Then(textMatrix);
}

const GPathBuffer* GOTextIterator::GetGlyphOutline() {
    if (composite) {
        const int32_t cid = cids[codeIndex];
        if (outlineCode != cid) {
            outlineCode = cid;
            outline = GPathBuffer();
            hasOutline = composite->GetCIDOutline(cid, outline);
        }
        return hasOutline ? &outline : nullptr;
    }
    if (outlineCode != code) {
        outlineCode = code;
        outline = GPathBuffer();
        hasOutline = font != nullptr && font->GetGlyphOutline(code, outline);
    }
    return hasOutline ? &outline : nullptr;
}

int32_t GOTextIterator::GetGlyphStatus() const {
    if (composite) return composite->GetCodeState(charCode);
    return font != nullptr ? font->GetCodeState(GCharCode(static_cast<uint8_t>(code & 0xff)))
                           : GOFontResource::kNoGlyph;
}

GMatrix GOTextIterator::GetEndMatrix() const { return textMatrix; }
