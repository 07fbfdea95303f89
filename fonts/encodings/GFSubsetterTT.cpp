/*
 * Cuts a TrueType font down to the glyphs that texts use, leaving glyph numbers unchanged. The
 * constructor reads the table directory and glyph locations through the FreeType face's stream,
 * then adds glyph 0. AddGlyphs turns text into glyph indexes, and AddGlyph records one report per
 * glyph, followed through its composite components. Those reports are the shared state: a glyph
 * with a report free of errors is in the subset, which the fingerprint and the table builders both
 * ask. WriteSubset comes after the texts and assembles new outline, location and name tables
 * beside the tables it copies.
 */
#include "fonts/encodings/GFSubsetterTT.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H

#include <algorithm>
#include <cstring>

#include "base/core/GCharCode.h"
#include "base/core/GMD4.h"
#include "base/core/GName.h"
#include "base/core/GString.h"
#include "fonts/encodings/GFReport.h"
#include "fonts/encodings/GFSfntBytes.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFFontImp.h"
#include "fonts/objects/GFMessages.h"

namespace {

using GFSfnt::Get16;
using GFSfnt::Get32;
using GFSfnt::Put16;
using GFSfnt::Put32;

// Packs four letters with the first in the highest byte, the order Get32 yields from the
// directory, so tags compare as plain integers: "glyf" becomes 0x676C7966. The array type of the
// parameter makes a literal of another length fail to compile, and the casts through uint8_t
// prevent sign extension.
constexpr uint32_t Tag(const char (&t)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 8 | static_cast<uint8_t>(t[3]);
}

constexpr uint32_t kCollection = Tag("ttcf");
constexpr uint32_t kGlyf = Tag("glyf");
constexpr uint32_t kLoca = Tag("loca");
constexpr uint32_t kHead = Tag("head");
constexpr uint32_t kName = Tag("name");
constexpr uint32_t kCmap = Tag("cmap");
constexpr uint32_t kPost = Tag("post");
// Tables whose place in the data is checked before use. It must contain everything in kCopied as
// well as 'cmap', 'post', 'glyf' and 'loca'; 'name' is absent because its records are read through
// FreeType instead.
constexpr uint32_t kChecked[] = {Tag("OS/2"), kCmap,       Tag("cvt "), Tag("fpgm"), kGlyf, kHead,
                                 Tag("hhea"), Tag("hmtx"), kLoca,       Tag("maxp"), kPost, Tag("prep")};
// Tables that go into the subset byte for byte. They can stay whole because glyph indexes do not
// change; 'post' is decided separately in BuildTables.
constexpr uint32_t kCopied[] = {Tag("OS/2"), Tag("cvt "), Tag("fpgm"), kHead,
                                Tag("hhea"), Tag("hmtx"), Tag("maxp"), Tag("prep")};
// A directory lists at most this many tables: the tag space of real fonts
// is far smaller, and a fuzzed count must not make a huge read.
constexpr uint32_t kMaxTables = 1024;
constexpr int32_t kHeadLength = 54;

GString TagText(uint32_t tag) {
    const char text[7] = {'\'',
                          static_cast<char>(tag >> 24),
                          static_cast<char>(tag >> 16),
                          static_cast<char>(tag >> 8),
                          static_cast<char>(tag),
                          '\'',
                          0};
    return GString(text);
}

void AddError(GFReport& report, int32_t code, int64_t number) {
    GLocalizedString message(code);
    message.AddStringArgument(GString(GBuffer(static_cast<long long>(number)).GetCString()));
    report.AddError(message);
}

GRef<GSharedBufferHolder> Hold(GBuffer bytes) {
    return GRef<GSharedBufferHolder>(new GSharedBufferHolder(std::make_unique<GBuffer>(std::move(bytes))));
}

template <size_t n>
bool Among(const uint32_t (&tags)[n], uint32_t tag) {
    return std::find(std::begin(tags), std::end(tags), tag) != std::end(tags);
}

}  // namespace

