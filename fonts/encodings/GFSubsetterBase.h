#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "base/core/GString.h"
#include "fonts/objects/GFFont.h"

class GBuffer;
class GCharCode;
class GInStream;
class GMD4;
class GName;
class GFReport;

// What a subsetter asks of the encoding of a text: how the text splits into
// codes, the glyph of each code, the kind of encoding and the font it is
// bound to. The font encodings answer it for the subsetters and the subset
// facade. An encoding is read by one thread at a time.
class GFSubsetEncoding {
public:
    enum Kind : int32_t { kOther = 0, kSimple = 1, kComposite = 2 };

    virtual ~GFSubsetEncoding();

    virtual int32_t GetKind() const = 0;
    // Appends the codes of the text; false when the text does not split
    // completely (the codes split before the failure are kept).
    virtual bool SplitCodes(const GBuffer& text, GArray<GCharCode>& codes) const = 0;
    // The glyph index of a code (for a composite encoding over a bare
    // CID-keyed CFF font the CID); 0 for a code without glyph.
    virtual int32_t CodeToGID(const GCharCode& code) const = 0;
    // The font the encoding is bound to; null when it has none.
    virtual const GFFont* GetFont() const = 0;

    // A simple encoding whose base encoding, or that of its glyph encoding,
    // is "BuiltInEncoding".
    virtual bool UsesBuiltInEncoding() const { return false; }
    // A composite encoding with a CID-to-GID map.
    virtual bool HasCIDToGIDMap() const { return false; }
    // The encoding maps codes to Unicode through a ToUnicode map.
    virtual bool HasUnicodeMap() const { return false; }
    // A composite encoding whose CMap's name holds "-UCS2-" or "-UTF16-".
    virtual bool IsCMapUnicodeBased() const { return false; }
};

// The interface through which the subset facade drives one font's
// subsetter: glyphs are collected from encoded texts, then the subset
// program is written once. A subsetter belongs to one thread.
class GFSubsetterBase {
public:
    explicit GFSubsetterBase(const GFFont& font);
    virtual ~GFSubsetterBase();
    GFSubsetterBase(const GFSubsetterBase&) = delete;
    GFSubsetterBase& operator=(const GFSubsetterBase&) = delete;

    // Adds the glyphs of the text's codes; false at the first problem.
    virtual bool AddGlyphs(const GBuffer& text, const GFSubsetEncoding& encoding, GFReport& report) = 0;
    virtual bool ContainsGlyph(int32_t glyph) const = 0;
    // The subset program under the name, and its kind; null when it cannot
    // be written (the reasons are in report).
    virtual std::unique_ptr<GInStream> WriteSubset(const GBuffer& name, GName& kind, GFReport& report) = 0;
    // Feeds "GID" and every glyph index of the subset, ascending, as 4 bytes
    // least significant first.
    virtual void AddFingerprint(GMD4& digest) const = 0;

    const GFFont& GetFont() const { return font; }
    // The tags given out in the caller's document (not owned; may be null).
    void SetUsedTags(GSet<GString>* tags) { usedTags = tags; }
    GSet<GString>* GetUsedTags() const { return usedTags; }
    void SetOption(int32_t value) { option = value; }
    int32_t GetOption() const { return option; }

protected:
    // Feeds "GID" and the ascending glyph indexes.
    static void AddGlyphIndexes(GMD4& digest, const GArray<int32_t>& glyphs);

private:
    GFFont font;
    GSet<GString>* usedTags;
    int32_t option;
};
