#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

#include "base/core/GArray.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/objects/GFFont.h"

// The metrics of one CID in a composite font's W or W2 array.
class GOGlyphArrayItem {
public:
    virtual ~GOGlyphArrayItem();
    // Appends the item's numbers in the order of its array entry.
    virtual void AppendTo(GArray<double>& numbers) const = 0;
};

// A W entry: the width.
class GOGlyphWItem : public GOGlyphArrayItem {
public:
    void AppendTo(GArray<double>& numbers) const override;

    double width = 0;
};

// A W2 entry: vertical advance, then the vertical origin's x and y.
class GOGlyphW2Item : public GOGlyphArrayItem {
public:
    void AppendTo(GArray<double>& numbers) const override;

    double verticalAdvance = 0;
    double verticalOriginX = 0;
    double verticalOriginY = 0;
};

// The builder of a composite font's W (Item GOGlyphWItem) or W2 (Item
// GOGlyphW2Item) array over the (CID, glyph) pairs of its encoding. The
// defaults come from glyph 0 of the encoding's font: the width rounded to the
// nearest integer (halves away from zero), the vertical advance and the
// vertical origin's y. Only glyphs whose metrics differ from them are kept,
// with their CIDs, in CID order.
template <class Item>
class ArrayCreator : public GFEncodingComposite::CIDGIDProcessor {
public:
    // GFException from the font engine when the encoding has no font or
    // glyph 0 cannot be read.
    explicit ArrayCreator(const GFEncodingComposite& encoding) : font(encoding.GetFont()) {
        const GFGlyph first = font.GetGlyph(0);
        const double width = first.GetWidth();
        defaultWidth = std::trunc(width < 0 ? width - 0.5 : width + 0.5);
        defaultVerticalAdvance = first.GetVerticalAdvance();
        defaultVerticalOriginY = first.GetVerticalOriginY();
    }
    ArrayCreator(const GFFont& font, double defaultWidth, double defaultVerticalAdvance,
                 double defaultVerticalOriginY)
        : font(font),
          defaultWidth(defaultWidth),
          defaultVerticalAdvance(defaultVerticalAdvance),
          defaultVerticalOriginY(defaultVerticalOriginY) {}

    void Process(int32_t cid, int32_t gid) override {
        Item item;
        if (ReadGlyphMetrics(gid, item)) listed.Append(std::make_pair(cid, item));
    }

    // The glyph's metrics into item, and whether they differ from the
    // defaults. Values are compared exactly, and a value that is not a
    // number differs from every other. GFException 700050 for an index
    // outside the font, with item unchanged.
    bool ReadGlyphMetrics(int32_t glyph, Item& item);

    const GFFont& GetFont() const { return font; }
    double GetDefaultWidth() const { return defaultWidth; }
    double GetDefaultVerticalAdvance() const { return defaultVerticalAdvance; }
    double GetDefaultVerticalOriginY() const { return defaultVerticalOriginY; }
    // The CIDs kept, with their metrics.
    const GArray<std::pair<int32_t, Item>>& GetListed() const { return listed; }

private:
    GFFont font;
    double defaultWidth = 0;
    double defaultVerticalAdvance = 0;
    double defaultVerticalOriginY = 0;
    GArray<std::pair<int32_t, Item>> listed;
};

// Defined with the graphics layer's entry points.
template <>
bool ArrayCreator<GOGlyphWItem>::ReadGlyphMetrics(int32_t glyph, GOGlyphWItem& item);
template <>
bool ArrayCreator<GOGlyphW2Item>::ReadGlyphMetrics(int32_t glyph, GOGlyphW2Item& item);
