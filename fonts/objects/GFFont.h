#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GRect.h"
#include "fonts/encodings/GFParsedStream.h"
#include "fonts/objects/GFGlyph.h"

class GBuffer;
class GInStream;
class GString;
class GFFontImp;

// The handle of a font program: a parsed stream whose implementation is a
// font. Every call on an empty handle throws GFException 700010, on a stream
// that is no font 700022. Handles are values; a font they share may be used
// from several threads (the font locks its face).
class GFFont : public GFParsedStream {
public:
    GFFont();
    // Each parses its source: a missing file or a source of no known kind
    // gives an "Unknown" stream, and a stream that is not a font is dropped
    // with GFException 700022.
    explicit GFFont(const GPathName& path);
    explicit GFFont(const GInStream& stream);
    explicit GFFont(std::unique_ptr<GBuffer> bytes);
    // Shares another handle's stream; 700022 when it holds no font.
    explicit GFFont(const GFParsedStream& other);
    GFFont(const GFFont& other);
    GFFont& operator=(const GFFont& other);
    ~GFFont() override;

    // 700022 when other holds a stream that is not a font.
    void Assign(const GFParsedStream& other) override;
    GFFontImp& GetFontImp() const;

    void GetNames(GArray<GString>& names) const;
    double GetItalicAngle() const;
    bool IsSmallCap() const;
    bool IsScript() const;
    bool IsSerif() const;
    int32_t GetSymbolicState() const;
    double GetStemH() const;
    double GetStemV() const;
    bool IsForceBold() const;
    bool GetVendorName(GString& name) const;
    bool GetManufacturer(GString& name) const;
    bool GetDesigner(GString& name) const;
    bool GetNotice(GString& notice) const;
    bool GetFSType(uint16_t& fsType) const;
    bool GetGlyphName(int32_t glyph, int32_t lookupMode, GBuffer& name) const;
    bool GetBuiltInEncoding(GArray<int32_t>& table) const;
    int32_t GetGlyphIndexFromName(const GBuffer& name, int32_t lookupMode) const;
    // The font has a glyph of that name (a plain lookup, mode 0).
    bool HasGlyphName(const GBuffer& name) const;
    void GetFontProgram(std::unique_ptr<GInStream>& program, GName& kind) const;
    bool GetGlyphIndexFromUnicode(uint32_t unicode, int32_t lookupMode, int32_t& glyph) const;
    // The slot's answer, else the Unicode value of the glyph's name.
    bool GetGlyphUnicodes(int32_t glyph, int32_t lookupMode, uint32_t& unicode) const;

    // Whether the font's fsType allows a use: 0 any use, 1 embedding, 2
    // embedding for editing, 3 embedding as a subset, 4 installing. A font
    // without fsType allows every use, and so does every font while the
    // font engine does not apply embedding permissions.
    bool IsEmbeddingAllowed(int32_t use) const;
    // The face's PostScript name; empty when it has none.
    GString GetPostScriptName() const;
    int32_t GetGlyphCount() const;
    // Metrics and style flags of the face (GFFontImp's).
    GRect GetBoundingBox() const;
    double GetAscent() const;
    double GetDescent() const;
    double GetLineHeight() const;
    double GetUnderlinePosition() const;
    double GetMaxAdvanceWidth() const;
    bool IsFixedPitch() const;
    bool IsItalic() const;
    bool GetFamilyName(GString& name) const;
    // The glyph of an index, loaded once: GFException 700050 outside the
    // font. A glyph FreeType cannot load is an error glyph (IsLoaded false).
    GFGlyph GetGlyph(int32_t index) const;
    // Whether the glyph of an index would load, false outside the font:
    // a TrueType font answers from its tables without building the outline,
    // any other loads the glyph.
    bool HasGlyph(int32_t index) const;

    static const GName& GetKindName();

    // Whether fsType decides IsEmbeddingAllowed (the default); process-wide.
    static void SetEmbeddingPermissionsApplied(bool applied);
    static bool AreEmbeddingPermissionsApplied();

    // The rule of IsEmbeddingAllowed for one fsType value.
    static bool FSTypeAllows(uint16_t fsType, int32_t use);

private:
    void CheckFont();
};
