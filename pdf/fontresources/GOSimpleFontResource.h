#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GRef.h"
#include "pdf/fontresources/GOFontResource.h"

class GFEncodingSimple;
class GFGlyph;

// A font whose strings take one byte per code: its simple encoding, made on
// first use from Encoding, Differences, ToUnicode, the flags and the font
// program, and its 256 widths from FirstChar, LastChar, Widths and
// MissingWidth. Both are dropped by ReleaseFont and count as loaded data of
// the document's list of recent fonts. The TrueType, Type 1, multiple-master
// and Type 3 fonts derive from it.
class GOSimpleFontResource : public GOFontResource {
public:
    explicit GOSimpleFontResource(const GADict& dict);
    ~GOSimpleFontResource() override;

    // The font resource's kinds and the simple font's.
    const GOObjectKindSet& GetKindSet() const override;
    // The FontDescriptor entry, null when absent.
    GAObject GetFontDescriptor() const override;
    // The descriptor, made (filled from the encoding's program, with the
    // widths) when the font has none.
    GADict GetFontDescriptorDict() override;
    GRef<GFEncoding> DoGetTextEncoding() const override;
    // SetEncoding for a simple encoding; 2450 for none or another kind.
    void SetTextEncoding(GEncoding* encoding, bool force) override;
    using GOFontResource::SetTextEncoding;
    // Every glyph of a program of at most 256 glyphs has a code; true
    // without a program.
    bool IsFullyEncoded() const override;
    // The encoding's code status.
    int32_t GetCodeState(const GCharCode& code) const override;
    // No program, or some byte of text without a glyph.
    bool HasMissingCodes(const GBuffer& text) const override;
    // GetWidth of the code's low byte, and 0.
    void GetWidths(const GCharCode& code, double (&widths)[2]) const override;
    // The widths, the encoding, then the base's caches.
    void ReleaseFont() override;
    // BaseFont and the descriptor's FontName, then ReleaseFont.
    void SetFontName(const GString& name) override;
    // GetWidthAndBounds.
    void GetGlyphMetrics(int32_t code, double& width, GRect& box) const override;
    // The outline of the code's glyph.
    bool GetGlyphOutline(int32_t code, GPathBuffer& outline) const override;

    // The width of the code the encoding gives the glyph name;
    // GetMissingWidth without one.
    virtual double GetWidthForGlyphName(const GBuffer& glyphName) const;
    // The width table's entry of the code.
    virtual double GetWidth(uint8_t code) const;
    // GetGlyphBounds of the name's code; GetFontBBox without one (false
    // when that gives none either).
    virtual bool GetGlyphBoundsForGlyphName(const GBuffer& glyphName, GRect& box) const;
    // The glyph's box; else FontBBox (or box as passed) across 0 to the
    // code's width.
    virtual void GetGlyphBounds(uint8_t code, GRect& box) const;
    // The encoding's glyph of a glyph name; true when it loaded.
    virtual bool GetGlyphForGlyphName(const GBuffer& glyphName, GFGlyph& glyph) const;
    // The encoding's glyph of a code; true when it loaded.
    virtual bool GetGlyph(uint8_t code, GFGlyph& glyph) const;
    // The simple encoding, made on first use.
    virtual GRef<GFEncodingSimple> GetEncoding() const;
    // GetCodeState of the one-byte code.
    virtual int32_t GetCodeState(int32_t code) const;
    // Rewrites the dictionary for encoding (Widths, FirstChar, LastChar,
    // Encoding, ToUnicode) and takes it; nothing for null, or without force
    // for the font's own encoding. 1114016 when no widths can be made.
    // 1122100 (nothing changed) in a document that may not be modified.
    virtual void SetEncoding(GFEncodingSimple* encoding, bool force);
    // GetWidth, then GetGlyphBounds.
    virtual void GetWidthAndBounds(uint8_t code, double& width, GRect& box) const;
    // Sets encoding up from the dictionary's entries and its font program.
    virtual void ReadEncoding(GFEncodingSimple& encoding) const;
    // The descriptor's MissingWidth when it is a number, else 0.
    virtual double GetMissingWidth() const;

    uint8_t GetFirstChar() const;
    uint8_t GetLastChar() const;
    // The glyph names of the codes, once each, in the order of the codes.
    void GetGlyphNames(const GBuffer& codes, GArray<GBuffer>& names) const;
    void SetEncoding(GFEncodingSimple* encoding) { SetEncoding(encoding, false); }

protected:
    // The base's copy, with the width table copied and the encoding shared.
    GOSimpleFontResource(const GOSimpleFontResource& source, GOCloneStrategy* strategy);
    // The base's data, the widths or the encoding.
    bool HoldsLoadedData() const override;

private:
    void LoadWidths() const;
    // The standard font whose built-in metrics stand in for a font without
    // a program (Type 3 fonts excepted); -1 for none.
    int32_t StandardMetricsIndex() const;
    // The width of a code from the standard font's metrics, its glyph named
    // by names (null for the font's own encoding); false, width untouched,
    // where they have no answer.
    bool StandardWidth(const GFEncodingSimple* names, int32_t standard, uint8_t code, double& width) const;

    mutable bool widthsLoaded = false;
    mutable uint8_t firstCode = 0;
    mutable uint8_t lastCode = 255;
    mutable GArray<double> widthTable;
    mutable GRef<GFEncodingSimple> encoding;
};
