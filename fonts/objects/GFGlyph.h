#pragma once

#include <cstdint>

#include "base/core/GAllocator.h"
#include "base/core/GPathBuffer.h"
#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"

struct FT_GlyphSlotRec_;

// One glyph of a font, built once from a FreeType glyph slot and fixed from
// then on: advance, vertical advance and origin, outline (moves, lines,
// cubic curves and closes) and bounds, all in 1/1000 em with y up. A glyph
// that failed to load keeps the FreeType error and nothing else.
//
// Immutable; the count is atomic, so glyphs of a font shared between
// threads may be held on any of them.
class GFGlyphImp : public GThreadSafeRefCount, public GFastAllocatable {
public:
    // The empty glyph: every metric 0.
    GFGlyphImp();
    // A glyph that failed to load with a FreeType error.
    explicit GFGlyphImp(int32_t loadError);
    // The glyph just loaded into the slot: scaled (26.6 pixels at the face's
    // size) or not (font units).
    GFGlyphImp(const FT_GlyphSlotRec_* slot, bool scaled);
    ~GFGlyphImp() override;

    double GetWidth() const { return width; }
    double GetVerticalAdvance() const { return verticalAdvance; }
    double GetVerticalOriginX() const { return verticalOriginX; }
    double GetVerticalOriginY() const { return verticalOriginY; }
    const GPathBuffer& GetOutline() const { return outline; }
    const GRect& GetBounds() const { return bounds; }
    int32_t GetLoadError() const { return loadError; }

private:
    double width = 0;
    double verticalAdvance = 0;
    double verticalOriginX = 0;
    double verticalOriginY = 0;
    GPathBuffer outline;
    GRect bounds;
    int32_t loadError = 0;
};

// The handle of a glyph, or of none. Copies share the glyph; equality is
// identity. Every accessor throws GFException 700010 on an empty handle.
class GFGlyph {
public:
    GFGlyph() = default;
    explicit GFGlyph(const GFGlyphImp* imp) : imp(imp) {}

    bool operator==(const GFGlyph& other) const { return imp == other.imp; }
    bool operator!=(const GFGlyph& other) const { return imp != other.imp; }
    bool IsValid() const { return static_cast<bool>(imp); }

    double GetWidth() const;
    double GetVerticalAdvance() const;
    double GetVerticalOriginX() const;
    double GetVerticalOriginY() const;
    const GPathBuffer& GetOutline() const;
    const GRect& GetBounds() const;
    // Loaded without a FreeType error.
    bool IsLoaded() const;
    const GFGlyphImp& GetImp() const;

private:
    GRef<const GFGlyphImp> imp;
};
