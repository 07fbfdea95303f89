#include "fonts/encodings/GFSubsetterCFF.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>

#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/core/GMD4.h"
#include "base/core/GName.h"
#include "fonts/cff/GFCFFCharStringToType2.h"
#include "fonts/cff/GFCFFCharStringTracker.h"
#include "fonts/cff/GFCFFCharset.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFEncoding.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/cff/GFCFFNumbers.h"
#include "fonts/cff/GFCFFReader.h"
#include "fonts/cff/GFCFFStringUsage.h"
#include "fonts/cff/GFCFFToCFF.h"
#include "fonts/encodings/GFMemoryInStream.h"
#include "fonts/encodings/GFReportCFF.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFFontImp.h"
#include "fonts/objects/GFMessages.h"

namespace {

constexpr uint16_t kCharset = 15;
constexpr uint16_t kEncoding = 16;
constexpr uint16_t kCharStringsOp = 17;
constexpr uint16_t kPrivate = 18;
constexpr uint16_t kSubrs = 19;
constexpr uint16_t kPostScript = 3072 + 21;
constexpr uint16_t kROS = 3072 + 30;
constexpr uint16_t kFDArray = 3072 + 36;
constexpr uint16_t kFDSelect = 3072 + 37;
// The keys only a CID-keyed font may hold, in the order they are removed.
constexpr uint16_t kCIDKeys[] = {3072 + 31, 3072 + 32, 3072 + 33, 3072 + 34,
                                 3072 + 35, kFDArray,  kFDSelect, 3072 + 38};
constexpr int32_t kFirstCustomSID = 391;
constexpr char kEndChar = 0x0E;

GFCFFObjectRef Data(GBuffer bytes) {
    return GFCFFObjectRef(new GFCFFData(std::make_unique<GBuffer>(std::move(bytes))));
}

// Whether the sorted list holds the value; cursor walks the list forward.
bool TakeIfNext(const GArray<int32_t>& sorted, int32_t& cursor, int32_t value) {
    while (cursor < sorted.GetCount() && sorted[cursor] < value) ++cursor;
    return cursor < sorted.GetCount() && sorted[cursor] == value;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The PostScript string with its "/FSType n def" set to the value: an
// existing definition is replaced in place, else one is appended, so that
// the other definitions of the string stay.
GBuffer WithFSType(const GBuffer& old, uint16_t fsType) {
    GBuffer definition("/FSType ");
    definition += GBuffer(static_cast<int>(fsType));
    definition += " def";
    const int32_t n = old.GetLength();
    const char* p = old.GetData();
    for (int32_t at = old.Find(GBuffer("/FSType")); at >= 0; at = old.Find(GBuffer("/FSType"), at + 1)) {
        int32_t i = at + 7;
        const int32_t blanks = i;
        while (i < n && IsBlank(p[i])) ++i;
        if (i == blanks) continue;
        const int32_t digits = i;
        while (i < n && p[i] >= '0' && p[i] <= '9') ++i;
        if (i == digits) continue;
        const int32_t gap = i;
        while (i < n && IsBlank(p[i])) ++i;
        if (i == gap || i + 3 > n || old.Mid(i, 3) != GBuffer("def")) continue;
        GBuffer out(old);
        out.Replace(at, i + 3 - at, definition);
        return out;
    }
    GBuffer out(old);
    if (n > 0 && !IsBlank(p[n - 1])) out += '\n';
    out += definition;
    out += '\n';
    return out;
}

}  // namespace

GFSubsetterCFF::GFSubsetterCFF(const GFFont& font, GFReport& report)
    : GFSubsetterBase(font), isCIDFont(false), keepGlyphIndexes(false), fromOpenType(false) {
    if (report.HasErrors()) return;
    LoadFromFace(report);
}

GFSubsetterCFF::GFSubsetterCFF(const GFFont& font, std::unique_ptr<GFCFFFontData> data, GFReport& report)
    : GFSubsetterBase(font),
      fontData(std::move(data)),
      isCIDFont(false),
      keepGlyphIndexes(false),
      fromOpenType(false) {
    if (report.HasErrors()) return;
    if (fontData) Prepare(report);
}

GFSubsetterCFF::~GFSubsetterCFF() = default;

void GFSubsetterCFF::LoadFromFace(GFReport& report) {
    const GFFont& font = GetFont();
    if (font.IsEmpty()) {
        report.AddErrorCode(GFMessage::kNoFontFace);
        return;
    }
    const GFFontImp& imp = font.GetFontImp();
    GFFontImp::Lock lock(imp);
    FT_Face face = imp.GetFace();
    if (!face) {
        report.AddErrorCode(GFMessage::kNoFontFace);
        return;
    }
    FT_Stream stream = face->stream;
    if (!stream || stream->size == 0) {
        report.AddErrorCode(GFMessage::kNoFontData);
        return;
    }
    GBuffer bytes;
    const uint8_t* start = nullptr;
    int32_t length = 0;
    int32_t fontIndex = 0;
    if (FT_IS_SFNT(face)) {
        constexpr FT_ULong kCFFTag = 0x43464620;
        FT_ULong tableLength = 0;
        if (FT_Load_Sfnt_Table(face, kCFFTag, 0, nullptr, &tableLength) != 0 || tableLength == 0) {
            report.AddErrorCode(GFMessage::kNoCFFData);
            return;
        }
        if (tableLength > INT32_MAX) {
            report.AddErrorCode(GFMessage::kCouldNotLoadFont);
            return;
        }
        bytes.SetLength(static_cast<int>(tableLength));
        if (FT_Load_Sfnt_Table(face, kCFFTag, 0, reinterpret_cast<FT_Byte*>(bytes.GetWritableData()),
                               &tableLength) != 0) {
            report.AddErrorCode(GFMessage::kCouldNotLoadFont);
            return;
        }
        start = reinterpret_cast<const uint8_t*>(bytes.GetData());
        length = bytes.GetLength();
        fromOpenType = true;
    } else {
        if (stream->size > INT32_MAX) {
            report.AddErrorCode(GFMessage::kCouldNotLoadFont);
            return;
        }
        const int32_t size = static_cast<int32_t>(stream->size);
        length = size;
        if (stream->read) {
            bytes.SetLength(size);
            if (stream->read(stream, 0, reinterpret_cast<unsigned char*>(bytes.GetWritableData()),
                             static_cast<unsigned long>(size)) != static_cast<unsigned long>(size)) {
                report.AddErrorCode(GFMessage::kCouldNotLoadFont);
                return;
            }
            start = reinterpret_cast<const uint8_t*>(bytes.GetData());
        } else if (stream->base) {
            start = stream->base;
        } else {
            report.AddErrorCode(GFMessage::kNoFontData);
            return;
        }
        fontIndex = static_cast<int32_t>(face->face_index & 0xFFFF);
    }
    GFCFFReader reader(start, start + length, true, fontIndex);
    fontData = reader.ReadFont(&report);
    if (!fontData) return;
    Prepare(report);
    AddFSTypeString();
}

void GFSubsetterCFF::Prepare(GFReport& report) {
    if (!CheckFont(report)) return;
    tracker = std::make_unique<GFCFFCharStringTracker>(fontData.get());
    EnsureNotdef();
}

GFCFFDict* GFSubsetterCFF::GetTopDict() const {
    if (!fontData || fontData->GetTopDictIndex().GetCount() != 1) return nullptr;
    return fontData->GetTopDictIndex().GetAt(0);
}

const GFCFFObject* GFSubsetterCFF::GetCharStrings() const {
    const GFCFFDict* top = GetTopDict();
    const GFCFFObject* charStrings = top ? top->FindByOperator(kCharStringsOp) : nullptr;
    return charStrings && charStrings->GetType() == kGFCFFIndex ? charStrings : nullptr;
}

bool GFSubsetterCFF::CheckFont(GFReport& report) {
    GFReportCFF cff(&report, fontData.get());
    if (fontData->GetNameIndex().GetIndexCount() != 1) {
        report.AddErrorCode(GFMessage::kNotOneName);
        return false;
    }
    if (fontData->GetTopDictIndex().GetCount() != 1) {
        report.AddErrorCode(GFMessage::kNotOneTopDict);
        return false;
    }
    GFCFFDict& top = *fontData->GetTopDictIndex().GetAt(0);
    const GFCFFObject* charStrings = top.FindByOperator(kCharStringsOp);
    if (!charStrings) {
        report.AddErrorCode(GFMessage::kNoCharStrings);
        return false;
    }
    if (charStrings->GetType() != kGFCFFIndex) {
        cff.ReportObjectError(charStrings, GFMessage::kCorruptIndex);
        return false;
    }
    charset = std::make_unique<GFCFFCharset>(*fontData, 0, report);

    const int32_t ros = top.IndexOf(kROS);
    if (ros < 0) {
        isCIDFont = false;
        for (const uint16_t op : kCIDKeys) {
            while (top.IndexOf(op) >= 0) {
                cff.ReportEntryWarning(&top, op, GLocalizedString(GFMessage::kRemovedKey));
                top.Remove(op);
            }
        }
        return true;
    }
    isCIDFont = true;
    if (ros != 0) {
        cff.ReportEntryWarning(&top, kROS, GLocalizedString(GFMessage::kMadeROSFirst));
        top.MoveEntry(ros, 0);
    }
    const GFCFFObject* fdArray = top.FindByOperator(kFDArray);
    if (!fdArray) {
        report.AddErrorCode(GFMessage::kNoFDArray);
        return false;
    }
    if (fdArray->GetType() != kGFCFFDictIndex) {
        cff.ReportObjectError(fdArray, GFMessage::kCorruptDictIndex);
        return false;
    }
    const GFCFFObject* fdSelect = top.FindByOperator(kFDSelect);
    if (!fdSelect) {
        report.AddErrorCode(GFMessage::kNoFDSelect);
        return false;
    }
    if (fdSelect->GetType() != kGFCFFData) {
        cff.ReportObjectError(fdSelect, GFMessage::kCorruptData);
        return false;
    }
    return true;
}

void GFSubsetterCFF::EnsureNotdef() {
    GFReport scratch;
    if (tracker->TrackGlyph(0, scratch)) return;
    // CheckFont made sure of one top DICT with a CharStrings INDEX.
    auto& charStrings = static_cast<GFCFFIndex&>(*GetTopDict()->FindByOperator(kCharStringsOp));
    const GBuffer endChar(&kEndChar, 1);
    if (charStrings.GetIndexCount() == 0) {
        GArray<GBuffer> items;
        items.Append(endChar);
        charStrings.SetData(items);
    } else {
        charStrings.ReplaceItem(0, endChar);
    }
    tracker->MarkUsed(&charStrings, 0);
}

void GFSubsetterCFF::AddFSTypeString() {
    uint16_t fsType = 0;
    GFCFFDict* top = GetTopDict();
    if (!top || !GetFont().GetFSType(fsType) || fsType == 0) return;
    GFCFFIndex& strings = fontData->GetStringIndex();
    const GFCFFObject* entry = top->FindByOperator(kPostScript);
    int32_t sid = 0;
    if (entry && entry->GetType() == kGFCFFData &&
        GFCFFGetInteger(static_cast<const GFCFFData*>(entry)->GetBuffer(), sid) && sid >= kFirstCustomSID &&
        sid - kFirstCustomSID < strings.GetIndexCount()) {
        GBuffer old;
        strings.GetItem(sid - kFirstCustomSID, old);
        strings.ReplaceItem(sid - kFirstCustomSID, WithFSType(old, fsType));
        return;
    }
    GArray<GBuffer> items;
    strings.GetItems(items);
    items.Append(WithFSType(GBuffer(), fsType));
    if (!strings.SetData(items)) return;
    GBuffer operand;
    GFCFFAppendInteger(operand, kFirstCustomSID + items.GetCount() - 1);
    top->Set(kPostScript, Data(std::move(operand)), kGFCFFOperands);
}

bool GFSubsetterCFF::AddGlyphs(const GBuffer& text, const GFSubsetEncoding& encoding, GFReport& report) {
    if (!tracker) return false;
    const int32_t kind = encoding.GetKind();
    if (kind == GFSubsetEncoding::kSimple && encoding.UsesBuiltInEncoding()) {
        if (!builtInEncoding) builtInEncoding = std::make_unique<GFCFFEncoding>(*fontData, 0, ownReport);
        report.AddReport(ownReport);
        if (ownReport.HasErrors()) return false;
    } else if (kind == GFSubsetEncoding::kComposite && !isCIDFont) {
        keepGlyphIndexes = true;
    }
    GArray<GCharCode> codes;
    const bool complete = encoding.SplitCodes(text, codes);
    for (const GCharCode& code : codes) {
        const int32_t value = std::max(encoding.CodeToGID(code), 0);
        if (!isCIDFont || fromOpenType) {
            if (!tracker->TrackGlyph(value, report)) return false;
            continue;
        }
        const int32_t glyph = charset->GetGID(value);
        if (glyph >= 0 && !tracker->TrackGlyph(glyph, report)) return false;
    }
    if (!complete) {
        report.AddErrorCode(GFMessage::kCharStringToCodes);
        return false;
    }
    return true;
}

bool GFSubsetterCFF::ContainsGlyph(int32_t glyph) const { return tracker && tracker->IsGlyphValid(glyph); }

void GFSubsetterCFF::GetUsedGlyphs(GArray<int32_t>& glyphs) const {
    glyphs.SetSize(0);
    if (tracker) tracker->GetUsed(GetCharStrings(), glyphs);
}

void GFSubsetterCFF::AddFingerprint(GMD4& digest) const {
    GArray<int32_t> glyphs;
    GetUsedGlyphs(glyphs);
    AddGlyphIndexes(digest, glyphs);
}

std::unique_ptr<GInStream> GFSubsetterCFF::WriteSubset(const GBuffer& name, GName& kind, GFReport& report) {
    kind = GFStreamKind::FontCFF();
    if (!tracker || !GetCharStrings()) return nullptr;
    SetFontName(name);
    if (report.HasErrors()) return nullptr;
    GArray<int32_t> used;
    GetUsedGlyphs(used);
    PruneStrings(report);
    RebuildEncoding(used);
    if (!RebuildCharset(used, report)) return nullptr;
    if (isCIDFont && !RebuildFDSelect(used, report)) return nullptr;
    if (isCIDFont) CompletePrivateDicts();
    GSet<const GFCFFObject*> visited;
    SubsetDict(*GetTopDict(), visited);
    SubsetIndex(fontData->GetGlobalSubrIndex(), kGlobalSubrs);
    GFCFFCharStringToType2 converter(fontData.get());
    if (!converter.ConvertAll(&report, GetOption() != 0)) return nullptr;
    GFCFFToCFF writer(fontData.get());
    std::unique_ptr<GFMemoryInStream> out;
    if (!writer.Write(out, &report)) return nullptr;
    return out;
}

void GFSubsetterCFF::SetFontName(const GBuffer& name) {
    GArray<GBuffer> names;
    names.Append(name);
    fontData->GetNameIndex().SetData(names);
}

void GFSubsetterCFF::PruneStrings(GFReport& report) {
    const GFCFFStringUsage usage(*fontData, *tracker, charset.get(), &report);
    GFCFFIndex& strings = fontData->GetStringIndex();
    const int32_t count = strings.GetIndexCount();
    int32_t last = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (usage.IsStringUsed(i)) last = i;
    }
    bool changed = last + 1 < count;
    GArray<GBuffer> items;
    for (int32_t i = 0; i <= last; ++i) {
        GBuffer item;
        strings.GetItem(i, item);
        if (!usage.IsStringUsed(i) && item.GetLength() > 0) {
            item.SetLength(0);
            changed = true;
        }
        items.Append(std::move(item));
    }
    if (changed) strings.SetData(items, &report);
}

