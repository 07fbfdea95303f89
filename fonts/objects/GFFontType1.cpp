#include "fonts/objects/GFFontType1.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_MULTIPLE_MASTERS_H
#include FT_TYPE1_TABLES_H
#include FT_CID_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GInStream.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFToCFF.h"
#include "fonts/cff/GFType1ToCFF.h"
#include "fonts/encodings/GFFreeTypeStreamAdapter.h"
#include "fonts/encodings/GFMemoryInStream.h"
#include "fonts/encodings/GFReport.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/encodings/GFStripperPFA.h"
#include "fonts/encodings/GFStripperPFB.h"
#include "fonts/objects/GFCIDFontProgram.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFFreeTypeFace.h"
#include "fonts/objects/GFMessages.h"
#include "fonts/objects/GFParsedStreamFactory.h"
#include "fonts/objects/GFType1FamilyNames.h"

namespace {

// The fsType of a font that says nothing and has a standard family name:
// preview-and-print embedding.
constexpr uint16_t kStandardFamilyFSType = 4;

// The first font dict of a CID-keyed font's program; false without one.
bool FirstFontDict(const GFFontType1Imp& font, GFCIDFontDict& dict) {
    GFFreeTypeStreamAdapter stream(font.GetFaceStream(), GRef<const GFParsedStreamImp>(&font));
    GBuffer program, chunk;
    while (stream.Read(chunk, 65536) > 0) program += chunk;
    GFCIDFontProgram cid;
    if (!cid.Read(program) || cid.fontDicts.IsEmpty()) return false;
    dict = cid.fontDicts[0];
    return true;
}

}  // namespace

GFFontType1Imp::GFFontType1Imp(std::unique_ptr<GFFreeTypeFace> face) : GFFontImp(std::move(face)) {}

GFFontType1Imp::~GFFontType1Imp() = default;

const GName& GFFontType1Imp::GetType() const { return GFStreamKind::FontType1(); }

bool GFFontType1Imp::IsKindOf(const GName& kind) const {
    return kind == GFStreamKind::FontType1() || GFFontImp::IsKindOf(kind);
}

bool GFFontType1Imp::IsCIDKeyed() const {
    const char* format = FT_Get_Font_Format(GetFace());
    return format && std::strcmp(format, "CID Type 1") == 0;
}

double GFFontType1Imp::GetItalicAngle() const {
    Lock lock(*this);
    PS_FontInfoRec info;
    if (FT_Get_PS_Font_Info(GetFace(), &info) != 0) return GFFontImp::GetItalicAngle();
    // FreeType keeps an integer; the program has the fraction. An angle is
    // never scaled.
    double angle;
    if (GFType1ToCFF::FindProgramNumber(GetFace(), "/ItalicAngle", angle) &&
        std::trunc(angle) == info.italic_angle)
        return angle;
    return static_cast<double>(info.italic_angle);
}

double GFFontType1Imp::GetStemH() const {
    GFCIDFontDict dict;
    if (IsCIDKeyed()) return FirstFontDict(*this, dict) ? dict.stdHW * GetEmScale() : GFFontImp::GetStemH();
    Lock lock(*this);
    PS_PrivateRec priv;
    if (FT_Get_PS_Font_Private(GetFace(), &priv) != 0) return GFFontImp::GetStemH();
    return priv.standard_width[0] * GetEmScale();
}

double GFFontType1Imp::GetStemV() const {
    GFCIDFontDict dict;
    if (IsCIDKeyed()) return FirstFontDict(*this, dict) ? dict.stdVW * GetEmScale() : GFFontImp::GetStemV();
    {
        Lock lock(*this);
        PS_PrivateRec priv;
        if (FT_Get_PS_Font_Private(GetFace(), &priv) == 0) return priv.standard_height[0] * GetEmScale();
    }
    return GFFontImp::GetStemV();
}

bool GFFontType1Imp::IsForceBold() const {
    GFCIDFontDict dict;
    if (IsCIDKeyed()) return FirstFontDict(*this, dict) ? dict.forceBold : GFFontImp::IsForceBold();
    Lock lock(*this);
    PS_PrivateRec priv;
    if (FT_Get_PS_Font_Private(GetFace(), &priv) != 0) return GFFontImp::IsForceBold();
    return priv.force_bold != 0;
}

bool GFFontType1Imp::GetFSType(uint16_t& fsType) const {
    if (GFFontImp::GetFSType(fsType)) return true;
    fsType = 0;
    const GString name = GetPostScriptName();
    const GBuffer bytes = name.ToBuffer(GEncoding::GetUTF8());
    if (bytes.GetLength() == 0 || !GFType1FamilyNames::Contains(bytes)) return false;
    fsType = kStandardFamilyFSType;
    return true;
}

