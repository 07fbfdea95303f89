#pragma once

#include "base/core/GAllocator.h"
#include "base/core/GRef.h"
#include "pdf/content/GOStatePart.h"

class GOCloneStrategy;
class GOFontResource;
class GOVisitor;

// The text part of a graphic state: Tc, Tw, Tz (as a factor), TL, the font
// and its size, Ts. The render mode is not here: it is the line part's text
// flags with the state's text-clip flag.
class GOTextState : public GOStatePart, public GFastAllocatable {
public:
    GOTextState();
    // The numbers copied and the font as strategy maps it (shared by a
    // shallow strategy).
    GOTextState(const GOTextState& other, GOCloneStrategy* strategy);
    GOTextState(const GOTextState&) = delete;
    GOTextState& operator=(const GOTextState&) = delete;
    ~GOTextState() override;

    virtual GOTextState* Clone(GOCloneStrategy* strategy) const;

    void SetCharSpacing(double value) { charSpacing = value; }
    double GetCharSpacing() const { return charSpacing; }
    void SetWordSpacing(double value) { wordSpacing = value; }
    double GetWordSpacing() const { return wordSpacing; }
    void SetHorizontalScaling(double factor) { horizontalScaling = factor; }
    double GetHorizontalScaling() const { return horizontalScaling; }
    void SetLeading(double value) { leading = value; }
    double GetLeading() const { return leading; }
    // Null for none.
    void SetFont(GOFontResource* value);
    GOFontResource* GetFont() const { return font.Get(); }
    void SetFontSize(double value) { fontSize = value; }
    double GetFontSize() const { return fontSize; }
    void SetTextRise(double value) { textRise = value; }
    double GetTextRise() const { return textRise; }

    // Hands the font to the visitor's strategy; true when a replacement is
    // recorded for it.
    bool ProcessFont(GOVisitor* visitor);

private:
    double charSpacing = 0;
    double wordSpacing = 0;
    double horizontalScaling = 1.0;
    double leading = 0;
    GRef<GOFontResource> font;
    double fontSize = 0;
    double textRise = 0;
};
