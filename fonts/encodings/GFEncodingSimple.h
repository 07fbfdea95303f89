#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GRef.h"
#include "fonts/encodings/GFEncoding.h"

class GSimpleEncoding;

// The encoding of a simple (single-byte) PDF font: each byte is one code. A
// code is resolved as the PDF font model says: the Differences first, then
// the base encoding ("StandardEncoding", "MacRomanEncoding",
// "WinAnsiEncoding", "MacExpertEncoding", "SymbolEncoding",
// "ZapfDingbatsEncoding", "BuiltInEncoding" for the font program's own, or
// "NoEncoding"), and the glyph of the resulting name comes from the font.
// Unicode values come from the glyph names, else from the font's glyph data;
// the ToUnicode map overrides them by the rules of GFEncoding.
//
// An optional glyph encoding (a second simple encoding, shared between this
// one and its copies) alone decides between codes and glyph indexes, while
// this one keeps the names and Unicode values: the form of a symbolic
// TrueType font whose PDF Encoding names other glyphs than its cmap.
//
// The glyph cache and the glyph-to-code map fill during lookups and empty on
// every change of the font, the base name, a Difference, the lookup mode or
// the glyph encoding (not on changes made directly in GetDifferences' map).
// One thread at a time, as every font encoding.
class GFEncodingSimple : public GFEncoding {
public:
    // The base name is "WinAnsiEncoding", resolved only once the font, the
    // base name or Reset is set.
    GFEncodingSimple();
    // Shares the font, the ToUnicode map, the base and the glyph encoding;
    // copies the rest.
    GFEncodingSimple(const GFEncodingSimple& other);
    GFEncodingSimple& operator=(const GFEncodingSimple&) = delete;
    ~GFEncodingSimple() override;

    // One one-byte code per byte; always true.
    bool SplitCharCodes(const GBuffer& text, GArray<GCharCode>& codes) const override;
    // "GFEncodingSimple".
    const GBuffer& GetName() const override;
    // Byte by byte as GFEncoding does, through a cache of each byte's text.
    int32_t ConvertTo(const GBuffer& text, const GEncoding* unicode, GBuffer& out) const override;

    GRef<GFEncoding> Clone() const override;
    // Also empties the Differences, sets the mode to 2 and the base to
    // "WinAnsiEncoding", and drops the glyph encoding.
    void Reset() override;
    // Resolves the base name again (the built-in encoding is the font's) and
    // binds the glyph encoding to the same font.
    void SetFont(const GFFont& font) override;
    void ClearFont() override;
    bool CodeToGID(const GCharCode& code, int32_t& gid) const override;
    // The lowest code of the glyph.
    bool GIDToCode(int32_t gid, GCharCode& code) const override;
    // Every code of the glyph, from 255 down.
    bool AppendCodesForGID(int32_t gid, GArray<GCharCode>& codes) const override;
    int32_t GetCodeStatus(const GCharCode& code) const override;
    // <00> to <FF>.
    void GetCodeSpaceRanges(GArray<GCharCodeRange>& ranges) const override;
    bool CodeToUnicodeOwn(const GCharCode& code, GBuffer& unicode) const override;
    bool UnicodeToCodeOwn(uint16_t unit, GBuffer& bytes) const override;
    bool CodeToGlyphNameOwn(const GCharCode& code, GBuffer& name) const override;
    void GlyphNameToCodeOwn(const GBuffer& name, GCharCode& code) const override;
    // By glyph names; a byte without one goes the general way, else becomes
    // the default code.
    int32_t ConvertFromSameKind(const GBuffer& text, const GFEncoding& source, GBuffer& out) const override;
    // The code of "question", else of ".notdef".
    bool GetDefaultCode(GCharCode& code) const override;

    // Through the glyph cache; the second form throws GFException 700050.
    virtual bool GetGlyphForByte(uint8_t byte, GFGlyph& glyph) const;
    virtual GFGlyph GetGlyphForByte(uint8_t byte) const;
    virtual bool GetGlyphByName(const GBuffer& name, GFGlyph& glyph) const;
    virtual GFGlyph GetGlyphByName(const GBuffer& name) const;
    virtual bool GlyphNameToByte(const GBuffer& name, uint8_t& byte) const;
    virtual bool ByteToGlyphName(uint8_t byte, GBuffer& name) const;

