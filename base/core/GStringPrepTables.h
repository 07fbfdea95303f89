#pragma once

#include <cstdint>

// An inclusive range of Unicode code points.
struct GCodePointRange {
    uint32_t first;
    uint32_t last;
};

// A set of code points as sorted, disjoint ranges.
struct GCodePointSet {
    const GCodePointRange* ranges;
    int32_t count;

    bool Contains(uint32_t codePoint) const;
};

// The stringprep tables SASLprep uses, over all code points (also those
// above U+FFFF). Constant data: nothing to build, safe from any thread.
struct GStringPrepTables {
    enum Set : int32_t {
        kMapToSpace,       // C.1.2
        kMapToNothing,     // B.1
        kProhibited,       // C.1.2, C.2.1, C.2.2, C.3 to C.9
        kDisplayControls,  // C.8
        kRandALCat,        // D.1
        kLCat,             // D.2
        kUnassigned,       // A.1
        kSetCount
    };

    static const GCodePointSet kSets[kSetCount];

    static bool Contains(Set set, uint32_t codePoint) { return kSets[set].Contains(codePoint); }
};
