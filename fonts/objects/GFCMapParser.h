#pragma once

#include <cstdint>

#include "base/core/GRef.h"

class GInStream;
class GFParsedStreamImp;

// Reads a PostScript CMap resource into a CID or Unicode CMap. The input is
// untrusted: a hex string is at most kMaxHexBytes bytes, a code at most four,
// a section at most kMaxSectionEntries entries, the codespace at most
// kMaxCodespaceRanges ranges, and ranges of one- and two-byte codes expand
// kMaxExpandedCodes codes in all. Entries past a limit, and malformed ones,
// are skipped.
class GFCMapParser {
public:
    static constexpr int32_t kMaxSectionEntries = 10000;
    static constexpr int32_t kMaxCodespaceRanges = 100;
    static constexpr int32_t kMaxHexBytes = 64;
    static constexpr int64_t kMaxExpandedCodes = int64_t{1} << 22;

    // Null when the source holds no CMap: no /CMapName and no mapping
    // section before "endcmap" or the end of the data.
    static GRef<GFParsedStreamImp> Parse(const GInStream& source);
};
