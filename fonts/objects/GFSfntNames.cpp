#include "fonts/objects/GFSfntNames.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <array>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GWinAnsiEncoding.h"
#include "base/platform/PMacPlatformEncoding.h"

namespace {

bool UTF16(const FT_SfntName& record, GString& text) {
    GBuffer units;
    const int32_t n = static_cast<int32_t>(record.string_len / 2);
    for (int32_t i = 0; i < n; ++i)
        units.AppendUInt16(static_cast<uint16_t>(record.string[2 * i] << 8 | record.string[2 * i + 1]));
    text = GString(units, GEncoding::GetUnicode(), false);
    return true;
}

bool Platform(uint32_t id, const FT_SfntName& record, GString& text) {
    GBuffer units;
    if (!GFSfnt::ConvertPlatformText(id, GBuffer(record.string, static_cast<int>(record.string_len)), units))
        return false;
    text = GString(units, GEncoding::GetUnicode(), false);
    return true;
}

// The PANOSE classification of 'OS/2', or null.
const FT_Byte* Panose(FT_Face face) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    return os2 && os2->version != 0xFFFF ? os2->panose : nullptr;
}

const TT_PCLT* Pclt(FT_Face face) {
    return static_cast<const TT_PCLT*>(FT_Get_Sfnt_Table(face, FT_SFNT_PCLT));
}

// The vendor registry: vendor IDs and their names. It lists no vendor yet.
struct Vendor {
    const char* id;
    const char* name;
};
constexpr std::array<Vendor, 0> kVendors{};

}  // namespace

bool GFSfnt::ConvertPlatformText(uint32_t encodingID, const GBuffer& bytes, GBuffer& units) {
    GPlatformEncodingFactory* factory = PMacPlatformEncodingFactory::Get();
    GPlatformEncoding* encoding = factory ? factory->GetEncoding(encodingID) : nullptr;
    return encoding && encoding->ConvertTo(bytes, GEncoding::GetUnicode(), units) == 1;
}

void GFSfnt::AddSfntFullNames(FT_FaceRec_* face, GArray<GString>& names) {
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName record;
        if (FT_Get_Sfnt_Name(face, i, &record) != 0) continue;
        if (record.name_id != TT_NAME_ID_FULL_NAME && record.name_id != 20) continue;
        GString text;
        if (GetSfntNameText(record, text)) names.AddUnique(text);
    }
}

bool GFSfnt::GetSfntNameText(const FT_SfntName_& record, GString& text) {
    if (record.platform_id == TT_PLATFORM_APPLE_UNICODE &&
        (record.encoding_id == 3 || record.encoding_id == 4))
        return UTF16(record, text);
    if (record.platform_id == TT_PLATFORM_MICROSOFT) {
        switch (record.encoding_id) {
            case TT_MS_ID_UNICODE_CS:
                return UTF16(record, text);
            case TT_MS_ID_SJIS:
                return Platform(PMacPlatformEncoding::kDOSJapanese, record, text);
            case TT_MS_ID_PRC:
                return Platform(PMacPlatformEncoding::kDOSChineseSimplified, record, text);
            default:
                return false;
        }
    }
    if (record.platform_id == TT_PLATFORM_MACINTOSH && record.encoding_id == TT_MAC_ID_ROMAN)
        return Platform(PMacPlatformEncoding::kMacRoman, record, text);
    return false;
}

bool GFSfnt::GetSfntItalicAngle(FT_FaceRec_* face, double& angle) {
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    if (!post) return false;
    angle = static_cast<double>(post->italicAngle) / 65536.0;
    return true;
}

bool GFSfnt::IsSfntSmallCap(FT_FaceRec_* face, bool& answer) {
    const FT_Byte* panose = Panose(face);
    if (!panose || panose[0] != 4 || panose[9] != 5) return false;
    answer = true;
    return true;
}

bool GFSfnt::IsSfntScript(FT_FaceRec_* face, bool& answer) {
    const FT_Byte* panose = Panose(face);
    if (panose && panose[0] == 3) {
        answer = true;
        return true;
    }
    if (const TT_PCLT* pclt = Pclt(face)) {
        const int s = pclt->SerifStyle & 0x0F;
        if (s <= 12) {
            answer = s >= 9;
            return true;
        }
    }
    return false;
}

bool GFSfnt::IsSfntSerif(FT_FaceRec_* face, bool& answer) {
    if (const FT_Byte* panose = Panose(face)) {
        if (panose[0] == 2 && panose[1] >= 2 && panose[1] <= 15) {
            answer = panose[1] <= 10;
            return true;
        }
        if (panose[0] == 4 && panose[5] >= 2 && panose[5] <= 16) {
            answer = panose[5] <= 10;
            return true;
        }
    }
    if (const TT_PCLT* pclt = Pclt(face)) {
        const int top = pclt->SerifStyle >> 6 & 3;
        if (top == 1 || top == 2) {
            answer = top == 2;
            return true;
        }
        const int s = pclt->SerifStyle & 0x0F;
        if (s <= 12) {
            answer = s >= 2 && s <= 8;
            return true;
        }
    }
    return false;
}

bool GFSfnt::GetSfntVendorName(FT_FaceRec_* face, GString& name) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (!os2) return false;
    const GString id(GBuffer(reinterpret_cast<const char*>(os2->achVendID), 4), GWinAnsiEncoding::Get(),
                     false);
    for (const Vendor& vendor : kVendors) {
        if (id == GString(vendor.id)) {
            name = GString(vendor.name);
            return true;
        }
    }
    return false;
}
