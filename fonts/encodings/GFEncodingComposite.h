#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/core/GPair.h"
#include "fonts/encodings/GFCIDToGIDMap.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/encodings/GFEncoding.h"

// The encoding of a composite (CID-keyed) font. Text splits into codes by
// the codespace of the encoding CMap, each code maps to a CID through it,
// and each CID to a glyph index of the font: through the CID-to-GID map when
// one is built, else by rules of the font's format and the collection
// (registry, ordering, supplement). Beside the encoding CMap it keeps the
// collection's CID-to-Unicode ("-UCS2") and Unicode-to-CID (UTF-16) CMaps,
// either of which may be empty.
//
// A new encoding holds the empty fallback: the CMap "OrvFB-Empty-H" without
// codespace or mappings, in the collection Orvanta-EmptyFallback-0. After
// Reset it holds no CMap until SetCMap, and what consults the CMap throws
// GFException 700010 meanwhile.
class GFEncodingComposite : public GFEncoding {
public:
    // Receives the (CID, GID) pairs of ProcessCIDs: each CID once, in
    // ascending order, each GID at least 1 and below the font's glyph count.
    // Runs on the caller's thread and must not change the encoding.
    class CIDGIDProcessor {
    public:
        virtual ~CIDGIDProcessor();
        virtual void Process(int32_t cid, int32_t gid) = 0;
    };

    // Writes each GID big-endian at offset 2 * CID of bytes it does not own
    // (GFCIDToGIDMap::kMaxBytes of them; CIDs are below 65,536).
    class CIDToGIDCreator : public CIDGIDProcessor {
    public:
        explicit CIDToGIDCreator(uint8_t* bytes) : bytes(bytes) {}
        void Process(int32_t cid, int32_t gid) override;

    private:
        uint8_t* bytes;
    };

    GFEncodingComposite();
    GFEncodingComposite(const GFEncodingComposite& other);
    GFEncodingComposite& operator=(const GFEncodingComposite& other);
    ~GFEncodingComposite() override;

    static const GBuffer& GetClassName();

    // The encoding CMap's split; false when some position is in no codespace.
    bool SplitCharCodes(const GBuffer& text, GArray<GCharCode>& codes) const override;
    const GBuffer& GetName() const override;
    bool IsNamed(const GBuffer& name) const override;
    // Measured as UTF-16 under a Unicode-based CMap.
    int32_t TextLength(const void* text) const override;

    GRef<GFEncoding> Clone() const override;
    // Also empties the three CMaps, the collection and the map record.
    void Reset() override;
    bool CodeToGID(const GCharCode& code, int32_t& gid) const override;
    // The code of the glyph's lowest CID, when that code maps back to it.
    bool GIDToCode(int32_t gid, GCharCode& code) const override;
    int32_t GetCodeStatus(const GCharCode& code) const override;
    // Those of the top CMap of the encoding CMap's usecmap chain.
    void GetCodeSpaceRanges(GArray<GCharCodeRange>& ranges) const override;
    int32_t GetWritingMode() const override;
    bool CodeToUnicodeOwn(const GCharCode& code, GBuffer& unicode) const override;
    bool UnicodeToCodeOwn(uint16_t unit, GBuffer& bytes) const override;
    bool CodeToGlyphNameOwn(const GCharCode& code, GBuffer& name) const override;
    void GlyphNameToCodeOwn(const GBuffer& name, GCharCode& code) const override;
    // Copies text between encodings of one CMap and collection, maps codes
    // by CID between CMaps of one collection, else converts as between
    // classes.
    int32_t ConvertFromSameKind(const GBuffer& text, const GFEncoding& source, GBuffer& out) const override;
    // Always a code: "?" under a Unicode-based CMap, else the code of the
    // collection's CID for "?", else the ToUnicode code of "?", else 0x0000.
    bool GetDefaultCode(GCharCode& code) const override;
    // In vertical writing over a TrueType font with a map record, codes whose
    // glyph has a vertical form become that form's code.
    void AdjustCodeBytes(GBuffer& bytes) const override;

