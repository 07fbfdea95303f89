#pragma once

#include <cstdint>

#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFIndex.h"

// One CFF program (a FontSet) in memory: the header version, the name INDEX,
// the top DICT INDEX with everything its DICTs reach, the String INDEX (item
// j is SID 391 + j) and the global subroutines. Deleting it releases the
// whole object graph. Used by one thread at a time.
class GFCFFFontData {
public:
    GFCFFFontData();
    ~GFCFFFontData();
    GFCFFFontData(const GFCFFFontData&) = delete;
    GFCFFFontData& operator=(const GFCFFFontData&) = delete;

    void SetVersion(uint8_t major, uint8_t minor);
    uint8_t GetMajorVersion() const { return major; }
    uint8_t GetMinorVersion() const { return minor; }

    GFCFFIndex& GetNameIndex() { return *nameIndex; }
    const GFCFFIndex& GetNameIndex() const { return *nameIndex; }
    GFCFFDictIndex& GetTopDictIndex() { return *topDictIndex; }
    const GFCFFDictIndex& GetTopDictIndex() const { return *topDictIndex; }
    GFCFFIndex& GetStringIndex() { return *stringIndex; }
    const GFCFFIndex& GetStringIndex() const { return *stringIndex; }
    GFCFFIndex& GetGlobalSubrIndex() { return *globalSubrIndex; }
    const GFCFFIndex& GetGlobalSubrIndex() const { return *globalSubrIndex; }

private:
    uint8_t major;
    uint8_t minor;
    // Counted like every other object of the graph, so that offsets and
    // reports can point at them; the font holds the only reference.
    GRef<GFCFFIndex> nameIndex;
    GRef<GFCFFDictIndex> topDictIndex;
    GRef<GFCFFIndex> stringIndex;
    GRef<GFCFFIndex> globalSubrIndex;
};
