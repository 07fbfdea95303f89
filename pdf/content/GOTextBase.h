#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GRect.h"

class GOCloneStrategy;
struct GQuad;

// The text runs of a text or text clip: the shown strings, in order. Their
// glyphs, fonts and positions come with the text objects; until then the
// runs have no geometry, so their box is empty and no quad meets them.
class GOTextBase {
public:
    GOTextBase() = default;
    explicit GOTextBase(const GBuffer& text) : runs{text} {}
    GOTextBase(const GOTextBase& other) = default;
    GOTextBase(const GOTextBase& other, GOCloneStrategy* strategy) : runs(other.runs) {}
    virtual ~GOTextBase();
    GOTextBase& operator=(const GOTextBase&) = delete;

    void AddRun(const GBuffer& text) { runs.push_back(text); }
    int32_t GetRunCount() const { return static_cast<int32_t>(runs.size()); }
    const GBuffer& GetRun(int32_t index) const { return runs[static_cast<size_t>(index)]; }

    // The box of the glyphs in a space of GOPathBase::Space.
    void GetTextBounds(GRect& out, int32_t space) const;
    // Whether quad meets the glyph outlines (with interior, their areas).
    bool HitTestText(const GQuad& quad, bool interior) const;

private:
    std::vector<GBuffer> runs;
};