void GFSubsetterCFF::RebuildEncoding(const GArray<int32_t>& used) {
    GFCFFDict& top = *GetTopDict();
    if (!builtInEncoding || ownReport.HasErrors()) {
        top.Remove(kEncoding);
        return;
    }
    // Each code goes to the glyph's place in the subset: its own index when
    // indexes are kept, else its position among the used glyphs.
    GHashMap<int32_t, GFCFFCodeAndSID> map;
    for (int32_t k = 0; k < used.GetCount(); ++k) {
        const int32_t glyph = used[k];
        int32_t code = 0;
        if (!builtInEncoding->FindCode(glyph, code) || code < 0 || code > 255) continue;
        map.Set(keepGlyphIndexes ? glyph : k,
                GFCFFCodeAndSID{static_cast<uint8_t>(code), charset->GetSID(glyph)});
    }
    GBuffer data;
    if (!GFCFFWriteEncoding(map, data, &ownReport)) {
        top.Remove(kEncoding);
        return;
    }
    const int32_t kind = data.GetLength() == 1 ? kGFCFFOperands : kGFCFFOffset;
    top.Set(kEncoding, Data(std::move(data)), kind);
}

bool GFSubsetterCFF::RebuildCharset(const GArray<int32_t>& used, GFReport& report) {
    GArray<int32_t> values;
    if (keepGlyphIndexes) {
        const int32_t last = used.IsEmpty() ? -1 : used[used.GetCount() - 1];
        if (last < 0) values.Append(0);
        int32_t cursor = 0;
        for (int32_t glyph = 0; glyph <= last; ++glyph) {
            values.Append(TakeIfNext(used, cursor, glyph) ? std::max(charset->GetSID(glyph), 0) : 0);
        }
    } else {
        for (const int32_t glyph : used) {
            values.Append(isCIDFont && fromOpenType ? glyph : std::max(charset->GetSID(glyph), 0));
        }
    }
    GBuffer data;
    if (!GFCFFWriteCharset(values, data, &report)) return false;
    // CID-keyed fonts have no predefined charset: .notdef alone is the format
    // byte of format 0 without entries.
    if (isCIDFont && values.GetCount() < 2) data = GBuffer("\0", 1);
    const int32_t kind = !isCIDFont && data.GetLength() == 1 ? kGFCFFOperands : kGFCFFOffset;
    GetTopDict()->Set(kCharset, Data(std::move(data)), kind);
    return true;
}

