#include "fonts/objects/GFFont.h"

#include <atomic>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFFontImp.h"
#include "fonts/objects/GFMessages.h"

namespace {

std::atomic<bool> permissionsApplied{true};

constexpr uint16_t kRestricted = 0x0002;
constexpr uint16_t kPreviewAndPrint = 0x0004;
constexpr uint16_t kEditable = 0x0008;
constexpr uint16_t kNoSubsetting = 0x0100;
constexpr uint16_t kBitmapOnly = 0x0200;

}  // namespace

GFFont::GFFont() = default;

GFFont::GFFont(const GPathName& path) : GFParsedStream(path) { CheckFont(); }

GFFont::GFFont(const GInStream& stream) : GFParsedStream(stream) { CheckFont(); }

GFFont::GFFont(std::unique_ptr<GBuffer> bytes) : GFParsedStream(std::move(bytes)) { CheckFont(); }

GFFont::GFFont(const GFParsedStream& other) { Assign(other); }

GFFont::GFFont(const GFFont& other) = default;

GFFont& GFFont::operator=(const GFFont& other) {
    Assign(other);
    return *this;
}

GFFont::~GFFont() = default;

void GFFont::CheckFont() {
    if (!IsEmpty() && !GetImplementation()->IsKindOf(GetKindName())) {
        SetImplementation(nullptr);
        throw GFException(GFMessage::kFormatNotSupported);
    }
}

void GFFont::Assign(const GFParsedStream& other) {
    if (!other.IsEmpty() && !other.GetImplementation()->IsKindOf(GetKindName()))
        throw GFException(GFMessage::kFormatNotSupported);
    GFParsedStream::Assign(other);
}

GFFontImp& GFFont::GetFontImp() const {
    GFParsedStreamImp& imp = CheckedImp();
    if (!imp.IsKindOf(GetKindName())) throw GFException(GFMessage::kFormatNotSupported);
    return static_cast<GFFontImp&>(imp);
}

const GName& GFFont::GetKindName() { return GFStreamKind::Font(); }

void GFFont::GetNames(GArray<GString>& names) const { GetFontImp().GetNames(names); }
double GFFont::GetItalicAngle() const { return GetFontImp().GetItalicAngle(); }
bool GFFont::IsSmallCap() const { return GetFontImp().IsSmallCap(); }
bool GFFont::IsScript() const { return GetFontImp().IsScript(); }
bool GFFont::IsSerif() const { return GetFontImp().IsSerif(); }
int32_t GFFont::GetSymbolicState() const { return GetFontImp().GetSymbolicState(); }
double GFFont::GetStemH() const { return GetFontImp().GetStemH(); }
double GFFont::GetStemV() const { return GetFontImp().GetStemV(); }
bool GFFont::IsForceBold() const { return GetFontImp().IsForceBold(); }
bool GFFont::GetVendorName(GString& name) const { return GetFontImp().GetVendorName(name); }
bool GFFont::GetManufacturer(GString& name) const { return GetFontImp().GetManufacturer(name); }
bool GFFont::GetDesigner(GString& name) const { return GetFontImp().GetDesigner(name); }
bool GFFont::GetNotice(GString& notice) const { return GetFontImp().GetNotice(notice); }
bool GFFont::GetFSType(uint16_t& fsType) const { return GetFontImp().GetFSType(fsType); }

bool GFFont::GetGlyphName(int32_t glyph, int32_t lookupMode, GBuffer& name) const {
    return GetFontImp().GetGlyphName(glyph, lookupMode, name);
}

bool GFFont::GetBuiltInEncoding(GArray<int32_t>& table) const {
    return GetFontImp().GetBuiltInEncoding(table);
}

int32_t GFFont::GetGlyphIndexFromName(const GBuffer& name, int32_t lookupMode) const {
    return GetFontImp().GetGlyphIndexFromName(name, lookupMode);
}

bool GFFont::HasGlyphName(const GBuffer& name) const { return GetGlyphIndexFromName(name, 0) >= 0; }

void GFFont::GetFontProgram(std::unique_ptr<GInStream>& program, GName& kind) const {
    GetFontImp().GetFontProgram(program, kind);
}

bool GFFont::GetGlyphIndexFromUnicode(uint32_t unicode, int32_t lookupMode, int32_t& glyph) const {
    return GetFontImp().GetGlyphIndexFromUnicode(unicode, lookupMode, glyph);
}

bool GFFont::GetGlyphUnicodes(int32_t glyph, int32_t lookupMode, uint32_t& unicode) const {
    GFFontImp& imp = GetFontImp();
    return imp.GetGlyphUnicodes(glyph, lookupMode, unicode) || imp.GetGlyphNameUnicode(glyph, unicode);
}

bool GFFont::FSTypeAllows(uint16_t fsType, int32_t use) {
    if (use == 0 || fsType == 0) return use >= 0 && use <= 4;
    // Among the usage bits the least restrictive one counts.
    const bool restrictedAlone = (fsType & kRestricted) && !(fsType & (kPreviewAndPrint | kEditable));
    const bool previewOnly = (fsType & kPreviewAndPrint) && !(fsType & kEditable);
    switch (use) {
        case 1:
            return !restrictedAlone && !(fsType & kBitmapOnly);
        case 2:
            return !restrictedAlone && !previewOnly && !(fsType & kBitmapOnly);
        case 3:
            return !(fsType & (kRestricted | kNoSubsetting | kBitmapOnly));
        default:
            return false;
    }
}

bool GFFont::IsEmbeddingAllowed(int32_t use) const {
    uint16_t fsType = 0;
    if (!GetFSType(fsType) || !AreEmbeddingPermissionsApplied()) return use >= 0 && use <= 4;
    return FSTypeAllows(fsType, use);
}

GString GFFont::GetPostScriptName() const { return GetFontImp().GetPostScriptName(); }

int32_t GFFont::GetGlyphCount() const { return GetFontImp().GetGlyphCount(); }
GRect GFFont::GetBoundingBox() const { return GetFontImp().GetBoundingBox(); }
double GFFont::GetAscent() const { return GetFontImp().GetAscent(); }
double GFFont::GetDescent() const { return GetFontImp().GetDescent(); }
double GFFont::GetLineHeight() const { return GetFontImp().GetLineHeight(); }
double GFFont::GetUnderlinePosition() const { return GetFontImp().GetUnderlinePosition(); }
double GFFont::GetMaxAdvanceWidth() const { return GetFontImp().GetMaxAdvanceWidth(); }
bool GFFont::IsFixedPitch() const { return GetFontImp().IsFixedPitch(); }
bool GFFont::IsItalic() const { return GetFontImp().IsItalic(); }
bool GFFont::GetFamilyName(GString& name) const { return GetFontImp().GetFamilyName(name); }

GFGlyph GFFont::GetGlyph(int32_t index) const { return GetFontImp().GetGlyph(index); }

bool GFFont::HasGlyph(int32_t index) const { return GetFontImp().HasGlyph(index); }

void GFFont::SetEmbeddingPermissionsApplied(bool applied) { permissionsApplied = applied; }

bool GFFont::AreEmbeddingPermissionsApplied() { return permissionsApplied; }
