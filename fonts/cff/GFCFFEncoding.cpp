#include "fonts/cff/GFCFFEncoding.h"

#include "base/core/GBuffer.h"
#include "fonts/cff/GFCFFCharset.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFNumbers.h"
#include "fonts/cff/GFCFFStandardData.h"
#include "fonts/encodings/GFReportCFF.h"
#include "fonts/objects/GFMessages.h"

namespace {

constexpr uint16_t kEncoding = 16;

}  // namespace

GFCFFEncoding::GFCFFEncoding() = default;

GFCFFEncoding::~GFCFFEncoding() = default;

GFCFFEncoding::GFCFFEncoding(const GFCFFFontData& font, int32_t fontNumber, GFReport& report) {
    GFCFFCharset charset(font, fontNumber, report);
    if (!report.HasErrors()) Load(font, fontNumber, report, charset);
}

GFCFFEncoding::GFCFFEncoding(const GFCFFFontData& font, int32_t fontNumber, GFReport& report,
                             GFCFFCharset& charset) {
    Load(font, fontNumber, report, charset);
}

void GFCFFEncoding::Load(const GFCFFFontData& font, int32_t n, GFReport& report, GFCFFCharset& charset) {
    GFReportCFF cff(&report, &font);
    const GFCFFDictIndex& tops = font.GetTopDictIndex();
    const GFCFFDict* top = tops.GetAt(n);
    if (!top) {
        cff.ReportObjectError(&tops, GFMessage::kIndexOutOfBounds);
        return;
    }
    const int32_t at = top->IndexOf(kEncoding);
    if (at < 0) {
        LoadPredefined(charset, 0);
        return;
    }
    const GFCFFObject* object = top->GetObject(at);
    if (!object || object->GetType() != kGFCFFData) {
        cff.ReportObjectError(object, GFMessage::kCorruptData);
        return;
    }
    const auto& data = *static_cast<const GFCFFData*>(object);
    if (top->GetValueKind(at) != kGFCFFOperands) {
        LoadCustom(font, charset, data, report);
        return;
    }
    int32_t number = -1;
    if (GFCFFGetInteger(data.GetBuffer(), number) && (number == 0 || number == 1)) {
        LoadPredefined(charset, number);
    } else {
        cff.ReportObjectError(object, GFMessage::kNotPredefinedEncoding);
    }
}

void GFCFFEncoding::LoadPredefined(GFCFFCharset& charset, int32_t t) {
    const uint16_t* table = GFCFFGetPredefinedTable(t);
    if (!table) return;
    for (int32_t code = 0; code < 256; ++code) {
        const int32_t s = table[code];
        codeToSID.Append(s);
        if (s != 0 || code == 0) {
            const int32_t g = charset.GetGID(s);
            codeToGID.Append(g);
            if (g >= 0) gidToCode.Set(g, code);
        } else {
            codeToGID.Append(-1);
        }
    }
}

void GFCFFEncoding::LoadCustom(const GFCFFFontData& font, GFCFFCharset& charset, const GFCFFData& object,
                               GFReport& report) {
    GFReportCFF cff(&report, &font);
    const GBuffer& data = object.GetBuffer();
    const auto* p = reinterpret_cast<const uint8_t*>(data.GetData());
    const int32_t length = data.GetLength();
    if (length == 0) {
        cff.ReportObjectError(&object, GFMessage::kNoDataFound);
        return;
    }
    const uint8_t format = p[0];
    if ((format & 0x7F) > 1) {
        cff.ReportObjectError(&object, GFMessage::kCorruptEncodingFormat);
        return;
    }
    SetCode(0, 0, 0);
    bool complete = true;
    int32_t end = 0;
    if ((format & 0x7F) == 0) {
        const int32_t nCodes = length > 1 ? p[1] : 0;
        int32_t present = nCodes;
        if (length < 2 + nCodes) {
            cff.ReportObjectWarning(&object, GFMessage::kNotEnoughData);
            present = length < 2 ? 0 : length - 2;
            complete = false;
        }
        for (int32_t i = 1; i <= present; ++i) SetCode(i, p[1 + i], charset.GetSID(i));
        end = 2 + nCodes;
    } else {
        const int32_t nRanges = length > 1 ? p[1] : 0;
        int32_t present = nRanges;
        if (length < 2 + 2 * nRanges) {
            cff.ReportObjectWarning(&object, GFMessage::kNotEnoughData);
            present = length < 2 ? 0 : (length - 2) / 2;
            complete = false;
        }
        int32_t glyph = 1;
        for (int32_t r = 0; r < present; ++r) {
            const int32_t first = p[2 + 2 * r];
            const int32_t left = p[3 + 2 * r];
            for (int32_t k = 0; k <= left; ++k, ++glyph)
                SetCode(glyph, (first + k) & 0xFF, charset.GetSID(glyph));
        }
        end = 2 + 2 * nRanges;
    }
    if (!(format & 0x80) || !complete) return;
    if (end >= length) {
        cff.ReportObjectWarning(&object, GFMessage::kNotEnoughData);
        return;
    }
    const int32_t nSups = p[end];
    int32_t present = nSups;
    if (length < end + 1 + 3 * nSups) {
        cff.ReportObjectWarning(&object, GFMessage::kNotEnoughData);
        present = (length - end - 1) / 3;
    }
    for (int32_t s = 0; s < present; ++s) {
        const uint8_t* sup = p + end + 1 + 3 * s;
        const int32_t sid = sup[1] << 8 | sup[2];
        SetCode(charset.GetGID(sid), sup[0], sid);
    }
}

