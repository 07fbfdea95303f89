#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"

// The standard strings of CFF data: SIDs 0 to 390 name them, SID 391 + i is
// item i of a font's String INDEX. Constant; any thread.
namespace GFCFFStandardData {
constexpr int32_t kStandardStringCount = 391;
// The text of a standard SID, or null.
const char* GetStandardString(int32_t sid);
}  // namespace GFCFFStandardData

// The predefined tables, arrays of SIDs: 0 the Standard and 1 the Expert
// encoding (by code, 0 for none), 2 the ISOAdobe, 3 the Expert and 4 the
// ExpertSubset charset (by glyph ID). Null and 0 for other numbers.
const uint16_t* GFCFFGetPredefinedTable(int32_t number);
int32_t GFCFFGetPredefinedTableSize(int32_t number);

// SIDs for the strings of a CFF font being built: a standard string gets its
// standard SID, any other the next custom SID (391, 392, ... in the order of
// first request), once. The custom strings become the String INDEX. Each
// builder has its own; one thread at a time.
class GFCFFStandardStrings {
public:
    GFCFFStandardStrings();
    ~GFCFFStandardStrings();

    // The SID of the string; case matters, nothing is normalised.
    int32_t CffStandardStrings(const GBuffer& string);
    // Item i has SID 391 + i.
    const GArray<GBuffer>& GetCustomStrings() const { return customStrings; }

private:
    GArray<GBuffer> customStrings;
    GHashMap<GBuffer, int32_t> stringIds;
};
