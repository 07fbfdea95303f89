#include "pdf/fontresources/GOGlyphArrayItem.h"

GOGlyphArrayItem::~GOGlyphArrayItem() = default;

void GOGlyphWItem::AppendTo(GArray<double>& numbers) const { numbers.Append(width); }

void GOGlyphW2Item::AppendTo(GArray<double>& numbers) const {
    numbers.Append(verticalAdvance);
    numbers.Append(verticalOriginX);
    numbers.Append(verticalOriginY);
}