void GFFontType1Imp::GetFontProgram(std::unique_ptr<GInStream>& program, GName& kind) const {
    Lock lock(*this);
    FT_Multi_Master master;
    const bool multipleMaster = FT_Get_Multi_Master(GetFace(), &master) == 0;
    if (!multipleMaster && !IsCIDKeyed()) {
        std::unique_ptr<GInStream> stream =
            std::make_unique<GFFreeTypeStreamAdapter>(GetFaceStream(), GRef<const GFParsedStreamImp>(this));
        std::unique_ptr<GInStream> probe = stream->Clone();
        probe->Reset();
        GBuffer head;
        if (probe->Read(head, 6) == 6 && static_cast<uint8_t>(head.GetData()[0]) == 0x80)
            stream = std::make_unique<GFStripperPFB>(std::move(stream));
        program = std::make_unique<GFStripperPFA>(std::move(stream));
        kind = GetType();
        return;
    }
    GFReportException report;
    GFType1ToCFF converter(GetFace());
    std::unique_ptr<GFCFFFontData> font = converter.Convert(&report, true, false);
    if (!font) throw GFException(GFMessage::kFormatNotSupported);
    GFCFFToCFF writer(font.get());
    std::unique_ptr<GFMemoryInStream> out;
    if (!writer.Write(out, &report)) throw GFException(GFMessage::kFormatNotSupported);
    program = std::move(out);
    kind = GFStreamKind::FontCFF();
}

bool GFFontType1Imp::GetCIDSystemInfo(GBuffer& registry, GBuffer& ordering, int64_t& supplement) const {
    return GetFaceCIDSystemInfo(registry, ordering, supplement);
}

bool GFFontType1Imp::IsMultipleMaster() const {
    Lock lock(*this);
    FT_MM_Var* var = nullptr;
    if (FT_Get_MM_Var(GetFace(), &var) != 0) return false;
    FT_Done_MM_Var(GetFace()->glyph->library, var);
    return true;
}

bool GFFontType1Imp::GetMMAxes(GArray<GBuffer>& names, GArray<int64_t>& minima, GArray<int64_t>& maxima,
                               GArray<int64_t>& coordinates) const {
    Lock lock(*this);
    FT_Face face = GetFace();
    FT_MM_Var* var = nullptr;
    if (FT_Get_MM_Var(face, &var) != 0) return false;
    names.SetSize(0);
    minima.SetSize(0);
    maxima.SetSize(0);
    coordinates.SetSize(0);
    GArray<FT_Fixed> design;
    design.SetSize(static_cast<int32_t>(var->num_axis));
    const bool haveDesign =
        var->num_axis == 0 || FT_Get_Var_Design_Coordinates(face, var->num_axis, design.GetData()) == 0;
    for (FT_UInt i = 0; i < var->num_axis; ++i) {
        const FT_Var_Axis& axis = var->axis[i];
        names.Append(GBuffer(axis.name ? axis.name : ""));
        minima.Append(axis.minimum >> 16);
        maxima.Append(axis.maximum >> 16);
        coordinates.Append((haveDesign ? design[static_cast<int32_t>(i)] : axis.def) >> 16);
    }
    FT_Done_MM_Var(face->glyph->library, var);
    return true;
}

// The handle.

GFFontType1::GFFontType1() = default;

GFFontType1::GFFontType1(const GPathName& path) : GFFont(path) { CheckType1(); }

GFFontType1::GFFontType1(const GInStream& stream) : GFFont(stream) { CheckType1(); }

GFFontType1::GFFontType1(std::unique_ptr<GBuffer> bytes) : GFFont(std::move(bytes)) { CheckType1(); }

GFFontType1::GFFontType1(const GFParsedStream& other) { Assign(other); }

GFFontType1::GFFontType1(const GFFontType1& other) = default;

GFFontType1& GFFontType1::operator=(const GFFontType1& other) {
    Assign(other);
    return *this;
}

GFFontType1::~GFFontType1() = default;

void GFFontType1::CheckType1() {
    if (!IsEmpty() && !GetImplementation()->IsKindOf(GFStreamKind::FontType1())) {
        SetImplementation(nullptr);
        throw GFException(GFMessage::kNotType1);
    }
}

void GFFontType1::Assign(const GFParsedStream& other) {
    if (!other.IsEmpty() && !other.GetImplementation()->IsKindOf(GFStreamKind::FontType1()))
        throw GFException(GFMessage::kNotType1);
    GFFont::Assign(other);
}

bool GFFontType1::IsTypeOf(const GFParsedStream& stream) {
    return stream.IsEmpty() || stream.GetImplementation()->IsKindOf(GFStreamKind::FontType1());
}

GFFontType1Imp& GFFontType1::GetFontImp() const {
    GFFontImp& imp = GFFont::GetFontImp();
    if (!imp.IsKindOf(GFStreamKind::FontType1())) throw GFException(GFMessage::kNotType1);
    return static_cast<GFFontType1Imp&>(imp);
}

bool GFFontType1::IsCIDFont() const {
    GBuffer registry, ordering;
    int64_t supplement;
    return GetFontImp().GetCIDSystemInfo(registry, ordering, supplement);
}

