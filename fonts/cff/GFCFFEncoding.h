#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"

class GBuffer;
class GFCFFCharset;
class GFCFFData;
class GFCFFFontData;
class GFReport;

// The Encoding of one font of a parsed CFF program: the glyph and SID of
// each code, and the code of each glyph (the code set last when several
// reach it). Filled once by its constructor; errors leave it empty, warnings
// keep what could be read. One thread at a time.
class GFCFFEncoding {
public:
    GFCFFEncoding();
    // Reads the font's charset, and the Encoding when the report then holds
    // no error (errors from before count too).
    GFCFFEncoding(const GFCFFFontData& font, int32_t fontNumber, GFReport& report);
    GFCFFEncoding(const GFCFFFontData& font, int32_t fontNumber, GFReport& report, GFCFFCharset& charset);
    ~GFCFFEncoding();

    void Load(const GFCFFFontData& font, int32_t fontNumber, GFReport& report, GFCFFCharset& charset);
    // Predefined encoding 0 (Standard) or 1 (Expert).
    void LoadPredefined(GFCFFCharset& charset, int32_t number);
    void LoadCustom(const GFCFFFontData& font, GFCFFCharset& charset, const GFCFFData& data,
                    GFReport& report);
    void SetCode(int32_t gid, int32_t code, int32_t sid);

    bool FindCode(int32_t gid, int32_t& code) const;
    // -1 where a code has none.
    int32_t GetGID(int32_t code) const;
    int32_t GetSID(int32_t code) const;
    int32_t GetCodeCount() const { return codeToGID.GetCount(); }

private:
    GArray<int32_t> codeToGID;
    GArray<int32_t> codeToSID;
    GHashMap<int32_t, int32_t> gidToCode;
};

// The code byte and SID a glyph is to have in an Encoding being written.
struct GFCFFCodeAndSID {
    uint8_t code;
    int32_t sid;
};

// Encoding data for a map of glyph ID to (code, SID): for a map with no glyph
// above 0 the operand byte 139 (the Standard Encoding); otherwise format 0
// over glyphs 1 to 255, or format 1 ranges when a glyph among them has no
// code, which then gets a code no glyph of the map uses (never 0, which
// stays .notdef); glyphs from 256 on become supplements. False, out empty
// and 700319 to the report when given, for more than 255 supplements or a
// supplement's SID outside 0 to 65535.
bool GFCFFWriteEncoding(const GHashMap<int32_t, GFCFFCodeAndSID>& map, GBuffer& out,
                        GFReport* report = nullptr);
// FDSelect data in format 0 from one font-DICT number per glyph. False, out
// empty and 700319 to the report when given, for a number outside 0 to 255.
bool GFCFFWriteFDSelect0(const GArray<int32_t>& numbers, GBuffer& out, GFReport* report = nullptr);
