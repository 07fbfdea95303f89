#include "pdf/fontresources/GOGlyphArrayItem.h"

#include "fonts/objects/GFGlyph.h"

GOGlyphArrayItem::~GOGlyphArrayItem() = default;

void GOGlyphWItem::AppendTo(GArray<double>& numbers) const { numbers.Append(width); }

void GOGlyphW2Item::AppendTo(GArray<double>& numbers) const {
    numbers.Append(verticalAdvance);
    numbers.Append(verticalOriginX);
    numbers.Append(verticalOriginY);
}

// The metric tests of the composite-font width-array builders.
namespace {

// Exact; a value that is not a number differs from every other.
bool Differs(double value, double reference) { return !(value == reference); }

}  // namespace

template <>
bool ArrayCreator<GOGlyphWItem>::ReadGlyphMetrics(int32_t glyph, GOGlyphWItem& item) {
    const GFGlyph read = font.GetGlyph(glyph);
    item.width = read.GetWidth();
    return Differs(item.width, defaults.width);
}

template <>
bool ArrayCreator<GOGlyphW2Item>::ReadGlyphMetrics(int32_t glyph, GOGlyphW2Item& item) {
    const GFGlyph read = font.GetGlyph(glyph);
    const double advance = read.GetVerticalAdvance();
    const double originX = read.GetVerticalOriginX();
    const double originY = read.GetVerticalOriginY();
    item.verticalAdvance = advance;
    item.verticalOriginX = originX;
    item.verticalOriginY = originY;
    if (Differs(advance, defaults.verticalAdvance)) return true;
    if (Differs(originX, read.GetWidth() * 0.5)) return true;
    return Differs(originY, defaults.verticalOriginY);
}
