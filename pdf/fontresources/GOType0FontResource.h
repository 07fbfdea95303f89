#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>

#include "base/core/GArray.h"
#include "base/core/GCharCode.h"
#include "base/core/GRef.h"
#include "pdf/fontresources/GOCIDMetricsTable.h"
#include "pdf/fontresources/GOFontResource.h"

class GFCIDToGIDMap;
class GFEncodingComposite;
class GFGlyph;
class GInStream;

// A composite (Type 0) font: one descendant CIDFont in DescendantFonts, an
// Encoding CMap (a predefined name or an embedded stream) and an optional
// ToUnicode. The composite encoding, the W and W2 tables and the CIDSet are
// read on first use and shared with clones; ReleaseFont drops them.
//
// W and W2 ranges stay ranges (CIDs 0 to 65535, at most 65,536 entries); a
// wrongly typed element keeps no table and raises on every call. At most
// 131,072 bytes of a CIDToGIDMap and 8,192 bytes of a CIDSet are decoded.
class GOType0FontResource : public GOFontResource {
public:
    // Descendant kinds.
    enum DescendantKind : int32_t { kOtherDescendant = 0, kCIDFontType0 = 1, kCIDFontType2 = 2 };
    // CanEmbed's reason when the Encoding CMap was not found.
    static constexpr int32_t kNoEncodingCMap = 3;
    static constexpr double kDefaultWidth = 1000;
    static constexpr double kDefaultVerticalAdvance = -1000;
    static constexpr double kDefaultVerticalOriginY = 880;
    static constexpr int32_t kMaxCIDSetBytes = 8192;

    using CIDSet = std::unordered_set<int32_t>;

    explicit GOType0FontResource(const GADict& dict);
    ~GOType0FontResource() override;

    // The font resource's kinds and the Type 0 font's.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's Type 0 font operation.
    void Accept(GOVisitor* visitor) override;
    int32_t GetFontType() const override { return kType0; }
    // The descendant's FontDescriptor (any object; the null object without
    // one).
    GAObject GetFontDescriptor() const override;
    GRef<GFEncoding> DoGetTextEncoding() const override;
    // A composite encoding only (2450 for any other, null included).
    void SetTextEncoding(GEncoding* encoding, bool force) override;
    // The base test, then kNoEncodingCMap when the encoding holds the empty
    // fallback CMap.
    bool CanEmbed(int32_t& reason) const override;
    bool IsVertical() const override;
    // CIDFontType0: an Identity CMap, else every CID of the CMap's range has
    // a code and that code a glyph. Other kinds: every glyph of the program
    // is reached by a code of the CMap (1114001 without a program).
    bool IsFullyEncoded() const override;
    int32_t GetCodeState(const GCharCode& code) const override;
    bool HasMissingCodes(const GBuffer& text) const override;
    // (w0, 0) of the code's CID (CID 0 for a code the CMap does not map);
    // (vx, vy) when vertical.
    void GetWidths(const GCharCode& code, double (&widths)[2]) const override;
    void ReleaseFont() override;
    // CIDFontType0: FontFile3; CIDFontType2: FontFile3, else FontFile2.
    bool GetFontFileStream(GAStream& stream) const override;
    // An installed CFF (CIDFontType0) or TrueType (CIDFontType2) font of the
    // stripped name; false on any error.
    bool FindInstalledFont(GFFont& font) const override;
    // The descendant's BaseFont without subset tags, as text.
    void GetStrippedFontName(GString& name) const override;
    // BaseFont of the font, of every descendant and FontName of their
    // descriptors; a font not embedded is released when its name changed.
    void SetFontName(const GString& name) override;
    // Writes the descriptor's CIDSet from the subset's glyphs.
    void UpdateGlyphSet(GFFontSubset& subset) override;
    // The base embeddings between the CIDToGIDMap of a TrueType descendant
    // (written first) and the Encoding CMap (embedded after, unless
    // Identity-H or Identity-V); the result tells whether Encoding now suits
    // an embedded font.
    bool EmbedFont() override;
    bool EmbedFontProgram(const GFFont& font) override;
    bool EmbedFontFileStream(const GAStream& stream) override;
    bool EmbedFontKeepingFormat() override;
    bool EmbedSubset(GFFontSubset& subset, const GString& name, const GAObject& stream) override;
    // The base unembedding; under a text of this font being walked whose
    // CIDs mean nothing without the program, the collection Adobe-Identity;
    // CIDToGIDMap removed, an embedded CMap that a predefined one equals
    // named again.
    bool Unembed() override;