    // The glyph of a CID (GID 0 when it has none); false without font.
    virtual bool FindGlyphForCID(int32_t cid, GFGlyph& glyph) const;
    // GFException 700050 when the glyph is not loaded.
    virtual GFGlyph GetGlyphForCID(int32_t cid) const;
    virtual bool GetCIDForCode(const GCharCode& code, int32_t& cid) const;
    virtual bool GetCodeForCID(int32_t cid, GCharCode& code) const;
    // Host-order UTF-16 of the CID's code; "?" and false without one.
    virtual bool GetUnicodeForCID(int32_t cid, GBuffer& unicode) const;
    virtual bool GetGlyphIndexForCID(int32_t cid, int32_t& gid) const;

    const GBuffer& GetRegistry() const { return registry; }
    const GBuffer& GetOrdering() const { return ordering; }
    int64_t GetSupplement() const { return supplement; }
    void GetCIDSystemInfo(GBuffer& registry, GBuffer& ordering, int64_t& supplement,
                          GFCMapUnicode& cidToUnicode, GFCMapCID& unicodeToCID) const;
    // Sets the collection and empties both ordering CMaps.
    void SetCIDSystemInfo(const GBuffer& registry, const GBuffer& ordering, int64_t supplement);
    void SetCIDSystemInfo(const GFCMapUnicode& cidToUnicode, const GFCMapCID& unicodeToCID,
                          const GBuffer& registry, const GBuffer& ordering, int64_t supplement);
    // The collection of the first CMap that is not empty, with both maps;
    // nothing when both are empty or that collection has no name.
    void SetOrderingCMaps(const GFCMapUnicode& cidToUnicode, const GFCMapCID& unicodeToCID);
    const GFCMapUnicode& GetCIDToUnicodeMap() const { return cidToUnicodeMap; }
    const GFCMapCID& GetUnicodeToCIDMap() const { return unicodeToCIDMap; }

    const GFCMapCID& GetCMap() const { return cmap; }
    // Leaves the use of the ToUnicode map undecided.
    void SetCMap(const GFCMapCID& cmap);
    // Orvanta-EmptyFallback-0.
    bool IsEmptyFallback() const;
    // The encoding CMap is the fallback "OrvFB-Empty-H".
    bool UsesEmptyFallbackCMap() const;
    // The collection is Adobe-Identity.
    bool IsAdobeIdentity() const;

    // The record or null; the encoding keeps it.
    const GFCIDToGIDMap* GetCIDToGIDMap() const { return cidToGIDMap.get(); }
    void SetCIDToGIDMap(std::unique_ptr<GFCIDToGIDMap> map);
    // Builds the record once, when a font is bound: identity for
    // Adobe-Identity unless forced, else the bytes ProcessCIDs gives.
    void CreateCIDToGIDMap(bool force);
    // Every CID that shows a glyph of the font, with its GID, in ascending
    // order; GFException 700021 without font.
    void ProcessCIDs(CIDGIDProcessor& processor) const;

private:
    bool IsUnicodeBased() const;
    // The font's glyph of a one-character host-order UTF-16 text.
    bool GlyphOfText(const GBuffer& unicode, int32_t& gid) const;
    // The CID of a glyph (the map record, else the font's rules).
    bool CIDOfGlyph(int32_t gid, int32_t& cid) const;
    int32_t VerticalForm(int32_t gid) const;

    GFCMapCID cmap;
    GBuffer registry;
    GBuffer ordering;
    int64_t supplement = 0;
    std::unique_ptr<GFCIDToGIDMap> cidToGIDMap;
    GFCMapUnicode cidToUnicodeMap;
    GFCMapCID unicodeToCIDMap;
};

// Walks the codes of a text in a composite encoding, for the subsetters. The
// encoding must outlive the iterator.
class GFCodeIterator {
public:
    GFCodeIterator(const GBuffer& text, const GFEncoding& encoding);
    GFCodeIterator(const GFCodeIterator& other) = default;
    GFCodeIterator& operator=(const GFCodeIterator& other) = default;

    void Reset() { index = -1; }
    // Steps to the next code; true while on one.
    bool Next();
    bool HasNext() const { return index + 1 < codes.GetCount(); }
    const GFEncoding& GetEncoding() const { return *encoding; }
    const GCharCode& GetCode() const { return codes[index]; }
    bool HasSplitFailed() const { return splitFailed; }
    // 0 for a code without glyph.
    int32_t GetGlyphIndex() const;
    GFGlyph GetGlyph() const;
    GPair<double, double> GetAdvance() const;

private:
    GArray<GCharCode> codes;
    int32_t index = -1;
    const GFEncoding* encoding;
    bool splitFailed;
};
