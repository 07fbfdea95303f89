#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "pdf/fontresources/GOSimpleFontResource.h"

// One instance of a multiple-master Type 1 font: BaseFont names the family
// followed by the instance's design coordinates, each after an underscore
// ("FamilyMM_366_465_11_"). Without an embedded program the installed
// master of the family gives the instance at those coordinates; the family
// alone is the name compared with installed fonts. Once a program is
// embedded the dictionary describes a plain Type 1 font, and its Subtype
// says so.
class GOMMFontResource : public GOSimpleFontResource {
public:
    // Axis name to design coordinate: "Weight", "Width", "Optical-Size" and
    // "Style", by position in the name.
    using DesignVector = GHashMap<GBuffer, int32_t>;

    explicit GOMMFontResource(const GADict& dict);
    ~GOMMFontResource() override;

    // The simple font's kinds and the multiple-master font's.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's multiple-master operation.
    void Accept(GOVisitor* visitor) override;
    int32_t GetFontType() const override { return kMultipleMaster; }

    // The base's embedding; Subtype becomes Type1 when the operation wrote
    // a program (a font-file stream is in the descriptor afterwards).
    bool EmbedFont() override;
    bool EmbedFontProgram(const GFFont& font) override;
    bool EmbedFontFileStream(const GAStream& stream) override;
    bool EmbedFontKeepingFormat() override;
    bool EmbedSubset(GFFontSubset& subset, const GString& name, const GAObject& stream) override;
    using GOFontResource::EmbedSubset;
    // FontFile3, else FontFile.
    bool GetFontFileStream(GAStream& stream) const override;
    // The installed master of the family, made the instance of the name's
    // coordinates.
    bool FindInstalledFont(GFFont& font) const override;
    // The family.
    void GetStrippedFontName(GString& name) const override;

    // The family and the design vector of the font's name (subset tag
    // stripped).
    void ParseInstanceName(GBuffer& family, DesignVector& vector) const;
    // The same for name bytes: the family is what comes before the first
    // underscore that has something before it (the whole name without
    // one); each underscore opens a coordinate, read as atol reads (0 for
    // no digits, saturated at the 32-bit range), stored for the first four.
    static void ParseInstanceName(const GBuffer& name, GBuffer& family, DesignVector& vector);

protected:
    GOMMFontResource(const GOMMFontResource& source, GOCloneStrategy* strategy);

    // The installed master of a family; false, font emptied, without one.
    virtual bool FindMaster(const GString& family, GFFont& master) const;
    // The master's instance at the coordinates (axes it does not name keep
    // the master's defaults); the font engine's exceptions pass.
    virtual bool MakeInstance(const GFFont& master, const DesignVector& vector, GFFont& instance) const;

private:
    // Subtype Type1, when a program is now embedded.
    void BecomeType1(bool wrote);
};