// The order matters: dataSize bounds every ReadBytes, the directory serves the table lookups, and
// usable must be set before AddGlyph, which otherwise refuses. An early return leaves usable
// false, so later AddGlyphs calls fail, while WriteSubset still gives a stream.
GFSubsetterTT::GFSubsetterTT(const GFFont& font, GFReport& report)
    : GFSubsetterBase(font),
      face(nullptr),
      usable(false),
      dataSize(0),
      locaFormat(0),
      glyphCount(0),
      glyf(nullptr),
      glyfLength(0),
      includeCmapAndPost(false) {
    if (report.HasErrors()) return;
    if (font.IsEmpty()) {
        report.AddErrorCode(GFMessage::kNoFontFace);
        return;
    }
    const GFFontImp& imp = font.GetFontImp();
    GFFontImp::Lock lock(imp);
    face = imp.GetFace();
    if (!face) {
        report.AddErrorCode(GFMessage::kNoFontFace);
        return;
    }
    const FT_Stream stream = face->stream;
    // A FreeType stream holds its data either in memory (base) or behind a read callback; with
    // neither there is nothing to subset.
    if (!stream || stream->size == 0 || (!stream->base && !stream->read)) {
        report.AddErrorCode(GFMessage::kNoFontData);
        return;
    }
    dataSize = static_cast<int64_t>(stream->size);
    if (!ReadDirectory(report) || !CheckTables(report) || !LoadLocations(report)) return;
    glyphCount = static_cast<int32_t>(std::max<FT_Long>(face->num_glyphs, 0));
    entries.resize(static_cast<size_t>(glyphCount));
    // The result does not decide usable. Without 'glyf' data glyfLength stays 0, and Locate then
    // refuses each glyph whose end lies beyond 0.
    LoadGlyfTable(report);
    usable = true;
    // Glyph 0 is the missing-glyph shape, and codes without a glyph fall back to it, so it is
    // requested before any text.
    AddGlyph(0, report);
}

GFSubsetterTT::~GFSubsetterTT() = default;

// The data is addressed from the start of the file, not of a collection member. A zero length
// succeeds with an empty buffer wherever the offset points.
bool GFSubsetterTT::ReadBytes(uint32_t offset, uint32_t length, GBuffer& out) const {
    out.SetLength(0);
    if (length == 0) return true;
    // Subtracting after the first test avoids a sum that could wrap: with 1000 bytes of data,
    // offset 900 allows a length of at most 100. The INT32_MAX limit is there because buffer
    // lengths are int.
    if (offset > dataSize || length > dataSize - offset || length > INT32_MAX) return false;
    const FT_Stream stream = face->stream;
    if (!stream->read) {
        out.Assign(stream->base + offset, static_cast<int>(length));
        return true;
    }
    out.SetLength(static_cast<int>(length));
    // The callback returns how many bytes it delivered, so a short read counts as failure.
    return stream->read(stream, offset, reinterpret_cast<unsigned char*>(out.GetWritableData()), length) ==
           length;
}

bool GFSubsetterTT::ReadDirectory(GFReport& report) {
    GBuffer bytes;
    uint32_t start = 0;
    if (!ReadBytes(0, 12, bytes)) {
        report.AddErrorCode(GFMessage::kNoFontData);
        return false;
    }
    // A collection begins with its own header: the member count at byte 8, then one 32-bit offset
    // per member from byte 12. Member 2 has its offset at byte 20, and the ordinary font header is
    // read from there.
    if (Get32(bytes.GetData()) == kCollection) {
        // FreeType keeps the face number in the low 16 bits of face_index; the higher bits select
        // a named instance of a variable font.
        const uint32_t member = static_cast<uint32_t>(face->face_index & 0xFFFF);
        if (member >= Get32(bytes.GetData() + 8) || !ReadBytes(12 + 4 * member, 4, bytes)) {
            report.AddErrorCode(GFMessage::kNoFontData);
            return false;
        }
        start = Get32(bytes.GetData());
        if (!ReadBytes(start, 12, bytes)) {
            report.AddErrorCode(GFMessage::kNoFontData);
            return false;
        }
    }
    const uint32_t count = std::min<uint32_t>(Get16(bytes.GetData() + 4), kMaxTables);
    // Records follow the 12-byte header, 16 bytes each, so the capped count reads at most 16384
    // bytes. The test on start keeps start + 12 from wrapping to a small offset.
    if (start > UINT32_MAX - 12 || !ReadBytes(start + 12, 16 * count, bytes)) {
        report.AddErrorCode(GFMessage::kNoFontData);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // A record is tag, checksum, offset and length, four bytes each; the checksum at byte 4 is
        // skipped.
        const char* r = bytes.GetData() + 16 * i;
        directory.Append(TableRecord{Get32(r), Get32(r + 8), Get32(r + 12)});
    }
    return true;
}