bool GFSubsetterCFF::RebuildFDSelect(const GArray<int32_t>& used, GFReport& report) {
    GArray<int32_t> numbers;
    const int32_t last = used.IsEmpty() ? -1 : used[used.GetCount() - 1];
    int32_t cursor = 0;
    for (int32_t glyph = 0; glyph <= last; ++glyph) {
        if (TakeIfNext(used, cursor, glyph)) {
            int32_t fd = 0;
            if (!tracker->GetFontDictIndex(glyph, fd) || fd < 0 || fd > 255) fd = 0;
            numbers.Append(fd);
        } else if (keepGlyphIndexes) {
            numbers.Append(0);
        }
    }
    GBuffer data;
    if (!GFCFFWriteFDSelect0(numbers, data, &report)) return false;
    GetTopDict()->Set(kFDSelect, Data(std::move(data)), kGFCFFOffset);
    return true;
}

void GFSubsetterCFF::CompletePrivateDicts() {
    GFCFFObject* fonts = GetTopDict()->FindByOperator(kFDArray);
    if (!fonts || fonts->GetType() != kGFCFFDictIndex) return;
    const auto& dicts = static_cast<const GFCFFDictIndex&>(*fonts);
    for (int32_t k = 0; k < dicts.GetCount(); ++k) {
        GFCFFDict& dict = *dicts.GetAt(k);
        if (dict.IndexOf(kPrivate) < 0)
            dict.Append(kPrivate, GRef<GFCFFDict>(new GFCFFDict()), kGFCFFSizeAndOffset);
    }
}

