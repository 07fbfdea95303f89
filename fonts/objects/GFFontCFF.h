#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFFontImp.h"

class GInStream;

// A CFF font over one FreeType face: a bare CFF program ("FontCFF") or an
// OpenType font with a 'CFF ' table ("FontOTFCFF", a kind of FontCFF). It
// answers what any font answers; the handles add the CFF queries.
class GFFontCFFImp : public GFFontImp {
public:
    GFFontCFFImp(std::unique_ptr<GFFreeTypeFace> face, bool openType);
    ~GFFontCFFImp() override;

    const GName& GetType() const override;
    bool IsKindOf(const GName& kind) const override;

    bool IsCIDKeyed() const;
    bool GetROS(GBuffer& registry, GBuffer& ordering, int64_t& supplement) const;
    // The 'CFF ' table of an OpenType font, or the bare program.
    std::unique_ptr<GInStream> GetCFFTableStream() const;

private:
    bool openType;
};

// The handle of a CFF font: 700624 for a font of another kind (a handle
// that is no CFF font cannot stand for one), 700010 for a query on an empty
// handle.
class GFFontCFF : public GFFont {
public:
    GFFontCFF();
    explicit GFFontCFF(const GInStream& stream);
    explicit GFFontCFF(const GFParsedStream& other);
    GFFontCFF(const GFFontCFF& other);
    GFFontCFF& operator=(const GFFontCFF& other);
    ~GFFontCFF() override;

    void Assign(const GFParsedStream& other) override;
    static bool IsTypeOf(const GFParsedStream& stream);
    GFFontCFFImp& GetFontImp() const;
};

// The handle of an OpenType font with CFF outlines.
class GFFontOTFCFF : public GFFontCFF {
public:
    GFFontOTFCFF();
    explicit GFFontOTFCFF(const GFParsedStream& other);
    ~GFFontOTFCFF() override;

    void Assign(const GFParsedStream& other) override;
    static bool IsTypeOf(const GFParsedStream& stream);
    bool IsCIDKeyed() const;
    bool GetROS(GBuffer& registry, GBuffer& ordering, int64_t& supplement) const;
    std::unique_ptr<GInStream> GetCFFTableStream() const;
};
