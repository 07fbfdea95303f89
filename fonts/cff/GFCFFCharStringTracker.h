#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "fonts/cff/GFCFFCharStringProcessor.h"

class GFCFFIndex;
class GFReport;

// Runs the interpreter over the glyphs a subset keeps and records which
// charstrings ran to the end, item by item of each charstring INDEX (the
// glyphs, their accent components and every subroutine they call), and the
// report of each glyph, kept for later calls. Items are keyed by the
// identity of their INDEX object. One thread at a time.
class GFCFFCharStringTracker : public GFCFFCharStringProcessor {
public:
    explicit GFCFFCharStringTracker(const GFCFFFontData* font);
    ~GFCFFCharStringTracker() override;

    // Marks the item used when it ran without error.
    bool Process(const GFCFFObject* index, int32_t item, int32_t fd) override;

    // Interprets the glyph once per tracker; every call adds the glyph's
    // messages to report and answers whether it holds no error.
    bool TrackGlyph(int32_t glyph, GFReport& report);
    // Tracked and without error.
    bool IsGlyphValid(int32_t glyph) const;
    bool IsUsed(const GFCFFObject* index, int32_t item) const;
    // The used items below the INDEX's item count, ascending.
    void GetUsed(const GFCFFObject* index, GArray<int32_t>& out) const;
    void MarkUsed(const GFCFFObject* index, int32_t item);

    // The report of a tracked glyph, or null.
    std::shared_ptr<GFReport> FindGlyphResult(int32_t glyph) const;
    void SetGlyphResult(int32_t glyph, std::shared_ptr<GFReport> result);

    // Takes out of the items of index the lines and curves without
    // operands that tracked charstrings ran through and that can go without
    // changing what is drawn; forgets them afterwards.
    void DropNothingDrawn(GFCFFIndex& index);

protected:
    void OnNothingDrawn(const GFCFFObject* index, int32_t item, int32_t from, int32_t to) override;

private:
    // By INDEX and item: the end of each such operator and the start of its
    // operands (-1 when one run of it could not go).
    std::map<std::pair<const GFCFFObject*, int32_t>, std::map<int32_t, int32_t>> nothingDrawn;
    GHashMap<int32_t, std::shared_ptr<GFReport>> glyphResults;
    GHashMap<const GFCFFObject*, GSet<int32_t>> usedItems;
};