void GFSubsetterCFF::SubsetDict(GFCFFDict& dict, GSet<const GFCFFObject*>& visited) {
    for (int32_t i = 0; i < dict.GetEntryCount();) {
        const uint16_t op = dict.GetOperator(i);
        GFCFFObject* object = dict.GetObject(i);
        if (!object) {
            ++i;
            continue;
        }
        if (op == kFDArray && object->GetType() == kGFCFFDictIndex) {
            if (visited.Insert(object)) {
                const auto& fonts = static_cast<const GFCFFDictIndex&>(*object);
                for (int32_t k = 0; k < fonts.GetCount(); ++k) SubsetDict(*fonts.GetAt(k), visited);
            }
        } else if (op == kPrivate && object->GetType() == kGFCFFDict) {
            if (visited.Insert(object)) SubsetDict(static_cast<GFCFFDict&>(*object), visited);
        } else if ((op == kCharStringsOp || op == kSubrs) && object->GetType() == kGFCFFIndex) {
            // An INDEX shared by several DICTs is subset once.
            const bool kept = visited.Insert(object)
                                  ? SubsetIndex(*object, op == kCharStringsOp ? kCharStrings : kLocalSubrs)
                                  : static_cast<const GFCFFIndex&>(*object).GetIndexCount() > 0;
            if (!kept) {
                dict.RemoveAt(i);
                continue;
            }
        }
        ++i;
    }
}

