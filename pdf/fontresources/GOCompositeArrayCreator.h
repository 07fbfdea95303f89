#pragma once

#include "pdf/fontresources/GOGlyphArrayItem.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADoc.h"

class GFEncodingComposite;

// The defaults and the W and W2 arrays of a composite font, over the CIDs of
// its encoding. The encoding must outlive the creator.
class GOCompositeArrayCreator {
public:
    // GFException from the font engine when the encoding has no font or its
    // glyph 0 cannot be read.
    GOCompositeArrayCreator(const GFEncodingComposite& encoding, const GADoc& doc);
    virtual ~GOCompositeArrayCreator();

    // Glyph 0's width, rounded.
    double GetDefaultWidth() const { return defaults.width; }
    // Glyph 0's vertical advance (w1y).
    double GetDefaultVerticalAdvance() const { return defaults.verticalAdvance; }
    // Glyph 0's vertical origin y (vy).
    double GetDefaultVerticalOriginY() const { return defaults.verticalOriginY; }

    // New direct arrays, empty when every glyph keeps the defaults.
    GAArray GetW() const;
    GAArray GetW2() const;

private:
    const GFEncodingComposite& encoding;
    GOGlyphDefaults defaults;
    GADoc doc;
};
