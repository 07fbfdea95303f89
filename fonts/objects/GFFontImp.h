#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "base/core/GRect.h"
#include "fonts/encodings/GFParsedStream.h"
#include "fonts/objects/GFGlyph.h"

class GBuffer;
class GCharCode;
class GInStream;
class GString;
struct FT_FaceRec_;
struct FT_StreamRec_;
class GFFreeTypeFace;

// The implementation behind a font handle: one FreeType face, owned, with
// the font's glyph cache and Unicode tables. The kinds of fonts (TrueType,
// Type 1) derive from it and replace its slots; this base answers for any
// face FreeType opens.
//
// A font may be shared by documents on several threads: every use of the
// face goes through the font's lock. Glyphs, names and tables are made on
// first use.
class GFFontImp : public GFParsedStreamImp {
public:
    explicit GFFontImp(std::unique_ptr<GFFreeTypeFace> face);
    ~GFFontImp() override;

    const GName& GetType() const override;
    bool IsKindOf(const GName& kind) const override;

    // The slots of a font, with the answers of any face.
    // The PostScript name ("" when the face has none).
    virtual void GetNames(GArray<GString>& names) const;
    virtual double GetItalicAngle() const;
    virtual bool IsSmallCap() const;
    virtual bool IsScript() const;
    virtual bool IsSerif() const;
    // 0 not symbolic, 1 symbolic with a Unicode map, 2 symbolic only.
    virtual int32_t GetSymbolicState() const;
    virtual double GetStemH() const;
    // An estimate from the glyph "I": the distance between its two longest
    // vertical lines, else its width; 100 without such a glyph.
    virtual double GetStemV() const;
    virtual bool IsForceBold() const;
    virtual bool GetVendorName(GString& name) const;
    virtual bool GetManufacturer(GString& name) const;
    virtual bool GetDesigner(GString& name) const;
    // The Notice of the PostScript font information.
    virtual bool GetNotice(GString& notice) const;
    // True and the value when the face has a fsType other than 0.
    virtual bool GetFSType(uint16_t& fsType) const;
    // The face's own name of the glyph, else one made from its Unicode value.
    virtual bool GetGlyphName(int32_t glyph, int32_t lookupMode, GBuffer& name) const;
    // 256 glyph indexes by code of the font's own encoding, -1 where none;
    // false (the base) when the font has none.
    virtual bool GetBuiltInEncoding(GArray<int32_t>& table) const;
    // The glyph of a name: FreeType's, else 0 for the name of glyph 0, else -1.
    virtual int32_t GetGlyphIndexFromName(const GBuffer& name, int32_t lookupMode) const;
    // A stream over the font program and its kind (this type's name).
    virtual void GetFontProgram(std::unique_ptr<GInStream>& program, GName& kind) const;
    // Through the font's Unicode tables; nothing while the font's Unicode
    // lookups are suspended.
    virtual bool GetGlyphIndexFromUnicode(uint32_t unicode, int32_t lookupMode, int32_t& glyph) const;
    virtual bool GetGlyphUnicodes(int32_t glyph, int32_t lookupMode, uint32_t& unicode) const;
    // Whether the glyph loads: the base loads it, a kind whose tables tell
    // answers from them without building the outline.
    virtual bool HasGlyph(int32_t glyph) const;

    // The glyph of an index (0 to the count - 1), from the cache or loaded.
    GFGlyph GetGlyph(int32_t glyph) const;
    // How many glyphs were loaded so far (a seam for tests of what loads).
    int32_t GetLoadedGlyphCount() const;
    // The face's PostScript name; empty when it has none.
    GString GetPostScriptName() const;
    // The Unicode value of the glyph's own name; false when it has none.
    bool GetGlyphNameUnicode(int32_t glyph, uint32_t& unicode) const;
    int32_t GetGlyphCount() const;
    // The face's metrics in 1/1000 em: its box (left, bottom, right, top),
    // ascender, descender, line height and underline position; the largest
    // advance, the widest glyph's when the face gives none.
    GRect GetBoundingBox() const;
    double GetAscent() const;
    double GetDescent() const;
    double GetLineHeight() const;
    double GetUnderlinePosition() const;
    double GetMaxAdvanceWidth() const;
    // The face's fixed-width flag and italic style flag.
    bool IsFixedPitch() const;
    bool IsItalic() const;
    // The face's family name; false when it has none.
    bool GetFamilyName(GString& name) const;
    FT_FaceRec_* GetFace() const;
    // The stream record the face reads: the font program's bytes.
    FT_StreamRec_* GetFaceStream() const;
    // 1, or 1000 / units per em.
    double GetEmScale() const { return emScale; }
    // Whether glyphs load scaled, at the pixel size set for the face.
    bool LoadsScaled() const { return scaled; }

    // The glyph's FreeType name: GFException 700050 outside the font, false
    // when the face has no glyph names.
    static bool GetFontGlyphName(FT_FaceRec_* face, int32_t glyph, GBuffer& name);
    // Adds the pairs of the face's selected map (Unicode, Apple Roman or
    // PRC) to the tables, keeping what the tables held before.
    static void AddCharMapEntries(FT_FaceRec_* face, GHashMap<uint32_t, int32_t>& codeToGlyph,
                                  GHashMap<int32_t, uint32_t>& glyphToCode);
    // Adds the Unicode values of the glyph names of glyphs the tables lack.
    static void AddGlyphNameEntries(FT_FaceRec_* face, GHashMap<uint32_t, int32_t>& codeToGlyph,
                                    GHashMap<int32_t, uint32_t>& glyphToCode);
    // 256 entries of -1, then the glyphs of the selected map's first block.
    static void FillBuiltInEncoding(FT_FaceRec_* face, GArray<int32_t>& table);
    // The registry, ordering and supplement of a CID-keyed face; false (the
    // outputs untouched) for any other.
    bool GetFaceCIDSystemInfo(GBuffer& registry, GBuffer& ordering, int64_t& supplement) const;
    // The big-endian UTF-16 code of a code point (2 or 4 bytes), and back.
    static GCharCode UnicodeCode(uint32_t value);
    static bool UnicodeValue(const GCharCode& code, uint32_t& value);

    // Holds the font's lock for a scope: every use of the face takes it
    // (the lock is recursive, so the font's own calls may run inside).
    class Lock {
    public:
        explicit Lock(const GFFontImp& font);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        const GFFontImp& font;
    };

protected:
    // Whether the index lies in the font (0 to the count - 1).
    bool IsGlyphIndex(int32_t glyph) const;

private:
    void BuildUnicodeTables() const;

    std::unique_ptr<GFFreeTypeFace> face;
    double emScale;
    bool scaled;
    struct State;
    std::unique_ptr<State> state;
};
