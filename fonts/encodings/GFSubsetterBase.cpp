#include "fonts/encodings/GFSubsetterBase.h"

#include "base/core/GMD4.h"

GFSubsetEncoding::~GFSubsetEncoding() = default;

GFSubsetterBase::GFSubsetterBase(const GFFont& f) : font(f), usedTags(nullptr), option(0) {}

GFSubsetterBase::~GFSubsetterBase() = default;

void GFSubsetterBase::AddGlyphIndexes(GMD4& digest, const GArray<int32_t>& glyphs) {
    digest.Update("GID", 3);
    for (const int32_t glyph : glyphs) {
        const uint32_t g = static_cast<uint32_t>(glyph);
        const uint8_t bytes[4] = {static_cast<uint8_t>(g), static_cast<uint8_t>(g >> 8),
                                  static_cast<uint8_t>(g >> 16), static_cast<uint8_t>(g >> 24)};
        digest.Update(bytes, 4);
    }
}
