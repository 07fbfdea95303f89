#include "fonts/objects/GFFontCFF.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H
#include FT_TRUETYPE_TABLES_H

#include "base/io/GInStream.h"
#include "fonts/encodings/GFFreeTypeStreamAdapter.h"
#include "fonts/encodings/GFMemoryInStream.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFFreeTypeFace.h"
#include "fonts/objects/GFMessages.h"

GFFontCFFImp::GFFontCFFImp(std::unique_ptr<GFFreeTypeFace> face, bool openType)
    : GFFontImp(std::move(face)), openType(openType) {}

GFFontCFFImp::~GFFontCFFImp() = default;

const GName& GFFontCFFImp::GetType() const {
    return openType ? GFStreamKind::FontOTFCFF() : GFStreamKind::FontCFF();
}

bool GFFontCFFImp::IsKindOf(const GName& kind) const {
    return (openType && kind == GFStreamKind::FontOTFCFF()) || kind == GFStreamKind::FontCFF() ||
           GFFontImp::IsKindOf(kind);
}

bool GFFontCFFImp::IsCIDKeyed() const {
    Lock lock(*this);
    FT_Bool cid = 0;
    return FT_Get_CID_Is_Internally_CID_Keyed(GetFace(), &cid) == 0 && cid;
}

bool GFFontCFFImp::GetROS(GBuffer& registry, GBuffer& ordering, int64_t& supplement) const {
    return GetFaceCIDSystemInfo(registry, ordering, supplement);
}

std::unique_ptr<GInStream> GFFontCFFImp::GetCFFTableStream() const {
    if (!openType)
        return std::make_unique<GFFreeTypeStreamAdapter>(GetFaceStream(),
                                                         GRef<const GFParsedStreamImp>(this));
    Lock lock(*this);
    const FT_ULong tag = FT_MAKE_TAG('C', 'F', 'F', ' ');
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(GetFace(), tag, 0, nullptr, &length) != 0 || length > INT32_MAX)
        throw GFException(GFMessage::kFormatNotSupported);
    auto bytes = std::make_unique<GBuffer>();
    bytes->SetLength(static_cast<int>(length));
    if (FT_Load_Sfnt_Table(GetFace(), tag, 0, reinterpret_cast<FT_Byte*>(bytes->GetWritableData()),
                           &length) != 0)
        throw GFException(GFMessage::kFormatNotSupported);
    return std::make_unique<GFMemoryInStream>(std::move(bytes));
}

GFFontCFF::GFFontCFF() = default;

GFFontCFF::GFFontCFF(const GInStream& stream) : GFFont(stream) {
    if (!IsEmpty() && !GetImplementation()->IsKindOf(GFStreamKind::FontCFF())) {
        SetImplementation(nullptr);
        throw GFException(GFMessage::kConvertToCFF);
    }
}

GFFontCFF::GFFontCFF(const GFParsedStream& other) { Assign(other); }

GFFontCFF::GFFontCFF(const GFFontCFF& other) = default;

GFFontCFF& GFFontCFF::operator=(const GFFontCFF& other) {
    Assign(other);
    return *this;
}

GFFontCFF::~GFFontCFF() = default;

void GFFontCFF::Assign(const GFParsedStream& other) {
    if (!IsTypeOf(other)) throw GFException(GFMessage::kConvertToCFF);
    GFFont::Assign(other);
}

bool GFFontCFF::IsTypeOf(const GFParsedStream& stream) {
    return stream.IsEmpty() || stream.GetImplementation()->IsKindOf(GFStreamKind::FontCFF());
}

GFFontCFFImp& GFFontCFF::GetFontImp() const {
    GFFontImp& imp = GFFont::GetFontImp();
    if (!imp.IsKindOf(GFStreamKind::FontCFF())) throw GFException(GFMessage::kConvertToCFF);
    return static_cast<GFFontCFFImp&>(imp);
}

GFFontOTFCFF::GFFontOTFCFF() = default;

GFFontOTFCFF::GFFontOTFCFF(const GFParsedStream& other) { Assign(other); }

GFFontOTFCFF::~GFFontOTFCFF() = default;

void GFFontOTFCFF::Assign(const GFParsedStream& other) {
    if (!IsTypeOf(other)) throw GFException(GFMessage::kFormatNotSupported);
    GFFont::Assign(other);
}

bool GFFontOTFCFF::IsTypeOf(const GFParsedStream& stream) {
    return stream.IsEmpty() || stream.GetImplementation()->IsKindOf(GFStreamKind::FontOTFCFF());
}

bool GFFontOTFCFF::IsCIDKeyed() const { return GetFontImp().IsCIDKeyed(); }

bool GFFontOTFCFF::GetROS(GBuffer& registry, GBuffer& ordering, int64_t& supplement) const {
    return GetFontImp().GetROS(registry, ordering, supplement);
}

std::unique_ptr<GInStream> GFFontOTFCFF::GetCFFTableStream() const {
    return GetFontImp().GetCFFTableStream();
}
