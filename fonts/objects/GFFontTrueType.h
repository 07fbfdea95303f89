#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFFontImp.h"

// A TrueType font (alone or a member of a collection). Its Unicode tables
// come from the cmap subtables in order of preference: Windows Unicode, else
// Macintosh Roman (kept apart in secondary tables when it disagrees with the
// Unicode subtables for more than 25 glyphs, or the font is a symbol font
// without them), then glyph names, other Unicode and PRC subtables, and the
// vertical forms, which take the value of their horizontal glyph. Lookup
// mode 0 asks the primary tables, 1 the secondary ones first, 2 the primary
// ones first. Everything is read once, on first use.
class GFFontTrueTypeImp : public GFFontImp {
public:
    explicit GFFontTrueTypeImp(std::unique_ptr<GFFreeTypeFace> face);
    ~GFFontTrueTypeImp() override;

    const GName& GetType() const override;
    bool IsKindOf(const GName& kind) const override;

    // The PostScript name, then the full names.
    void GetNames(GArray<GString>& names) const override;
    double GetItalicAngle() const override;
    bool IsSmallCap() const override;
    bool IsScript() const override;
    bool IsSerif() const override;
    // 2 with a Macintosh Roman or symbol subtable and no Unicode one, 1 with
    // both, else 0.
    int32_t GetSymbolicState() const override;
    bool GetVendorName(GString& name) const override;
    bool GetManufacturer(GString& name) const override;
    bool GetDesigner(GString& name) const override;
    bool GetNotice(GString& notice) const override;
    // The name of the glyph's Unicode value, else the font's own name.
    bool GetGlyphName(int32_t glyph, int32_t lookupMode, GBuffer& name) const override;
    // From the symbol subtable (its 0xF0xx codes for a symbol font), else
    // the Macintosh Roman subtable.
    bool GetBuiltInEncoding(GArray<int32_t>& table) const override;
    int32_t GetGlyphIndexFromName(const GBuffer& name, int32_t lookupMode) const override;
    // The font's bytes, a collection member rebuilt as a font of its own.
    void GetFontProgram(std::unique_ptr<GInStream>& program, GName& kind) const override;
    bool GetGlyphIndexFromUnicode(uint32_t unicode, int32_t lookupMode, int32_t& glyph) const override;
    bool GetGlyphUnicodes(int32_t glyph, int32_t lookupMode, uint32_t& unicode) const override;
    // A glyph loads when its 'glyf' record can be read as FreeType reads
    // it: locations outside the table give an empty glyph, a composite
    // must name glyphs of the font that load, none of them reaching it again.
    bool HasGlyph(int32_t glyph) const override;

    // Glyph to substitute; kind 1 holds the vertical forms, any other kind
    // nothing. Made on first request.
    const GHashMap<int32_t, int32_t>& GetSubstitutionMap(int32_t kind) const;
    bool HasSubstitutions(int32_t kind) const;
    // numTables of the 'cmap' header; 0 without a version 0 header.
    int32_t GetCMapTableCount() const;
    bool HasCharMap(int32_t platformID, int32_t encodingID) const;
    // Whether at least three quarters of the glyphs have names.
    bool HasGlyphNames() const;

private:
    void LoadCharMaps() const;
    void AddSubstituteUnicodes(int32_t kind) const;
    void LoadLocations() const;
    // The glyph's record; false when it is empty.
    bool ReadGlyph(int32_t glyph, GBuffer& record) const;
    // The components of the glyph's record, none for a simple or empty
    // glyph; false when the record is cut short.
    bool ReadComponents(int32_t glyph, GBuffer& record, std::vector<int32_t>& components) const;

    mutable bool locationsLoaded = false;
    // The 'loca' offsets in bytes, and the length of 'glyf'.
    mutable GArray<uint32_t> locations;
    mutable uint32_t glyfLength = 0;

    mutable int32_t glyphNameState = 1;
    mutable bool charMapsLoaded = false;
    mutable GHashMap<uint32_t, int32_t> primaryCodeToGlyph;
    mutable GHashMap<int32_t, uint32_t> primaryGlyphToCode;
    mutable GHashMap<uint32_t, int32_t> secondaryCodeToGlyph;
    mutable GHashMap<int32_t, uint32_t> secondaryGlyphToCode;
    mutable std::map<int32_t, std::unique_ptr<GHashMap<int32_t, int32_t>>> substitutionMaps;
};

// The handle of a TrueType font: every source that holds another kind of
// font gives GFException 700025.
class GFFontTrueType : public GFFont {
public:
    GFFontTrueType();
    explicit GFFontTrueType(const GPathName& path);
    explicit GFFontTrueType(const GInStream& stream);
    explicit GFFontTrueType(std::unique_ptr<GBuffer> bytes);
    explicit GFFontTrueType(const GFParsedStream& other);
    GFFontTrueType(const GFFontTrueType& other);
    GFFontTrueType& operator=(const GFFontTrueType& other);
    ~GFFontTrueType() override;

    void Assign(const GFParsedStream& other) override;
    // 700010 when empty.
    GFFontTrueTypeImp& GetTrueTypeImp() const;

    // The vertical form of a glyph in writing mode 1, else the glyph.
    uint32_t MapCharCode(uint32_t glyph, int32_t writingMode) const;
    bool HasVerticalGlyphs(int32_t writingMode) const;
    int32_t GetCMapTableCount() const;
    bool HasCharMap(int32_t platformID, int32_t encodingID) const;

    // Whether the handle is empty or holds a TrueType font.
    static bool IsTypeOf(const GFParsedStream& stream);

private:
    void CheckTrueType();
};
