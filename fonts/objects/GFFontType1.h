#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFFontImp.h"

class GInStream;

// A Type 1 font over one FreeType face: plain (PFA or PFB), CID-keyed or an
// instance of a multiple-master font. It answers the italic angle (from the
// program, with its fraction, never scaled), the stems and ForceBold of the
// Private dictionary, the embedding permission (fsType 4 for a standard
// family name without /FSType) and hands out its program: the Type 1
// program itself, or bare CFF for multiple-master and CID-keyed fonts.
// Shared by handles on several threads: every use of the face takes the
// font's lock.
class GFFontType1Imp : public GFFontImp {
public:
    explicit GFFontType1Imp(std::unique_ptr<GFFreeTypeFace> face);
    ~GFFontType1Imp() override;

    const GName& GetType() const override;
    bool IsKindOf(const GName& kind) const override;
    double GetItalicAngle() const override;
    double GetStemH() const override;
    double GetStemV() const override;
    bool IsForceBold() const override;
    bool GetFSType(uint16_t& fsType) const override;
    void GetFontProgram(std::unique_ptr<GInStream>& program, GName& kind) const override;

    bool IsCIDKeyed() const;
    bool GetCIDSystemInfo(GBuffer& registry, GBuffer& ordering, int64_t& supplement) const;
    bool IsMultipleMaster() const;
    // The axes of a multiple-master font with the instance's coordinates.
    bool GetMMAxes(GArray<GBuffer>& names, GArray<int64_t>& minima, GArray<int64_t>& maxima,
                   GArray<int64_t>& coordinates) const;
};

// The handle of a Type 1 font: 700024 for a font of another kind, 700010 for
// a query on an empty handle.
class GFFontType1 : public GFFont {
public:
    GFFontType1();
    explicit GFFontType1(const GPathName& path);
    explicit GFFontType1(const GInStream& stream);
    explicit GFFontType1(std::unique_ptr<GBuffer> bytes);
    explicit GFFontType1(const GFParsedStream& other);
    GFFontType1(const GFFontType1& other);
    GFFontType1& operator=(const GFFontType1& other);
    ~GFFontType1() override;

    void Assign(const GFParsedStream& other) override;
    // Empty, or a Type 1 font.
    static bool IsTypeOf(const GFParsedStream& stream);
    GFFontType1Imp& GetFontImp() const;

    bool IsCIDFont() const;
    bool GetCIDSystemInfo(GBuffer& registry, GBuffer& ordering, int64_t& supplement) const;
    bool IsMultipleMaster() const;
    bool GetMMAxes(GArray<GBuffer>& names, GArray<int64_t>& minima, GArray<int64_t>& maxima,
                   GArray<int64_t>& coordinates) const;
    // A font of its own over this multiple-master font's program at the
    // design coordinates of the axes design names (the others at their
    // defaults); an empty handle for a font without masters. Coordinates
    // FreeType refuses throw GFFreeTypeException.
    GFFontType1 CreateInstance(const GHashMap<GBuffer, double>& design) const;
    // The lengths of the clear-text part, the eexec part and the trailer of
    // a Type 1 program (PFB segments or a PFA); false for anything else.
    static bool GetSegmentLengths(const GInStream& stream, int64_t& clear, int64_t& encrypted,
                                  int64_t& trailer);

private:
    void CheckType1();
};