bool GFFontType1::GetCIDSystemInfo(GBuffer& registry, GBuffer& ordering, int64_t& supplement) const {
    return GetFontImp().GetCIDSystemInfo(registry, ordering, supplement);
}

bool GFFontType1::IsMultipleMaster() const { return GetFontImp().IsMultipleMaster(); }

GFFontType1 GFFontType1::CreateInstance(const GHashMap<GBuffer, double>& design) const {
    if (!IsMultipleMaster()) return GFFontType1();
    const GFFontType1Imp& master = GetFontImp();
    auto program = std::make_unique<GBuffer>();
    {
        GFFontImp::Lock lock(master);
        GFFreeTypeStreamAdapter stream(master.GetFaceStream(), GRef<const GFParsedStreamImp>(&master));
        GBuffer chunk;
        while (stream.Read(chunk, 65536) > 0) *program += chunk;
    }
    return GFFontType1(GFParsedStream(GFParsedStreamFactory::ParseInstance(std::move(program), design)));
}

bool GFFontType1::GetMMAxes(GArray<GBuffer>& names, GArray<int64_t>& minima, GArray<int64_t>& maxima,
                            GArray<int64_t>& coordinates) const {
    return GetFontImp().GetMMAxes(names, minima, maxima, coordinates);
}

namespace {
// The zeros of a Type 1 trailer.
constexpr int kTrailerZeros = 512;
}  // namespace

bool GFFontType1::GetSegmentLengths(const GInStream& stream, int64_t& clear, int64_t& encrypted,
                                    int64_t& trailer) {
    std::unique_ptr<GInStream> in = stream.Clone();
    in->Reset();
    GBuffer all, chunk;
    while (in->Read(chunk, 65536) > 0) all += chunk;
    const auto* bytes = reinterpret_cast<const uint8_t*>(all.GetData());
    const int64_t size = all.GetLength();
    if (size >= 6 && bytes[0] == 0x80) {
        // PFB: the ASCII, binary and ASCII segments, segments of one kind in
        // a row counted together.
        int64_t lengths[3] = {0, 0, 0};
        int32_t part = 0;
        int previous = 0;
        for (int64_t at = 0;;) {
            if (size - at < 2 || bytes[at] != 0x80) return false;
            const int type = bytes[at + 1];
            if (type == 3) break;
            if ((type != 1 && type != 2) || size - at < 6) return false;
            const int64_t length = int64_t{bytes[at + 2]} | int64_t{bytes[at + 3]} << 8 |
                                   int64_t{bytes[at + 4]} << 16 | int64_t{bytes[at + 5]} << 24;
            if (length > size - at - 6) return false;
            if (previous && type != previous && part < 2) ++part;
            previous = type;
            lengths[part] += length;
            at += 6 + length;
        }
        clear = lengths[0];
        encrypted = lengths[1];
        trailer = lengths[2];
        return clear > 0;
    }
    // PFA: the clear text up to the line end after eexec, the encrypted
    // part up to the zeros of the trailer.
    const int at = all.Find(GBuffer("eexec"));
    if (size < 2 || std::memcmp(all.GetData(), "%!", 2) != 0 || at < 0) return false;
    int end = at + 5;
    while (end < all.GetLength() && (all.GetData()[end] == '\r' || all.GetData()[end] == '\n' ||
                                     all.GetData()[end] == ' ' || all.GetData()[end] == '\t'))
        ++end;
    const int mark = all.Find(GBuffer("cleartomark"), end);
    // The trailer starts with the lines of zeros before cleartomark.
    int trailerAt = mark >= 0 ? mark : all.GetLength();
    for (;;) {
        int lineEnd = trailerAt;
        while (lineEnd > end && (all.GetData()[lineEnd - 1] == '\r' || all.GetData()[lineEnd - 1] == '\n'))
            --lineEnd;
        int lineStart = lineEnd;
        while (lineStart > end && all.GetData()[lineStart - 1] == '0') --lineStart;
        const bool zeros = lineStart < lineEnd && (lineStart == end || all.GetData()[lineStart - 1] == '\r' ||
                                                   all.GetData()[lineStart - 1] == '\n');
        if (!zeros) break;
        trailerAt = lineStart;
    }
    // Binary encrypted data may run straight into the zeros: 512 of them
    // before cleartomark make the trailer, whatever the line ends.
    int zerosAt = mark >= 0 ? mark : all.GetLength();
    int zeros = 0;
    for (int i = zerosAt; i > end && zeros < kTrailerZeros;) {
        const char c = all.GetData()[--i];
        if (c == '0') {
            ++zeros;
            zerosAt = i;
        } else if (c != '\r' && c != '\n' && c != ' ' && c != '\t') {
            break;
        }
    }
    if (zeros == kTrailerZeros && zerosAt < trailerAt) trailerAt = zerosAt;
    clear = end;
    encrypted = trailerAt - end;
    trailer = all.GetLength() - trailerAt;
    return true;
}
