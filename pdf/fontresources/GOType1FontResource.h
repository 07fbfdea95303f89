#pragma once

#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GSet.h"
#include "pdf/fontresources/GOSimpleFontResource.h"

// A font of Subtype Type1, the standard fonts included: its program is the
// descriptor's FontFile3, else FontFile (never FontFile2), else an installed
// OpenType CFF or Type 1 font of its name. The descriptor's CharSet (the
// glyph names of a subset) is read once, written after subsetting and
// removed on request.
class GOType1FontResource : public GOSimpleFontResource {
public:
    using CharSet = GSet<GBuffer>;

    explicit GOType1FontResource(const GADict& dict);
    ~GOType1FontResource() override;

    // The simple font's kinds and the Type 1 font's.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's Type 1 font operation.
    void Accept(GOVisitor* visitor) override;
    int32_t GetFontType() const override { return kType1; }
    // CharSet of the glyph names the subset holds, sorted by their bytes;
    // .notdef, which every subset holds, goes unlisted.
    // 1122100 (nothing changed) in a document that may not be modified.
    void UpdateGlyphSet(GFFontSubset& subset) override;
    // The CharSet, then the simple font's caches.
    void ReleaseFont() override;
    // FontFile3, else FontFile.
    bool GetFontFileStream(GAStream& stream) const override;
    // An installed OpenType CFF font of the name, else a Type 1 font, else
    // for a standard name the same for its alternatives in table order.
    bool FindInstalledFont(GFFont& font) const override;

    // Whether the descriptor has a CharSet string.
    bool HasCharSet() const;
    // In the CharSet; ".notdef" always is when there is one.
    bool IsGlyphInCharSet(const GBuffer& glyphName) const;
    // The names of the CharSet, shared; null without one.
    std::shared_ptr<const CharSet> GetCharSet() const;
    // Removes CharSet from the descriptor. 1122100 (nothing changed) in a
    // document that may not be modified.
    void RemoveCharSet();
    // The name without its subset tag is a standard font's.
    bool IsStandardFont() const;

protected:
    GOType1FontResource(const GOType1FontResource& source, GOCloneStrategy* strategy);
    // The simple font's data or the CharSet.
    bool HoldsLoadedData() const override;

private:
    void LoadCharSet() const;

    mutable std::shared_ptr<const CharSet> charSet;
    mutable bool charSetLoaded = false;
};
