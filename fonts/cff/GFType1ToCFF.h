#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "fonts/cff/GFCFFStandardData.h"
#include "fonts/encodings/GFReportCFF.h"

struct FT_FaceRec_;
class GFCFFDict;
class GFCIDFontProgram;
class GFCFFFontData;
class GFReport;

// Builds a parsed CFF font from a Type 1 font FreeType has opened: the
// font's FontInfo and Private values as top and Private DICT entries (CFF
// defaults left out), its encoding, glyph names, charstrings and
// subroutines (kept as Type 1, CharstringType 1, or rewritten as Type 2),
// and its embedding permission as "/FSType n def" in the PostScript entry.
// FreeType's records are read through its public calls; ItalicAngle (with
// its fraction), StrokeWidth, Copyright and the FontMatrix translation come
// from the clear-text part of the program. A CID-keyed face is converted
// with ROS first, an FDArray, FDSelect format 0 and its CIDs in the charset,
// from the values its program declares (GFCIDFontProgram); every CIDMap and
// subroutine map entry is checked against the data (700618), and more than
// 256 font dicts are refused (700600). The face must outlive the converter;
// one thread at a time.
class GFType1ToCFF {
public:
    explicit GFType1ToCFF(FT_FaceRec_* face);
    ~GFType1ToCFF();
    GFType1ToCFF(const GFType1ToCFF&) = delete;
    GFType1ToCFF& operator=(const GFType1ToCFF&) = delete;

    // The number after /key in the clear-text part of the face's program;
    // false when it has none.
    static bool FindProgramNumber(FT_FaceRec_* face, const char* key, double& value);

    // The font, or null with the reasons in report (which may be null).
    std::unique_ptr<GFCFFFontData> Convert(GFReport* report, bool toType2, bool check);

private:
    bool FillType1TopDict(GFCFFDict& top);
    bool WriteFontInfo(GFCFFDict& top);
    bool FillCIDTopDict(GFCFFDict& top);
    bool WriteCIDFontDicts(GFCFFDict& top, const GFCIDFontProgram& program, const GBuffer& data);
    bool WriteCIDGlyphs(GFCFFDict& top, const GFCIDFontProgram& program, const GBuffer& data);
    bool WriteDeltaArray(GFCFFDict& dict, uint16_t op, const GArray<double>& values);
    bool WriteNumbers(GFCFFDict& dict, uint16_t op, const double* values, int32_t count);
    bool WriteString(GFCFFDict& dict, uint16_t op, const char* text);
    bool WriteInteger(GFCFFDict& dict, uint16_t op, int64_t value, int64_t defaultValue);
    bool WriteReal(GFCFFDict& dict, uint16_t op, double value, double defaultValue);
    bool WriteFixed(GFCFFDict& dict, uint16_t op, int64_t value, int64_t defaultValue);
    bool WriteDeltaArray(GFCFFDict& dict, uint16_t op, const int16_t* values, int32_t count);
    bool WriteOperands(GFCFFDict& dict, uint16_t op, GBuffer operands, bool ok);
    bool WriteFontMatrix(GFCFFDict& top);
    bool WriteFontBBox(GFCFFDict& top);
    bool WriteEncoding(GFCFFDict& top);
    bool WriteGlyphs(GFCFFDict& top);
    bool WritePrivate(GFCFFDict& top);
    bool WriteFSType(GFCFFDict& top);
    void Fail(const GFCFFDict& dict, uint16_t op);
    // The number after /key in the clear-text part; false when there is
    // none.
    bool FindNumber(const char* key, double& value) const;
    bool FindNumbers(const char* key, double* values, int32_t count) const;

    FT_FaceRec_* face;
    GFCFFFontData* fontData;
    GFReportCFF report;
    GFCFFStandardStrings strings;
    // The clear-text part of the program, up to eexec.
    GBuffer clearText;
};
