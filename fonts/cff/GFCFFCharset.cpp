#include "fonts/cff/GFCFFCharset.h"

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GLocalizedString.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFNumbers.h"
#include "fonts/cff/GFCFFStandardData.h"
#include "fonts/encodings/GFReportCFF.h"
#include "fonts/objects/GFMessages.h"

namespace {

constexpr uint16_t kCharStrings = 17;
constexpr uint16_t kCharset = 15;

uint32_t Be16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }

// The number of runs of SIDs each one above the previous, from GID 1 on,
// a run holding at most limit SIDs (0: no limit).
int64_t Runs(const GArray<int32_t>& sids, int64_t limit) {
    int64_t runs = 0;
    int64_t length = 0;
    for (int32_t g = 1; g < sids.GetCount(); ++g) {
        if (length > 0 && sids[g] == sids[g - 1] + 1 && (limit == 0 || length < limit)) {
            ++length;
        } else {
            ++runs;
            length = 1;
        }
    }
    return runs;
}

}  // namespace

GFCFFCharset::GFCFFCharset() = default;

GFCFFCharset::~GFCFFCharset() = default;

GFCFFCharset::GFCFFCharset(const GFCFFFontData& font, int32_t fontIndex, GFReport& report) {
    GFReportCFF cff(&report, &font);
    const GFCFFDictIndex& tops = font.GetTopDictIndex();
    const GFCFFDict* top = tops.GetAt(fontIndex);
    if (!top) {
        cff.ReportObjectError(&tops, GFMessage::kIndexOutOfBounds);
        return;
    }
    const int32_t stringsAt = top->IndexOf(kCharStrings);
    if (stringsAt < 0) {
        cff.ReportObjectError(nullptr, GFMessage::kNoCharStrings);
        return;
    }
    const GFCFFObject* strings = top->GetObject(stringsAt);
    if (!strings || strings->GetType() != kGFCFFIndex) {
        cff.ReportObjectError(strings, GFMessage::kCorruptIndex);
        return;
    }
    const int32_t glyphCount = static_cast<const GFCFFIndex*>(strings)->GetIndexCount();
    const int32_t charsetAt = top->IndexOf(kCharset);
    if (charsetAt < 0) {
        SetPredefined(0, glyphCount, report);
        return;
    }
    const GFCFFObject* object = top->GetObject(charsetAt);
    if (!object || object->GetType() != kGFCFFData) {
        cff.ReportObjectWarning(object, GFMessage::kCorruptData);
        return;
    }
    const GBuffer& data = static_cast<const GFCFFData*>(object)->GetBuffer();
    if (data.GetLength() == 0) {
        cff.ReportObjectWarning(object, GFMessage::kNotEnoughData);
        return;
    }
    int32_t predefined = 0;
    if (GFCFFGetInteger(data, predefined)) {
        if (predefined >= 0 && predefined <= 2) {
            SetPredefined(predefined, glyphCount, report);
        } else {
            GFCFFReportErrorArg(cff, object, GFMessage::kNotPredefinedCharset, predefined);
        }
        return;
    }
    const int32_t length = data.GetLength();
    // The format byte alone is the whole charset of a font of .notdef only.
    if (length == 1 && glyphCount != 1) {
        cff.ReportObjectError(object, GFMessage::kNotEnoughData);
        return;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(data.GetData());
    sids.Append(0);
    int32_t end = 1;
    const uint8_t format = p[0];
    if (format == 0) {
        const int64_t wanted = 2 * static_cast<int64_t>(glyphCount) - 1;
        const int32_t used = wanted < length ? static_cast<int32_t>(wanted < 1 ? 1 : wanted) : length;
        if (wanted > length) cff.ReportObjectWarning(object, GFMessage::kNotEnoughData);
        for (; end + 2 <= used; end += 2) sids.Append(static_cast<int32_t>(Be16(p + end)));
    } else if (format == 1 || format == 2) {
        const int32_t size = format == 1 ? 3 : 4;
        while (end + size <= length && sids.GetCount() < glyphCount) {
            const int32_t first = static_cast<int32_t>(Be16(p + end));
            const int32_t left = static_cast<int32_t>(format == 1 ? p[end + 2] : Be16(p + end + 2));
            for (int32_t i = 0; i <= left; ++i) sids.Append(first + i);
            end += size;
        }
    } else {
        GFCFFReportWarningArg(cff, object, GFMessage::kUnsupportedFormat, format);
    }
    if (sids.GetCount() == glyphCount) {
        if (end != length) cff.ReportObjectWarning(object, GFMessage::kDataAfterObject);
    } else {
        cff.ReportObjectWarning(object, GFMessage::kWrongCharsetCount);
    }
}

void GFCFFCharset::SetPredefined(int32_t id, int32_t glyphCount, GFReport& report) {
    gidBySid.RemoveAll();
    reverseBuilt = false;
    sids.SetSize(0);
    if (id < 0 || id > 2) {
        GLocalizedString message(GFMessage::kNotPredefinedCharset);
        message.AddIntArgument(id);
        report.AddError(message);
        return;
    }
    const uint16_t* table = GFCFFGetPredefinedTable(id + 2);
    const int32_t size = GFCFFGetPredefinedTableSize(id + 2);
    if (size < glyphCount) {
        GFCFFAddErrorWithArgs(report, GFMessage::kPredefinedCharsetTooShort, GBuffer(id),
                              GBuffer(glyphCount));
        return;
    }
    for (int32_t g = 0; g < glyphCount; ++g) sids.Append(table[g]);
}

int32_t GFCFFCharset::GetSID(int32_t gid) const { return gid >= 0 && gid < sids.GetCount() ? sids[gid] : -1; }

int32_t GFCFFCharset::GetGID(int32_t sid) {
    if (!reverseBuilt) {
        for (int32_t g = sids.GetCount(); g-- > 0;) {
            if (sids[g] >= 0) gidBySid.Set(sids[g], g);
        }
        reverseBuilt = true;
    }
    if (sid < 0) return -1;
    const int32_t* gid = gidBySid.Find(sid);
    return gid ? *gid : -1;
}

int32_t GFCFFChooseCharsetFormat(const GArray<int32_t>& sids) {
    const int64_t n = sids.GetCount();
    if (n < 2) return -1;
    const int64_t size0 = 2 * n - 1;
    const int64_t size1 = 1 + 3 * Runs(sids, 256);
    const int64_t size2 = 1 + 4 * Runs(sids, 0);
    if (size1 >= size0) return size2 < size0 ? 2 : 0;
    return size2 < size1 ? 2 : 1;
}

bool GFCFFWriteCharset(const GArray<int32_t>& sids, GBuffer& out, GFReport* report) {
    out.SetLength(0);
    for (int32_t g = 1; g < sids.GetCount(); ++g) {
        if (sids[g] < 0 || sids[g] > 65535) {
            if (report) report->AddErrorCode(GFMessage::kTooLarge);
            return false;
        }
    }
    const int32_t format = GFCFFChooseCharsetFormat(sids);
    if (format < 0) {
        GFCFFAppendInteger(out, 0);
        return true;
    }
    out += static_cast<char>(format);
    if (format == 0) {
        for (int32_t g = 1; g < sids.GetCount(); ++g)
            GFCFFAppendBigEndian(out, static_cast<uint64_t>(sids[g]), 2);
        return true;
    }
    const int32_t limit = format == 1 ? 256 : 65536;
    for (int32_t g = 1; g < sids.GetCount();) {
        int32_t length = 1;
        while (g + length < sids.GetCount() && length < limit && sids[g + length] == sids[g + length - 1] + 1)
            ++length;
        GFCFFAppendBigEndian(out, static_cast<uint64_t>(sids[g]), 2);
        GFCFFAppendBigEndian(out, static_cast<uint64_t>(length - 1), format == 1 ? 1 : 2);
        g += length;
    }
    return true;
}

void GFCFFAddErrorWithArgs(GFReport& report, int32_t code, const GBuffer& first, const GBuffer& second) {
    GLocalizedString message(code);
    message.AddStringArgument(GString::FromUTF8(first.GetData(), first.GetLength()));
    message.AddStringArgument(GString::FromUTF8(second.GetData(), second.GetLength()));
    report.AddError(message);
}