bool GFSubsetterTT::CheckTables(GFReport& report) {
    for (const TableRecord& t : directory) {
        if (!Among(kChecked, t.tag)) continue;
        // An unexpected 'head' length is only a warning; LoadLocations makes its own test for the
        // bytes it needs.
        if (t.tag == kHead && t.length != kHeadLength) {
            GLocalizedString message(GFMessage::kTableCorrupt);
            message.AddStringArgument(TagText(t.tag));
            message.AddStringArgument(GString(GBuffer(static_cast<long long>(t.length)).GetCString()));
            report.AddWarning(message);
        }
        // The sum is made in 64 bits so it cannot wrap: offset 900 and length 200 in 1000 bytes
        // give 1100 and fail. Empty tables pass at any offset because nothing is read from them.
        if (t.length != 0 && (t.offset >= dataSize || static_cast<int64_t>(t.offset) + t.length > dataSize)) {
            GLocalizedString message(GFMessage::kTableOutside);
            message.AddStringArgument(TagText(t.tag));
            report.AddError(message);
            return false;
        }
    }
    return true;
}

// With duplicate tags the first record wins, as it does when BuildTables copies.
const GFSubsetterTT::TableRecord* GFSubsetterTT::FindTable(uint32_t tag) const {
    for (const TableRecord& t : directory) {
        if (t.tag == tag) return &t;
    }
    return nullptr;
}

bool GFSubsetterTT::LoadLocations(GFReport& report) {
    // The glyph locations come from 'loca' in the format 'head' gives.
    const TableRecord* head = FindTable(kHead);
    const TableRecord* loca = FindTable(kLoca);
    GBuffer bytes;
    // The location format is the 16-bit value at bytes 50 and 51 of 'head', hence the minimum of
    // 52. Values other than 0 and 1 are refused, as the entry width would be unknown.
    if (!head || head->length < 52 || !loca || !ReadBytes(head->offset + 50, 2, bytes) ||
        Get16(bytes.GetData()) > 1) {
        report.AddErrorCode(GFMessage::kGlyphLocation);
        return false;
    }
    locaFormat = Get16(bytes.GetData());
    if (!ReadBytes(loca->offset, loca->length, bytes)) {
        report.AddErrorCode(GFMessage::kGlyphLocation);
        return false;
    }
    const int32_t width = locaFormat == 0 ? 2 : 4;
    // The division drops an incomplete last entry.
    const int32_t n = bytes.GetLength() / width;
    locations.SetSize(n);
    for (int32_t i = 0; i < n; ++i) {
        const char* p = bytes.GetData() + width * i;
        // Short entries hold half the byte offset, so a stored 300 means 600; long entries hold it
        // directly. From here on locations are bytes in both formats.
        locations[i] = locaFormat == 0 ? 2u * Get16(p) : Get32(p);
    }
    return true;
}

void GFSubsetterTT::LoadGlyfTable(GFReport& report) {
    const TableRecord* table = FindTable(kGlyf);
    if (!table) {
        GLocalizedString message(GFMessage::kTableMissing);
        message.AddStringArgument(TagText(kGlyf));
        report.AddError(message);
        return;
    }
    const FT_Stream stream = face->stream;
    // A stream in memory is used in place, without copying; otherwise glyfOwned holds the bytes
    // and glyf points into it, so that buffer must not change afterwards.
    if (!stream->read) {
        // CheckTables kept the table inside the data.
        glyf = reinterpret_cast<const char*>(stream->base) + table->offset;
        glyfLength = table->length;
        return;
    }
    if (ReadBytes(table->offset, table->length, glyfOwned)) {
        glyf = glyfOwned.GetData();
        glyfLength = static_cast<uint32_t>(glyfOwned.GetLength());
    }
}

bool GFSubsetterTT::Locate(int32_t glyph, uint32_t& offset, uint32_t& length, GFReport& report) const {
    // A glyph runs from its own location to the next one, so 'loca' needs one entry more than
    // there are glyphs. Locations 100 and 140 give offset 100 and length 40. The end is compared
    // with glyfLength, which together with the order test keeps the whole range inside the table.
    if (glyph + 1 >= locations.GetCount() || locations[glyph + 1] < locations[glyph] ||
        locations[glyph + 1] > glyfLength) {
        AddError(report, GFMessage::kGlyphOutside, glyph);
        return false;
    }
    offset = locations[glyph];
    length = locations[glyph + 1] - offset;
    // Length 0 is valid and means no outline, as for a space. A single byte cannot hold even the
    // 16-bit contour count that opens an outline.
    if (length == 1) {
        AddError(report, GFMessage::kGlyphTooShort, glyph);
        return false;
    }
    return true;
}