bool GFSubsetterCFF::SubsetIndex(GFCFFObject& object, IndexRole role) {
    auto& index = static_cast<GFCFFIndex&>(object);
    tracker->DropNothingDrawn(index);
    GArray<int32_t> used;
    tracker->GetUsed(&index, used);
    const int32_t count = index.GetIndexCount();
    if (role == kCharStrings && !keepGlyphIndexes) {
        if (used.GetCount() != count) index.Subset(used);
        return index.GetIndexCount() > 0;
    }
    int32_t newCount = used.IsEmpty() ? 0 : used[used.GetCount() - 1] + 1;
    if (role != kCharStrings && count >= kSmallBiasCount && newCount > 0) {
        newCount = std::max(newCount, count < kLargeBiasCount ? kSmallBiasCount : kLargeBiasCount);
    }
    bool changed = newCount < count;
    GArray<GBuffer> items;
    items.Reserve(newCount);
    const GBuffer filler = role == kCharStrings ? GBuffer(&kEndChar, 1) : GBuffer();
    int32_t cursor = 0;
    for (int32_t i = 0; i < newCount; ++i) {
        GBuffer item;
        index.GetItem(i, item);
        if (!TakeIfNext(used, cursor, i) && item != filler) {
            item = filler;
            changed = true;
        }
        items.Append(std::move(item));
    }
    if (changed) index.SetData(items);
    return newCount > 0;
}
