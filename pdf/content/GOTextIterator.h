#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/core/GMatrix.h"
#include "base/core/GPathBuffer.h"
#include "base/core/GRect.h"

class GOFontResource;
class GOTextBase;
class GOType0FontResource;

// One walk of a text run glyph by glyph: per glyph its code, its width and
// box in glyph space, its outline and its placement. The run must not
// change during the walk. Simple fonts have one byte per code; a Type 0
// font's strings split into the codes of its CMap, each measured by its
// CID (W or DW across, W2 or DW2 down the page under a vertical CMap).
class GOTextIterator {
public:
    explicit GOTextIterator(const GOTextBase& text);
    ~GOTextIterator();
    GOTextIterator(const GOTextIterator&) = delete;
    GOTextIterator& operator=(const GOTextIterator&) = delete;

    // The next glyph; false when the run is exhausted.
    bool Next();
    // The code's value (a composite code read big-endian).
    int32_t GetCharCode() const { return code; }
    // The code itself.
    const GCharCode& GetCode() const { return charCode; }
    // A string of a Type 0 font did not split into codes completely; the
    // codes before the failure were walked.
    bool HasDecodingError() const { return decodingError; }
    // The code's byte offset in its string.
    int32_t GetByteOffset() const { return byteIndex; }
    int32_t GetStringIndex() const { return stringIndex; }
    // The adjustment applied when the current string was entered (0 for the
    // later glyphs of a string).
    double GetAdjustment() const { return adjustment; }
    // The advance of the glyph in unscaled text space: the font's width for
    // the code under the font matrix.
    double GetGlyphWidth() const { return glyphWidth; }
    // Tm at the glyph: its origin.
    const GMatrix& GetTextMatrix() const { return textMatrix; }
    // The glyph's text space (after the font matrix) into the run's space:
    // size and scaling, rise, then Tm.
    GMatrix GetGlyphMatrix() const;
    // In glyph space, as the font gives it; asked of the font only here, as
    // a walk for advances alone must not load a font program for boxes.
    const GRect& GetGlyphBox() const;
    // Null without one; held until the next glyph.
    const GPathBuffer* GetGlyphOutline();
    int32_t GetGlyphStatus() const;
    const GMatrix& GetFontMatrix() const { return fontMatrix; }
    // Tm past the last glyph walked: where the run ends.
    GMatrix GetEndMatrix() const;

private:
    bool NextString();
    // The codes and CIDs of the current string of a Type 0 font.
    void DecodeString();
    void ApplyAdjustment();
    void Advance(double tx);
    void LoadMetrics();

    const GOTextBase& text;
    const GOFontResource* font;
    int32_t stringIndex = -1;
    int32_t stringCount;
    // The current string of the run, which must not change during the walk.
    const GBuffer* current = nullptr;
    int32_t byteIndex = -1;
    int32_t code = -1;
    double adjustment = 0;
    double glyphWidth = 0;
    GMatrix fontMatrix;
    GMatrix textMatrix;
    mutable GRect glyphBox;
    mutable bool boxLoaded = false;
    double fontSize;
    double charSpacing;
    double wordSpacing;
    double scaling;
    double rise;
    bool done = false;
    int32_t outlineCode = -1;
    bool hasOutline = false;
    GPathBuffer outline;
    GCharCode charCode;
    // A Type 0 font's walk.
    const GOType0FontResource* composite = nullptr;
    GArray<GCharCode> codes;
    GArray<int32_t> cids;
    int32_t codeIndex = -1;
    bool decodingError = false;
    bool vertical = false;
    // b + d of the font matrix.
    double verticalScale = 0.001;
    double verticalAdvance = 0;
    // The glyph's origin in text space, down the page: (-vx, -vy) / 1000.
    double originX = 0;
    double originY = 0;
};