// A requested glyph with errors counts as absent, one with warnings as present. Any index is
// accepted, including negative ones.
bool GFSubsetterTT::IsGlyphInSubset(int32_t glyph) const {
    if (glyph < 0 || glyph >= static_cast<int32_t>(entries.size())) return false;
    const std::shared_ptr<GFReport>& entry = entries[static_cast<size_t>(glyph)];
    return entry && !entry->HasErrors();
}

bool GFSubsetterTT::AddGlyph(int32_t glyph, GFReport& report) {
    if (!usable) return false;
    if (glyph < 0 || glyph >= glyphCount) {
        AddError(report, GFMessage::kInvalidGlyphID, glyph);
        return false;
    }
    // A glyph is analysed once; later requests reuse its stored report, and its messages are added
    // to the caller's report again.
    if (!entries[static_cast<size_t>(glyph)]) FillEntry(glyph);
    const GFReport& result = *entries[static_cast<size_t>(glyph)];
    report.AddReport(result);
    return !result.HasErrors();
}

void GFSubsetterTT::FillEntry(int32_t glyph) {
    // Composite glyphs are followed with a list of open glyphs instead of
    // recursion: a crafted chain of components may be as long as the font.
    // A glyph's entry exists before its components are followed, so a
    // glyph that names an open glyph takes that glyph's messages so far.
    struct Open {
        int32_t glyph;
        uint32_t offset;
        uint32_t length;
        uint32_t position;  // of the next component record; 0 when done
    };
    std::vector<Open> open;
    // A negative contour count marks a composite glyph, whose component records start after the
    // 10-byte glyph header. Simple, empty and unlocatable glyphs keep position 0 and are closed on
    // the next turn of the loop.
    auto start = [&](int32_t g) {
        auto report = std::make_shared<GFReport>();
        entries[static_cast<size_t>(g)] = report;
        uint32_t offset = 0;
        uint32_t length = 0;
        uint32_t position = 0;
        if (Locate(g, offset, length, *report) && length >= 2 &&
            static_cast<int16_t>(Get16(glyf + offset)) < 0) {
            position = 10;
        }
        open.push_back(Open{g, offset, length, position});
    };
    start(glyph);
    while (!open.empty()) {
        Open& top = open.back();
        GFReport& report = *entries[static_cast<size_t>(top.glyph)];
        // The length test comes first because top.length - 5 is unsigned and would wrap. For a
        // 16-byte glyph, position 10 is still read, but 12 exceeds 11 and ends the walk.
        if (top.position == 0 || top.length < 5 || top.position > top.length - 5) {
            const int32_t done = top.glyph;
            open.pop_back();
            if (open.empty()) break;
            Open& parent = open.back();
            GFReport& parentReport = *entries[static_cast<size_t>(parent.glyph)];
            // A finished component passes its messages to the glyph that named it. An error
            // therefore climbs through each enclosing composite and stops its walk, since a
            // composite lacking a part is not kept.
            parentReport.AddReport(*entries[static_cast<size_t>(done)]);
            if (entries[static_cast<size_t>(done)]->HasErrors()) parent.position = 0;
            continue;
        }
        const char* record = glyf + top.offset + top.position;
        // Flags are a big-endian 16-bit value; the bit for "more components follow", 0x20, lies in
        // the low byte.
        const uint8_t flags = static_cast<uint8_t>(record[1]);
        const int32_t component = Get16(record + 2);
        // The position moves on before start is called below: start pushes onto open, which may
        // reallocate and leave top dangling.
        if (flags & 0x20) {
            top.position += static_cast<uint32_t>(GFSfnt::ComponentLength(flags));
        } else {
            top.position = 0;
        }
        if (component >= glyphCount) {
            AddError(report, GFMessage::kInvalidGlyphID, component);
            top.position = 0;
            continue;
        }
        const std::shared_ptr<GFReport>& known = entries[static_cast<size_t>(component)];
        // A component seen earlier is not walked again, which also ends cycles between composites.
        if (known) {
            report.AddReport(*known);
            if (known->HasErrors()) top.position = 0;
            continue;
        }
        start(component);
    }
}