    // Any other name than the known ones leaves the encoding without base.
    void SetBaseEncodingName(const GBuffer& name);
    const GBuffer& GetBaseEncodingName() const { return baseEncodingName; }
    // The resolved base encoding, or null.
    const GEncoding* GetBaseEncoding() const { return baseEncoding.Get(); }

    void SetDifference(uint8_t code, const GBuffer& name);
    void RemoveDifference(uint8_t code);
    void ClearDifferences();
    bool HasDifferences() const { return !differences.IsEmpty(); }
    // Changes made in the map leave the glyph caches as they are; the text
    // of the codes is looked up afresh after the map was handed out.
    GHashMap<uint8_t, GBuffer>& GetDifferences() {
        ClearUnicodeCache();
        gidCache.fill(kGIDUnknown);
        return differences;
    }
    const GHashMap<uint8_t, GBuffer>& GetDifferences() const { return differences; }
    void ClearCaches();

    // Holds the encoding (or none) and binds it to this encoding's font.
    void SetGlyphEncoding(GRef<GFEncoding> encoding);
    GFEncoding* GetGlyphEncoding() const { return glyphEncoding.Get(); }
    // Handed to the font's lookups by name, of names and of Unicode values.
    void SetGlyphLookupMode(int32_t mode);
    int32_t GetGlyphLookupMode() const { return glyphLookupMode; }

    // The name the innermost glyph encoding's Differences, else its base
    // encoding (not a built-in one), give the byte.
    bool GetDifferenceGlyphName(uint8_t byte, GBuffer& name) const;

    // The shared built-in encodings, made by the font engine's start. A
    // setter adds a reference to the new one and releases the old one (null
    // empties the holder); getters hand out the pointer without a reference.
    static void SetSymbolEncoding(GSimpleEncoding* encoding);
    static GSimpleEncoding* GetSymbolEncoding();
    static void SetZapfDingbatsEncoding(GSimpleEncoding* encoding);
    static GSimpleEncoding* GetZapfDingbatsEncoding();
    // "MacRomanEncodingTT": MacRomanEncoding with the euro at 219, through
    // which the codes of Macintosh Roman cmaps read as Unicode.
    static void CreateMacRomanEncodingTT();
    static void ReleaseMacRomanEncodingTT();
    static GSimpleEncoding* GetMacRomanEncodingTT();

protected:
    void UnicodeMapChanged() override;

private:
    // What CodeToUnicode gave a byte, kept until a change the caches
    // depend on. The glyph encoding's font and changes are checked on every
    // conversion: a copy sharing it may bind it to another font, and its
    // owner may change it.
    struct UnicodeCache {
        GBuffer units[256];
        uint8_t state[256] = {};
        const void* glyphFont = nullptr;
        uint64_t glyphChanges = 0;
    };
    void ClearUnicodeCache() const;

    void ResolveBaseEncoding();
    void BuildBuiltInEncoding();
    // CodeToGID of a byte without the cache.
    bool LookUpGID(uint8_t byte, int32_t& gid) const;
    const GFEncodingSimple* InnermostGlyphEncoding() const;
    // The font whose glyph indexes CodeToGID gives: the innermost glyph
    // encoding's, else this one's; null without font.
    const GFFont* GlyphFont() const;

    GBuffer baseEncodingName;
    GRef<GEncoding> baseEncoding;
    GHashMap<uint8_t, GBuffer> differences;
    GArray<int32_t> builtInGIDs;
    GRef<GFEncoding> glyphEncoding;
    int32_t glyphLookupMode = 2;

    mutable GHashMap<int32_t, uint8_t> gidToCode;
    mutable bool gidToCodeBuilt = false;
    mutable std::array<GFGlyph, 256> glyphCache;
    // CodeToGID's answer by byte: a font's glyph lookup by name may walk
    // all its names.
    static constexpr int32_t kGIDUnknown = -2;
    static constexpr int32_t kGIDNone = -1;
    mutable std::array<int32_t, 256> gidCache = MakeGIDCache();
    static constexpr std::array<int32_t, 256> MakeGIDCache() {
        std::array<int32_t, 256> cache{};
        cache.fill(kGIDUnknown);
        return cache;
    }
    mutable std::unique_ptr<UnicodeCache> unicodeCache;
    // Counts the times the text cache was dropped.
    mutable uint64_t changes = 0;
};
