#pragma once

#include <cstdint>

class GBuffer;
class GInStream;
class GString;

// Tells a file's kind from its first bytes, whatever its name. Every
// detection reads a clone of the stream it is given, so the caller's stream
// keeps its position. At most 4,096 header bytes are read (plus 4,096 of the
// PostScript part of a DOS EPS file); the length is counted by skipping.
class GFileTypeSniffer {
public:
    enum Kind : int32_t {
        kNotImplemented = 0,
        kEmpty = 1,
        kPDF = 2,
        kPostScript = 3,
        kEPS = 4,
        kJPG = 5,
        kGIF = 6,
        kTIFF = 7,
        kBitmap = 8,
        kCMap = 9,
        kMMType1 = 10,
        kWinType1 = 11,
        kPSType1 = 12,
        kOpenTypeCFF = 13,
        kTrueType = 14,
        kOpenTypeCFFTrueType = 15,
        kTrueTypeCollection = 16,
        kType1MacSFNT = 17,
        kTrueTypeMac = 18,
        kICCProfile = 19,
        kFontMetrics = 20,
        kXML = 21,
    };

    GFileTypeSniffer() = delete;

    // The kind by the ordered rules; 0 when none holds or the stream cannot
    // be cloned, 1 for an empty stream.
    static int32_t IdentifyStream(GInStream& stream);
    static uint32_t SniffKind(GInStream& stream) { return uint32_t(IdentifyStream(stream)); }
    // Whether the stream passes one kind's rule alone (no precedence among
    // kinds). Kinds 0, 1 and any outside 2-21 give false.
    static bool SniffStream(GInStream& stream, int32_t kind);
    // Makes header hold at least the stream's first n bytes (fewer when the
    // stream is shorter); a longer header stays as it is.
    static void ReadHeader(GInStream& stream, GBuffer& header, int32_t n);
    // The display name of a kind in the current language.
    static GString GetKindName(int32_t kind);
};