bool GFSubsetterTT::AddGlyphs(const GBuffer& text, const GFSubsetEncoding& encoding, GFReport& report) {
    if (!usable) return false;
    const bool mapped = encoding.GetKind() == GFSubsetEncoding::kComposite && encoding.HasCIDToGIDMap() &&
                        (encoding.HasUnicodeMap() || encoding.IsCMapUnicodeBased());
    // Once set, the flag stays set: one text in an encoding without both maps is enough for 'cmap'
    // and 'post' to be written. It is set even if the text is empty or cannot be split.
    if (!mapped) includeCmapAndPost = true;
    GArray<GCharCode> codes;
    const bool complete = encoding.SplitCodes(text, codes);
    // A broken glyph stays empty and the rest of the text goes on, as a
    // rasteriser draws the glyphs around it.
    for (const GCharCode& code : codes) {
        GFReport glyph;
        // A code without a glyph gives a negative index and is drawn as glyph 0.
        if (AddGlyph(std::max(encoding.CodeToGID(code), 0), glyph)) {
            report.AddReport(glyph);
            continue;
        }
        // Errors of a broken glyph are passed on as warnings, so they do not make the caller's
        // report fail for one bad outline.
        for (const GLocalizedString& message : glyph.GetErrors()) report.AddWarning(message);
        for (const GLocalizedString& message : glyph.GetWarnings()) report.AddWarning(message);
    }
    // The glyphs of the codes that were split are already in the subset at this point; the false
    // result does not take them back.
    if (!complete) {
        report.AddErrorCode(GFMessage::kCharStringToCodes);
        return false;
    }
    return true;
}

// The list is ascending, so the same set of glyphs gives the same list whatever order the texts
// came in.
void GFSubsetterTT::GetSubsetGlyphs(GArray<int32_t>& glyphs) const {
    glyphs.SetSize(0);
    for (int32_t g = 0; g < static_cast<int32_t>(entries.size()); ++g) {
        if (IsGlyphInSubset(g)) glyphs.Append(g);
    }
}

void GFSubsetterTT::AddFingerprint(GMD4& digest) const {
    GArray<int32_t> glyphs;
    GetSubsetGlyphs(glyphs);
    AddGlyphIndexes(digest, glyphs);
}

// Writes as many locations as the font had, so each glyph keeps its index; a dropped glyph gets
// the same start as its successor. In the short format, glyphs of 14, 0 and 20 bytes give 0, 7, 7
// and 17.
void GFSubsetterTT::BuildGlyfAndLoca(GFTTTableMap& tables) const {
    GBuffer newGlyf;
    GBuffer newLoca;
    const int32_t n = locations.GetCount();
    auto putLocation = [&](uint32_t at) {
        // The format must remain the font's own, because 'head', which declares it, is copied
        // unchanged.
        if (locaFormat == 0) {
            Put16(newLoca, at / 2);
        } else {
            Put32(newLoca, at);
        }
    };
    GFReport scratch;
    for (int32_t g = 0; g + 1 < n; ++g) {
        putLocation(static_cast<uint32_t>(newGlyf.GetLength()));
        uint32_t offset = 0;
        uint32_t length = 0;
        // Kept glyphs were located without error when they were added, so the scratch report is
        // not passed on.
        if (!IsGlyphInSubset(g) || !Locate(g, offset, length, scratch)) continue;
        newGlyf.Append(glyf + offset, static_cast<int>(length));
        if (locaFormat == 0 && newGlyf.GetLength() % 2 != 0) newGlyf += '\0';
    }
    // The closing location gives the last glyph its end. It is written before the filler byte
    // below, so that byte belongs to no glyph.
    if (n > 0) putLocation(static_cast<uint32_t>(newGlyf.GetLength()));
    // Sanitizers refuse an empty 'glyf' beside glyph locations; one byte
    // after the last location changes no glyph.
    if (n > 0 && newGlyf.GetLength() == 0) newGlyf += '\0';
    tables.Set(kGlyf, Hold(std::move(newGlyf)));
    tables.Set(kLoca, Hold(std::move(newLoca)));
}