void GFCFFEncoding::SetCode(int32_t gid, int32_t code, int32_t sid) {
    if (code < 0 || code > 255) return;
    while (codeToGID.GetCount() <= code) {
        codeToGID.Append(-1);
        codeToSID.Append(-1);
    }
    codeToGID[code] = gid;
    codeToSID[code] = sid;
    if (gid >= 0) gidToCode.Set(gid, code);
}

bool GFCFFEncoding::FindCode(int32_t gid, int32_t& code) const { return gidToCode.Find(gid, code); }

int32_t GFCFFEncoding::GetGID(int32_t code) const {
    return code >= 0 && code < codeToGID.GetCount() ? codeToGID[code] : -1;
}

int32_t GFCFFEncoding::GetSID(int32_t code) const {
    return code >= 0 && code < codeToSID.GetCount() ? codeToSID[code] : -1;
}

bool GFCFFWriteEncoding(const GHashMap<int32_t, GFCFFCodeAndSID>& map, GBuffer& out, GFReport* report) {
    out.SetLength(0);
    int32_t m = 0;
    bool used[256] = {};
    int32_t supplements = 0;
    bool badSID = false;
    map.ForEach([&](const int32_t& gid, const GFCFFCodeAndSID& entry) {
        if (gid > m) m = gid;
        if (gid >= 256) {
            ++supplements;
            badSID = badSID || entry.sid < 0 || entry.sid > 65535;
        }
        if (gid > 0 && gid < 256) used[entry.code] = true;
    });
    if (supplements > 255 || badSID) {
        if (report) report->AddErrorCode(GFMessage::kTooLarge);
        return false;
    }
    if (m == 0) {
        GFCFFAppendInteger(out, 0);
        return true;
    }
    const int32_t k = m + 1 < 256 ? m + 1 : 256;
    // The code of every glyph from 1 to k - 1; a glyph the map leaves out
    // takes the code after the glyph before it when no glyph of the map uses
    // it, else the lowest such code, so that no unmapped glyph takes code 0
    // or a mapped glyph's code.
    GArray<uint8_t> codes;
    bool gaps = false;
    used[0] = true;
    for (int32_t g = 1; g < k; ++g) {
        if (const GFCFFCodeAndSID* entry = map.Find(g)) {
            codes.Append(entry->code);
            continue;
        }
        gaps = true;
        int32_t code = g > 1 ? (codes[g - 2] + 1) & 0xFF : 1;
        if (used[code]) {
            code = 1;
            while (code < 256 && used[code]) ++code;
        }
        // With every code taken, the glyph repeats the code before it.
        if (code == 256) code = g > 1 ? codes[g - 2] : 1;
        used[code] = true;
        codes.Append(static_cast<uint8_t>(code));
    }
    if (!gaps) {
        out += '\0';
        out += static_cast<char>(k - 1);
        for (uint8_t code : codes) out += static_cast<char>(code);
    } else {
        out += '\1';
        out += '\0';
        int32_t ranges = 0;
        for (int32_t i = 0; i < codes.GetCount();) {
            int32_t left = 0;
            while (i + left + 1 < codes.GetCount() && left < 255 &&
                   codes[i + left + 1] == ((codes[i + left] + 1) & 0xFF))
                ++left;
            out += static_cast<char>(codes[i]);
            out += static_cast<char>(left);
            ++ranges;
            i += left + 1;
        }
        // Ranges never pass 255: each holds at least one of at most 255 glyphs.
        out.GetWritableData()[1] = static_cast<char>(ranges);
    }
    if (m > 255) {
        const int32_t countAt = out.GetLength();
        out += '\0';
        int32_t written = 0;
        map.ForEach([&](const int32_t& gid, const GFCFFCodeAndSID& entry) {
            if (gid < 256) return;
            out += static_cast<char>(entry.code);
            GFCFFAppendBigEndian(out, static_cast<uint64_t>(entry.sid), 2);
            ++written;
        });
        if (written > 0) {
            char* bytes = out.GetWritableData();
            bytes[0] = static_cast<char>(bytes[0] | 0x80);
            bytes[countAt] = static_cast<char>(written);
        } else {
            out.SetLength(countAt);
        }
    }
    return true;
}

bool GFCFFWriteFDSelect0(const GArray<int32_t>& numbers, GBuffer& out, GFReport* report) {
    out.SetLength(0);
    for (int32_t n : numbers) {
        if (n < 0 || n > 255) {
            if (report) report->AddErrorCode(GFMessage::kTooLarge);
            return false;
        }
    }
    out += '\0';
    for (int32_t n : numbers) out += static_cast<char>(n);
    return true;
}
