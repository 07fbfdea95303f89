#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

#include "base/core/GArray.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/objects/GFFont.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADoc.h"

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

    // Exact: a width that is no number equals none.
    bool operator==(const GOGlyphWItem& other) const { return width == other.width; }

    double width = 0;
};

// A W2 entry: vertical advance, then the vertical origin's x and y.
class GOGlyphW2Item : public GOGlyphArrayItem {
public:
    void AppendTo(GArray<double>& numbers) const override;

    bool operator==(const GOGlyphW2Item& other) const {
        return verticalAdvance == other.verticalAdvance && verticalOriginX == other.verticalOriginX &&
               verticalOriginY == other.verticalOriginY;
    }

    double verticalAdvance = 0;
    double verticalOriginX = 0;
    double verticalOriginY = 0;
};

// The defaults of a composite font's metrics, from its glyph 0: the width
// rounded to the nearest integer (halves away from zero), the vertical
// advance and the vertical origin's y as they stand. GFException from the
// font engine when the font is empty or glyph 0 cannot be read.
struct GOGlyphDefaults {
    static GOGlyphDefaults Of(const GFFont& font) {
        const GFGlyph first = font.GetGlyph(0);
        const double w = first.GetWidth();
        return {std::trunc(w < 0 ? w - 0.5 : w + 0.5), first.GetVerticalAdvance(),
                first.GetVerticalOriginY()};
    }

    double width = 0;
    double verticalAdvance = 0;
    double verticalOriginY = 0;
};

// The builder of a composite font's W (Item GOGlyphWItem) or W2 (Item
// GOGlyphW2Item) array over the (CID, glyph) pairs of its encoding. Only
// glyphs whose metrics differ from the defaults are listed, in CID order:
// runs of consecutive CIDs with equal metrics become ranges ("first last
// metrics"), runs of differing ones lists ("first [metrics...]"); a run of
// three equal items ends a list and starts a range, and a lone CID is a
// range of one.
template <class Item>
class ArrayCreator : public GFEncodingComposite::CIDGIDProcessor {
public:
    ArrayCreator(const GFEncodingComposite& encoding, const GADoc& doc)
        : ArrayCreator(encoding.GetFont(), GOGlyphDefaults::Of(encoding.GetFont()), doc) {}
    ArrayCreator(const GFFont& font, const GOGlyphDefaults& defaults, const GADoc& doc)
        : font(font), defaults(defaults), doc(doc), array(doc, kGADirect) {}
    ArrayCreator(const GFFont& font, double defaultWidth, double defaultVerticalAdvance,
                 double defaultVerticalOriginY, const GADoc& doc)
        : ArrayCreator(font, GOGlyphDefaults{defaultWidth, defaultVerticalAdvance, defaultVerticalOriginY},
                       doc) {}

    // A CID whose glyph keeps the defaults ends the pending segment.
    void Process(int32_t cid, int32_t gid) override {
        Item item;
        if (ReadGlyphMetrics(gid, item))
            Add(cid, item);
        else
            Flush();
    }

    // Lists a CID with its metrics; CIDs come in increasing order.
    void Add(int32_t cid, const Item& item) {
        switch (state) {
            case kOne:
                if (cid == first + 1) {
                    if (item == previous) {
                        last = cid;
                        state = kRange;
                    } else {
                        list.SetSize(0);
                        list.Append(previous);
                        StartRun(cid, item);
                        state = kList;
                    }
                    return;
                }
                EmitRange(first, first, previous);
                break;
            case kRange:
                if (cid == last + 1 && item == previous) {
                    last = cid;
                    return;
                }
                EmitRange(first, last, previous);
                break;
            case kList:
                if (cid != runStart + runLength) {
                    AppendRun();
                    EmitList();
                    break;
                }
                if (item == previous) {
                    if (++runLength == 3) {
                        EmitList();
                        first = runStart;
                        last = cid;
                        state = kRange;
                    }
                    return;
                }
                AppendRun();
                StartRun(cid, item);
                return;
            case kIdle:
                break;
        }
        first = cid;
        previous = item;
        state = kOne;
    }

    // Writes the pending segment.
    void Flush() {
        if (state == kOne) EmitRange(first, first, previous);
        if (state == kRange) EmitRange(first, last, previous);
        if (state == kList) {
            AppendRun();
            EmitList();
        }
        state = kIdle;
    }

    // The glyph's metrics into item, and whether they differ from the
    // defaults. Values are compared exactly, and a value that is not a
    // number differs from every other. GFException 700050 for an index
    // outside the font, with item unchanged.
    bool ReadGlyphMetrics(int32_t glyph, Item& item);

    const GFFont& GetFont() const { return font; }
    double GetDefaultWidth() const { return defaults.width; }
    double GetDefaultVerticalAdvance() const { return defaults.verticalAdvance; }
    double GetDefaultVerticalOriginY() const { return defaults.verticalOriginY; }
    // What was written so far; Flush first for the whole array.
    const GAArray& GetArray() const { return array; }

private:
    enum State { kIdle, kOne, kRange, kList };

    void StartRun(int32_t cid, const Item& item) {
        previous = item;
        runStart = cid;
        runLength = 1;
    }
    void AppendRun() {
        for (int32_t i = 0; i < runLength; ++i) list.Append(previous);
    }
    void AppendNumbers(GAArray& to, const Item& item) {
        numbers.SetSize(0);
        item.AppendTo(numbers);
        for (int32_t i = 0; i < numbers.GetCount(); ++i) to.Append(GANumber(doc, kGADirect, numbers[i]));
    }
    void EmitRange(int32_t from, int32_t to, const Item& item) {
        array.Append(GANumber(doc, kGADirect, from));
        array.Append(GANumber(doc, kGADirect, to));
        AppendNumbers(array, item);
    }
    void EmitList() {
        GAArray values(doc, kGADirect);
        for (int32_t i = 0; i < list.GetCount(); ++i) AppendNumbers(values, list[i]);
        array.Append(GANumber(doc, kGADirect, first));
        array.Append(values);
        list.SetSize(0);
    }

    GFFont font;
    GOGlyphDefaults defaults;
    GADoc doc;
    GAArray array;
    State state = kIdle;
    int32_t first = 0;
    int32_t last = 0;
    int32_t runStart = 0;
    int32_t runLength = 0;
    Item previous;
    // The segment's items before the pending run, in the list state.
    GArray<Item> list;
    GArray<double> numbers;
};

// The metric tests of widths and of vertical metrics.
template <>
bool ArrayCreator<GOGlyphWItem>::ReadGlyphMetrics(int32_t glyph, GOGlyphWItem& item);
template <>
bool ArrayCreator<GOGlyphW2Item>::ReadGlyphMetrics(int32_t glyph, GOGlyphW2Item& item);