void GFSubsetterTT::BuildNameTable(const GBuffer& name, GFTTTableMap& tables) const {
    struct Record {
        uint16_t platform;
        uint16_t encoding;
        uint16_t language;
        uint16_t nameID;
        GBuffer bytes;
    };
    GArray<Record> records;
    records.Append(Record{1, 0, 1, 6, name});
    GBuffer wide;
    // Windows records are big-endian 16-bit text, so each byte of the name gets a zero byte in
    // front: "A" becomes 00 41.
    for (int32_t i = 0; i < name.GetLength(); ++i) {
        wide += '\0';
        wide += name.GetData()[i];
    }
    records.Append(Record{3, 1, 0x0409, 6, wide});
    // FreeType reports no names for a null face, so a subsetter without a face writes just the two
    // new records.
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName record;
        if (FT_Get_Sfnt_Name(face, i, &record) != 0) continue;
        if ((record.platform_id != 1 && record.platform_id != 3) ||
            (record.name_id != 0 && record.name_id != 7) || record.string_len == 0) {
            continue;
        }
        records.Append(Record{record.platform_id, record.encoding_id, record.language_id, record.name_id,
                              GBuffer(record.string, static_cast<int>(record.string_len))});
    }
    // The new records come first, so they stay before equal ones.
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        if (a.platform != b.platform) return a.platform < b.platform;
        if (a.encoding != b.encoding) return a.encoding < b.encoding;
        if (a.language != b.language) return a.language < b.language;
        return a.nameID < b.nameID;
    });
    // Offsets and lengths are 16 bits: what does not fit is left out.
    GArray<const Record*> kept;
    uint32_t storage = 0;
    for (const Record& r : records) {
        const uint32_t length = static_cast<uint32_t>(r.bytes.GetLength());
        // A record is tested by where it would start, so the last one may run past 0xFFFF. One
        // that is too long adds nothing to storage, and shorter ones after it can still be kept.
        if (length > 0xFFFF || storage > 0xFFFF) continue;
        // These are pointers into records, which must not grow or be reordered from here on.
        kept.Append(&r);
        storage += length;
    }
    GBuffer out;
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(kept.GetCount()));
    // String storage starts after the 6-byte header and the 12-byte records: at byte 54 for four
    // records.
    Put16(out, 6 + 12 * static_cast<uint32_t>(kept.GetCount()));
    uint32_t offset = 0;
    for (const Record* r : kept) {
        Put16(out, r->platform);
        Put16(out, r->encoding);
        Put16(out, r->language);
        Put16(out, r->nameID);
        Put16(out, static_cast<uint32_t>(r->bytes.GetLength()));
        Put16(out, offset);
        offset += static_cast<uint32_t>(r->bytes.GetLength());
    }
    // The strings follow in the order in which the offsets were summed; changing either loop alone
    // would make records point at the wrong text.
    for (const Record* r : kept) out += r->bytes;
    tables.Set(kName, Hold(std::move(out)));
}

std::unique_ptr<GInStream> GFSubsetterTT::WriteSubset(const GBuffer& name, GName& kind, GFReport& report) {
    (void)report;
    kind = GFStreamKind::FontTrueType();
    GFTTTableMap tables;
    if (GetFont().IsEmpty()) {
        // No face: the empty outline tables and the name.
        BuildTables(name, tables);
    } else {
        // The lock covers all of BuildTables, which reads the face's stream and calls FreeType for
        // names.
        const GFFontImp& imp = GetFont().GetFontImp();
        GFFontImp::Lock lock(imp);
        BuildTables(name, tables);
    }
    return std::make_unique<GFTTStream>(tables);
}

void GFSubsetterTT::BuildTables(const GBuffer& name, GFTTTableMap& tables) const {
    // A subsetter that could not start has no glyph locations and keeps no
    // glyph, so its 'glyf' and 'loca' are empty; the tables of the directory
    // it read are kept as for any subset.
    BuildGlyfAndLoca(tables);
    // The outline, location and name tables are set before the loop, so its Find test skips the
    // font's own versions. The same test skips a repeated tag once its table has been set.
    BuildNameTable(name, tables);
    for (const TableRecord& t : directory) {
        if (tables.Find(t.tag)) continue;
        if (t.tag == kCmap) {
            if (!includeCmapAndPost) continue;
            GBuffer cmap;
            BuildSubsetCMapTable(face, *this, cmap);
            // An empty result leaves 'cmap' out of the subset altogether.
            if (cmap.GetLength() > 0) tables.Set(kCmap, Hold(std::move(cmap)));
            continue;
        }
        if (!Among(kCopied, t.tag) && !(t.tag == kPost && includeCmapAndPost)) continue;
        GBuffer bytes;
        // A table that cannot be read is left out, and the remaining tables are still written.
        if (ReadBytes(t.offset, t.length, bytes)) tables.Set(t.tag, Hold(std::move(bytes)));
    }
}