    // The encoding read from the dictionaries, built on first use.
    const GFEncodingComposite& GetCompositeEncoding() const;
    // W, else DW. The object layer's wrong-type error for a W (or
    // DescendantFonts) that cannot be read, raised again on every call.
    double GetCIDWidth(int32_t cid) const;
    // DW, 1000 without a number.
    double GetDefaultWidth() const;
    // W2, else DW2 and half the CID's width; raises as GetCIDWidth.
    void GetVerticalMetrics(int32_t cid, double& w1y, double& vx, double& vy) const;
    double GetVerticalAdvance(int32_t cid) const;
    void GetVerticalOrigin(int32_t cid, double& vx, double& vy) const;
    // Element 1 of DW2, else -1000.
    double GetDefaultVerticalAdvance() const;
    // Element 0 of DW2, else 880.
    double GetDefaultVerticalOriginY() const;
    // The glyph's bounds, else the font box with the CID's width as right
    // edge and vy + w1y as bottom.
    void GetCIDGlyphBounds(int32_t cid, double& left, double& bottom, double& right, double& top) const;
    bool FindGlyphForCID(int32_t cid, GFGlyph& glyph) const;
    // The outline of the CID's glyph in glyph space; false without one.
    bool GetCIDOutline(int32_t cid, GPathBuffer& outline) const;
    // The codes of a string by the CMap's codespace and their CIDs (0 for a
    // code the CMap does not map); false when the bytes did not split
    // completely (the codes before the failure are given).
    bool SplitCodes(const GBuffer& text, GArray<GCharCode>& codes, GArray<int32_t>& cids) const;
    // kNoGlyph when the CMap has no code for the CID, else the code's state.
    int32_t GetCIDCodeState(int32_t cid) const;

    // The first element of DescendantFonts as a dictionary (the object
    // layer's wrong-type error otherwise).
    GADict GetDescendantFont() const;
    int32_t GetDescendantKind() const;
    void GetDescendantFontName(GBuffer& name, bool strip) const;
    void GetDescendantFontName(GString& name, bool strip) const;
    bool IsEncodingEmbedded() const;

    // The descriptor's CIDSet, read once: whether there is one, whether a
    // CID is in it, the set (null without one).
    bool HasCIDSet() const;
    bool IsCIDInCIDSet(int32_t cid) const;
    std::shared_ptr<const CIDSet> GetCIDSet() const;
    // Removes CIDSet; later queries answer as for a font without one.
    void RemoveCIDSet();

    // Installs the encoding and rewrites Encoding, ToUnicode, CIDSystemInfo,
    // the widths and CIDToGIDMap to match; the same encoding does nothing
    // unless force. 1114016 or 1114015 before anything is written when the
    // widths or the map cannot be made; 1122100 for a locked document.
    void ReplaceEncoding(GFEncodingComposite* encoding, bool force);
    // A new encoding of the predefined CMap of the name.
    void SetCMapName(const GString& name);
    // 0 horizontal, 1 vertical: the CMap of the other suffix ("-H", "-V"),
    // else Identity-H or Identity-V. 1114017 for another mode, 1114018 when
    // the mode could not be reached.
    void SetWritingMode(int32_t mode);

    // The bits of a CIDSet stream of the CIDs 0 to 65535 of a set.
    static GBuffer MakeCIDSetBytes(const CIDSet& cids);
    // The CIDs of CIDSet data, at most kMaxCIDSetBytes of it read.
    static std::shared_ptr<CIDSet> ReadCIDSet(GInStream& data);
    // The map of a CIDToGIDMap stream's decoded data, at most
    // GFCIDToGIDMap::kMaxBytes of it read.
    static std::unique_ptr<GFCIDToGIDMap> ReadCIDToGIDMap(GInStream& data);

    // The W and W2 tables, read once (the errors of GetCIDWidth).
    const GOCIDWidthTable& GetWidthTable() const;
    const GOCIDVerticalTable& GetVerticalTable() const;

protected:
    GOType0FontResource(const GOType0FontResource& source, GOCloneStrategy* strategy);

private:
    void LoadCIDSet() const;
    void WriteCIDToGIDMap();
    bool EmbedEncodingCMap();
    // Drops the width and vertical tables and their defaults.
    void DropMetrics();

    mutable GRef<GFEncodingComposite> encoding;
    mutable std::shared_ptr<const GOCIDWidthTable> widths;
    mutable std::shared_ptr<const GOCIDVerticalTable> vertical;
    mutable std::shared_ptr<const CIDSet> cidSet;
    mutable bool cidSetLoaded = false;
    mutable std::optional<double> defaultWidth;
    mutable std::optional<double> defaultVerticalAdvance;
    // The CMap's writing mode, read alone while the encoding is not built.
    mutable std::optional<bool> writingVertical;
};
