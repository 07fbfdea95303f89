#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"

class GBuffer;
class GFCFFFontData;
class GFReport;

// The charset of one font of a parsed CFF program: the SID of each glyph
// (for a CID-keyed font its CID), glyph 0 first with SID 0, and the lowest
// glyph of each SID. Problems go to the report; after an error the charset
// is empty, after a warning it holds what could be read. One thread at a
// time: the reverse table is filled on the first GetGID.
class GFCFFCharset {
public:
    GFCFFCharset();
    GFCFFCharset(const GFCFFFontData& font, int32_t fontIndex, GFReport& report);
    ~GFCFFCharset();

    // The first glyphCount SIDs of predefined charset id (0 ISOAdobe,
    // 1 Expert, 2 ExpertSubset).
    void SetPredefined(int32_t id, int32_t glyphCount, GFReport& report);
    // -1 outside the charset.
    int32_t GetSID(int32_t gid) const;
    // The lowest glyph with the SID, or -1.
    int32_t GetGID(int32_t sid);
    int32_t GetCount() const { return sids.GetCount(); }
    const GArray<int32_t>& GetSIDs() const { return sids; }

private:
    GArray<int32_t> sids;
    bool reverseBuilt = false;
    GHashMap<int32_t, int32_t> gidBySid;
};

// Charset data for a SID (or CID) of each glyph, entry 0 standing for glyph
// 0: the smallest of formats 0, 1 and 2 (the lower format among equal
// sizes), or for fewer than two entries the single operand byte 139
// (predefined charset ISOAdobe). False, out empty and 700319 to the report
// when given, for a SID outside 0 to 65535: it cannot be written.
bool GFCFFWriteCharset(const GArray<int32_t>& sids, GBuffer& out, GFReport* report = nullptr);
// The format GFCFFWriteCharset would choose; -1 for fewer than two entries.
int32_t GFCFFChooseCharsetFormat(const GArray<int32_t>& sids);
// An error of the code with two texts (UTF-8) as %1 and %2.
void GFCFFAddErrorWithArgs(GFReport& report, int32_t code, const GBuffer& first, const GBuffer& second);
