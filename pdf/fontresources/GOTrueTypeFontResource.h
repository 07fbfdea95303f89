#pragma once

#include "pdf/fontresources/GOSimpleFontResource.h"

// A font of Subtype TrueType: its program is an OpenType FontFile3, else
// FontFile2, else an installed TrueType font of its name (for a standard
// name, of the names that stand in for it).
class GOTrueTypeFontResource : public GOSimpleFontResource {
public:
    explicit GOTrueTypeFontResource(const GADict& dict);
    ~GOTrueTypeFontResource() override;

    // The simple font's kinds and the TrueType font's.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's TrueType font operation.
    void Accept(GOVisitor* visitor) override;
    int32_t GetFontType() const override { return kTrueType; }
    // Never for a symbolic font.
    bool IsFullyEncoded() const override;
    // FontFile3 of Subtype OpenType, else FontFile2; FontFile is not read.
    bool GetFontFileStream(GAStream& stream) const override;
    // An installed TrueType font of the name or, for a standard name, of its
    // alternatives in table order.
    bool FindInstalledFont(GFFont& font) const override;

protected:
    GOTrueTypeFontResource(const GOTrueTypeFontResource& source, GOCloneStrategy* strategy);
};
