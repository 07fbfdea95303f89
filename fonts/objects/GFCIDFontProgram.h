#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"

// What a CIDFontType 0 program (a CID-keyed Type 1 font) declares that
// FreeType's public calls do not tell: the CIDMap and its entry sizes, the
// font dicts with their Private values and subroutine maps, and where the
// binary data after StartData lies. Read from the program's text with the
// base library's tokenizer; offsets are not checked against the data here
// (the users check every range they read). Any thread; no state is shared.
struct GFCIDFontDict {
    double fontMatrix[6] = {0.001, 0, 0, 0.001, 0, 0};
    int32_t paintType = 0;
    GArray<double> blueValues, otherBlues, familyBlues, familyOtherBlues, stemSnapH, stemSnapV;
    double blueScale = 0.039625;
    double blueShift = 7;
    double blueFuzz = 1;
    double stdHW = 0;
    double stdVW = 0;
    bool forceBold = false;
    int32_t languageGroup = 0;
    double expansionFactor = 0.06;
    int32_t lenIV = 4;
    int64_t subrMapOffset = 0;
    int32_t sdBytes = 0;
    int32_t subrCount = 0;
};

class GFCIDFontProgram {
public:
    GFCIDFontProgram();
    ~GFCIDFontProgram();

    // Reads the program's text up to StartData; false when it is no
    // CIDFontType 0 program with binary data.
    bool Read(const GBuffer& program);

    GBuffer cidFontName;
    double cidFontVersion = 0;
    int32_t cidFontType = 0;
    double fontBBox[4] = {0, 0, 0, 0};
    GArray<double> xuid;
    int64_t cidMapOffset = 0;
    int32_t fdBytes = 0;
    int32_t gdBytes = 0;
    int64_t cidCount = 0;
    GArray<GFCIDFontDict> fontDicts;
    // Where the binary data starts in the program, and its declared length.
    int64_t dataStart = -1;
    int64_t dataLength = 0;

    // Font dicts a program may declare: more could not be numbered in an
    // FDSelect.
    static constexpr int32_t kMaxFontDicts = 256;
};
