#pragma once

#include <cstdint>

#include "pdf/objects/GAFilter.h"

class GADict;
class GBuffer;
class GString;

// Makers and name rules of the filter descriptions.
struct GAFilters {
    static GAFilter MakeASCIIHex();
    static GAFilter MakeASCII85();
    static GAFilter MakeRunLength();
    static GAFilter MakeJBIG2();
    static GAFilter MakeJBIG2(const GADict& params);
    // Note the order: columns second.
    static GAFilter MakeFlate(int32_t predictor, int32_t columns, int32_t colors, int32_t bitsPerComponent);
    static GAFilter MakeFlate(const GADict& params);
    // Note the order: columns fourth.
    static GAFilter MakeLZW(int32_t predictor, int32_t colors, int32_t bitsPerComponent, int32_t columns,
                            int32_t earlyChange);
    static GAFilter MakeLZW(const GADict& params);
    static GAFilter MakeCCITTFax(int32_t k, bool endOfLine, bool encodedByteAlign, int32_t columns,
                                 int32_t rows, bool endOfBlock, bool blackIs1,
                                 int32_t damagedRowsBeforeError);
    static GAFilter MakeCCITTFax(const GADict& params);
    // The colour transform goes to decoding and encoding alike.
    static GAFilter MakeDCT(int32_t colorTransform, int32_t columns, int32_t rows, int32_t colors,
                            int32_t quality);
    static GAFilter MakeJPX(int32_t width, int32_t height, int32_t colors, int32_t bitsPerComponent,
                            bool lossless, double quality);
    static GAFilter MakeJPX();
    static GAFilter MakeUnknown(const GBuffer& name, const GADict& params);

    // The kind of a name by its first bytes (9 for an empty name).
    static int32_t GetTypeFromName(const GBuffer& name);
    // The name written for kinds 0 to 8; empty otherwise.
    static GBuffer GetTypeName(int32_t type);
    // The names a writer keeps for a kind: the full name or its standard
    // abbreviation.
    static bool IsNameOfType(const GBuffer& name, int32_t type);
    static bool IsMarkedType(int32_t type);
    // The text of GAFilterDisplayNameId (type) in the string tables.
    static GString GetTypeDisplayName(int32_t type);
};
