#include "pdf/file/GADocumentSaver.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "base/core/GException.h"
#include "base/io/GFileInStream.h"
#include "base/io/GFileOutStream.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFlateEncode.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GOutStream.h"
#include "base/io/GPathName.h"
#include "base/io/GSafeSave.h"
#include "base/io/GTempFileGuard.h"
#include "base/platform/PItemStatus.h"
#include "base/platform/PStagedFiles.h"
#include "base/platform/PUNIXSafeSave.h"
#include "base/platform/PUNIXSystemException.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/file/GALinearizedSave.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/file/GASaveSecurity.h"
#include "pdf/file/GASaveVisitors.h"
#include "pdf/file/GASecuritySettings.h"
#include "pdf/file/GASignaturePlaceholder.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GADictInlineImp.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANativeIndirectReference.h"
#include "pdf/objects/GANativeMergeStrategies.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectFactory.h"
#include "pdf/objects/GAObjectWriter.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "pdf/objects/GAVFixObjectCompressionForOldAcrobats.h"
#include "pdf/objects/GAValueWalk.h"

GASaveObject GASaveSource::LoadToWrite(const GAObjectID& id, bool) { return Load(id, true); }

GASaveSource::~GASaveSource() = default;

bool GASaveSource::GetStoredData(const GAObjectID&, int64_t&, int64_t&) { return false; }

int32_t GASaveSource::ReadFileBytes(int64_t, int32_t, GBuffer& out) {
    out.SetLength(0);
    return 0;
}

GASaveRecord* GASaveInfo::Find(const GAObjectID& id) {
    const uint32_t* at = index.Find(id);
    return at ? &records[*at] : nullptr;
}

const GASaveRecord* GASaveInfo::Find(const GAObjectID& id) const {
    const uint32_t* at = index.Find(id);
    return at ? &records[*at] : nullptr;
}

int64_t GASaveInfo::IndexOf(const GAObjectID& id) const {
    const uint32_t* at = index.Find(id);
    return at ? static_cast<int64_t>(*at) : -1;
}

std::string_view GASaveInfo::KeptBody(const GASaveRecord& record) const {
    if (record.body < 0) return std::string_view();
    return std::string_view(bodies.GetData() + record.body, record.bodyLength);
}

GASaveRecord& GASaveInfo::Add(const GAObjectID& id, bool& added) {
    // Records are far fewer than 2^32 (object numbers stop at 2^23).
    const size_t at = index.Insert(id, static_cast<uint32_t>(records.size()), added);
    if (added) {
        GASaveRecord record;
        record.id = GAObjectID(id.GetNumber(), id.generation);
        record.out = record.id;
        records.push_back(record);
    }
    return records[at];
}

void DocumentSaver::AppendDecimal(GBuffer& out, int64_t value) {
    const std::string text = std::to_string(value);
    out.Append(text.data(), static_cast<int>(text.size()));
}

void DocumentSaver::AppendPadded(GBuffer& out, int64_t value, size_t digits) {
    std::string text = std::to_string(value);
    if (text.size() < digits) text.insert(0, digits - text.size(), '0');
    out.Append(text.data(), static_cast<int>(text.size()));
}

namespace {

using DocumentSaver::AppendDecimal;
using DocumentSaver::AppendPadded;

// What the save holds of its output before handing it on, and the size of
// the pieces a large stream is copied in.
constexpr int32_t kPiece = 256 * 1024;

const GName& LengthKey();

GAObjectID IdOf(const GAObject& item) {
    return GAObjectID(static_cast<uint32_t>(item.GetObjectNumber()),
                      static_cast<uint16_t>(item.GetGenerationNumber()));
}

// The objects a value refers to, in the order they appear.
struct ReferenceCollector {
    std::vector<GAObjectID>& out;
    void Reference(const GAObject& item) { out.push_back(IdOf(item)); }
    void Scalar(const GAObject&) {}
    void Open(bool) {}
    void Key(const GName&) {}
    void Close(bool, bool) {}
};

void CollectReferences(const GAObject& value, std::vector<GAObjectID>& out, bool top, bool stream = false) {
    ReferenceCollector collector{out};
    GAWalkValue(value, top, stream ? &LengthKey() : nullptr, collector);
}

void WriteOutputId(GBuffer& out, const GAObjectID& id) {
    AppendDecimal(out, id.GetNumber());
    out += ' ';
    AppendDecimal(out, id.generation);
}

// A value as the file stores it, references under the save set's output
// identities.
struct SaveValueWriter {
    GAObjectWriter writer;
    GBuffer& out;
    const GASaveInfo& info;
    // Keeping a value: its references go here, nothing written for them.
    std::vector<GASaveInfo::Mark>* marks = nullptr;
    int64_t start = 0;

    void Reference(const GAObject& item) {
        if (marks) {
            marks->push_back(GASaveInfo::Mark{static_cast<uint32_t>(out.GetLength() - start), IdOf(item)});
            return;
        }
        if (info.refsAsMarks) {
            out += " R";
            return;
        }
        const GAObjectID id = IdOf(item);
        const GASaveRecord* record = info.Find(id);
        if (!record && !info.keepOutsideRefs) {
            writer.Null();
            return;
        }
        const GAObjectID& written = record ? record->out : id;
        writer.Reference(written.GetNumber(), written.generation);
    }
    void Scalar(const GAObject& item) { writer.Scalar(item); }
    void Open(bool isDict) {
        if (isDict)
            writer.BeginDict();
        else
            writer.BeginArray();
    }
    void Key(const GName& key) { writer.Key(key.GetText()); }
    void Close(bool isDict, bool skipped) {
        if (!isDict)
            writer.EndArray();
        else if (!skipped)  // a stream's dictionary stays open for its Length
            writer.EndDict();
    }
};

// Dictionaries go in the order their keys came in, unless slotOrder asks
// for the order of their tables (which two dictionaries with the same
// entries share, whatever order they were made in).
void WriteValueImp(GBuffer& out, const GAObject& value, const GASaveInfo& info, bool top, const GName* skip,
                   bool slotOrder = false) {
    SaveValueWriter writer{GAObjectWriter(out), out, info};
    // A full save writes a reference to no object as null either way, so
    // the targets need not be read.
    GAWalkValue(value, top, skip, writer, !info.keepOutsideRefs && !info.refsAsMarks, !slotOrder);
}

// Keeps the value of record (not a stream) in the save's bodies; past 1 GiB
// of them the rest is read again when written.
// A stream's dictionary is kept open and without Length, as WriteObject
// writes it.
void KeepBody(GASaveRecord& record, const GAObject& value, GASaveInfo& info) {
    const int64_t start = info.bodies.GetLength();
    const size_t firstMark = info.marks.size();
    SaveValueWriter writer{GAObjectWriter(info.bodies), info.bodies, info, &info.marks, start};
    GAWalkValue(value, true, record.stream ? &LengthKey() : nullptr, writer, true, true);
    const int64_t length = info.bodies.GetLength() - start;
    if (info.bodies.GetLength() > (1 << 30) || info.marks.size() > 0xFFFFFFFFu) {
        info.bodies.SetLength(static_cast<int>(start));
        info.marks.resize(firstMark);
        info.keepBodies = false;
        return;
    }
    record.body = start;
    record.bodyLength = static_cast<uint32_t>(length);
    record.firstMark = static_cast<uint32_t>(firstMark);
    record.markCount = static_cast<uint32_t>(info.marks.size() - firstMark);
    record.numberBody = value.GetType() == kGANumberType;
}

// A kept value with its references as the save writes them.
void AppendBody(GBuffer& out, const GASaveRecord& record, const GASaveInfo& info) {
    const char* bytes = info.bodies.GetData() + record.body;
    GAObjectWriter writer(out);
    uint32_t done = 0;
    for (uint32_t m = 0; m < record.markCount; ++m) {
        const GASaveInfo::Mark& mark = info.marks[record.firstMark + m];
        out.Append(bytes + done, static_cast<int>(mark.at - done));
        done = mark.at;
        const GASaveRecord* target = info.Find(mark.id);
        if (!target && !info.keepOutsideRefs) {
            writer.Null();
            continue;
        }
        const GAObjectID& written = target ? target->out : mark.id;
        writer.Reference(written.GetNumber(), written.generation);
    }
    out.Append(bytes + done, static_cast<int>(record.bodyLength - done));
}

void EndDict(GBuffer& out) { out += "\r>>"; }

const GName& LengthKey() {
    static const GName key("Length");
    return key;
}

bool IsDictLike(const GAObject& value) {
    return value.IsValid() && (value.GetType() == kGADictType || value.GetType() == kGAStreamType);
}

// Writes one indirect object (starting with its CR) and returns the bytes written.
// With direct, a large stream's data goes to it straight after what out
// holds, never copied into out.
int64_t WriteObject(GBuffer& out, const GASaveRecord& record, const GASaveObject& object,
                    const GASaveInfo& info, GOutStream* direct = nullptr) {
    int64_t start = out.GetLength();
    out += '\r';
    WriteOutputId(out, record.out);
    out += " obj";
    if (object.isStream) {
        WriteValueImp(out, object.value, info, true, &LengthKey());
        out += " /Length ";
        AppendDecimal(out, object.pieces ? object.piecesLength : object.data.GetLength());
        EndDict(out);
        out += "\rstream\n";
        if (object.pieces) {
            // Copied through in pieces; a source that ends early fails the save.
            if (direct) {
                direct->Write(out);
                start -= out.GetLength();
                out.SetLength(0);
            }
            GBuffer piece;
            int64_t left = object.piecesLength;
            while (left > 0) {
                const int32_t got =
                    object.pieces->Read(piece, static_cast<int32_t>(std::min<int64_t>(left, kPiece)));
                if (got <= 0) throw GASimpleException(GAExceptionCode::kParserError);
                left -= got;
                if (direct) {
                    direct->Write(piece);
                    start -= got;
                } else {
                    out += piece;
                }
            }
        } else if (direct && object.data.GetLength() >= (1 << 16)) {
            direct->Write(out);
            start -= out.GetLength();
            out.SetLength(0);
            direct->Write(object.data);
            start -= object.data.GetLength();
        } else {
            out += object.data;
        }
        out += "\rendstream";
    } else {
        const int valueStart = out.GetLength();
        WriteValueImp(out, object.value, info, true, nullptr);
        // An indirect number starts on its own line.
        if (object.value.IsValid() && object.value.GetType() == kGANumberType && out.GetLength() > valueStart)
            out.GetWritableData()[valueStart] = '\r';
    }
    out += "\rendobj";
    return out.GetLength() - start;
}

// The object's own bytes, references as bare marks.
void ContentBytes(const GASaveObject& object, GBuffer& out) {
    static GASaveInfo marks = [] {
        GASaveInfo info;
        info.refsAsMarks = true;
        return info;
    }();
    WriteValueImp(out, object.value, marks, true, object.isStream ? &LengthKey() : nullptr, true);
    if (object.isStream) {
        out += "\rstream\n";
        out += object.data;
    }
}

uint32_t HashBytes(const GBuffer& bytes) {
    uint32_t h = 2166136261u;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.GetData());
    for (int i = 0; i < bytes.GetLength(); ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

uint32_t Fold(uint32_t h, uint32_t c) { return h ^ ((h << 6) + c + (h >> 2) + 0x9E3779B9u); }

GBuffer Deflate(std::unique_ptr<GInStream> adopted) {
    GFlateEncode encoder(std::move(adopted), 6);
    GBuffer out;
    GBuffer chunk;
    // Read on from the start, without restarting the encoder as ReadAll does.
    while (encoder.Read(chunk, GFlateEncode::kChunk) > 0) out += chunk;
    return out;
}

int64_t WritePackedStream(GBuffer& out, const GAPackedStream& stream, const GASaveInfo& info) {
    GBuffer raw(stream.header);
    raw += stream.data;
    GBuffer encoded = Deflate(std::make_unique<GMemoryInStream>(raw));
    if (info.security) info.security->EncryptData(encoded, stream.out);
    const int start = out.GetLength();
    out += '\r';
    WriteOutputId(out, stream.out);
    out += " obj\r<< /Type /ObjStm /N ";
    AppendDecimal(out, stream.count);
    out += " /First ";
    AppendDecimal(out, stream.header.GetLength() + 1);
    out += " /Filter /FlateDecode /Length ";
    AppendDecimal(out, encoded.GetLength());
    out += "\r>>\rstream\n";
    out += encoded;
    out += "\rendstream\rendobj";
    return out.GetLength() - start;
}

int32_t BytesFor(uint64_t value) {
    int32_t n = 1;
    while (n < 8 && (value >> (8 * n)) != 0) ++n;
    return n;
}

}  // namespace

namespace DocumentSaver {

GBuffer Deflate(const GBuffer& raw) { return ::Deflate(std::make_unique<GMemoryInStream>(raw)); }

bool NamesObject(const GAObject& value) {
    return value.IsValid() && (value.GetType() == kGAReferenceType || value.IsIndirect());
}

std::unique_ptr<GADictIteratorImp> IterateDict(const GADict& dict) { return GAIterateDict(dict); }

int64_t WriteHeader(GBuffer& out, int32_t major, int32_t minor) {
    static const GBuffer comment = [] {
        GBuffer bytes("%");
        for (int b = 0x80; b <= 0xF4; b += 4) bytes += static_cast<char>(b);
        bytes += static_cast<char>(0x98);
        bytes += static_cast<char>(0x83);
        return bytes;
    }();
    const int start = out.GetLength();
    out += "%PDF-";
    AppendDecimal(out, major);
    out += '.';
    AppendDecimal(out, minor);
    out += '\r';
    out += comment;
    return out.GetLength() - start;
}

void WriteValue(GBuffer& out, const GAObject& value, const GASaveInfo& info) {
    WriteValueImp(out, value, info, false, nullptr);
}

void CollectXRefEntries(const GAXRefOriginal* xref, const GASaveInfo& info, std::vector<GAXRefEntry>& entries,
                        bool incremental, bool noChain) {
    entries.clear();
    auto grow = [&entries](size_t k) {
        if (entries.size() <= k) entries.resize(k + 1);
    };
    for (const GASaveRecord& record : info.Records()) {
        if (record.excluded) continue;
        const uint32_t k = record.out.GetNumber();
        if (record.container != 0) {
            grow(k);
            entries[k].flags = GAXRefEntry::kInUse | GAXRefEntry::kPresent | GAXRefEntry::kCompressed;
            entries[k].generation = static_cast<uint16_t>(record.index);
            entries[k].offset = record.container;
            continue;
        }
        if (record.offset == 0) continue;
        grow(k);
        entries[k].flags = GAXRefEntry::kInUse | GAXRefEntry::kPresent;
        entries[k].generation = record.out.generation;
        entries[k].offset = record.offset;
    }
    for (const GAPackedStream& stream : info.packed) {
        const uint32_t k = stream.out.GetNumber();
        grow(k);
        entries[k].flags = GAXRefEntry::kInUse | GAXRefEntry::kPresent;
        entries[k].generation = stream.out.generation;
        entries[k].offset = stream.offset;
    }
    if (!noChain) {
        grow(0);
        entries[0].flags = GAXRefEntry::kPresent;
        entries[0].generation = 65535;
        entries[0].offset = 0;
        if (xref) {
            GArray<GAObjectID> free;
            xref->GetFreeObjectIds(free);
            std::vector<GAObjectID> sorted(free.begin(), free.end());
            std::sort(sorted.begin(), sorted.end(), [](const GAObjectID& a, const GAObjectID& b) {
                return a.GetNumber() != b.GetNumber() ? a.GetNumber() < b.GetNumber()
                                                      : a.generation < b.generation;
            });
            size_t previous = 0;
            for (const GAObjectID& id : sorted) {
                const size_t k = id.GetNumber();
                if (k == 0 || (k < entries.size() && (entries[k].flags & GAXRefEntry::kPresent))) continue;
                grow(k);
                entries[k].flags = GAXRefEntry::kPresent;
                entries[k].generation = id.generation;
                entries[k].offset = 0;
                entries[previous].offset = static_cast<int64_t>(k);
                previous = k;
            }
        }
    }
    const size_t keep = incremental && xref ? xref->GetOriginalMaxObjectNumber() : 0;
    while (entries.size() > keep && !entries.empty() && !(entries.back().flags & GAXRefEntry::kInUse))
        entries.pop_back();
    for (size_t k = entries.size(); k-- > 0;) {
        if ((entries[k].flags & GAXRefEntry::kPresent) && !(entries[k].flags & GAXRefEntry::kInUse)) {
            entries[k].offset = 0;
            break;
        }
    }
}

int64_t WriteXRefTable(GBuffer& out, const GAXRefOriginal* xref, const GASaveInfo& info, bool incremental,
                       bool noChain, int32_t& count) {
    std::vector<GAXRefEntry> entries;
    CollectXRefEntries(xref, info, entries, incremental, noChain);
    const int start = out.GetLength();
    out += "xref\r";
    size_t k = 0;
    while (k < entries.size()) {
        if (!(entries[k].flags & GAXRefEntry::kPresent)) {
            ++k;
            continue;
        }
        size_t end = k;
        while (end < entries.size() && (entries[end].flags & GAXRefEntry::kPresent)) ++end;
        AppendDecimal(out, static_cast<int64_t>(k));
        out += ' ';
        AppendDecimal(out, static_cast<int64_t>(end - k));
        out += '\r';
        for (; k < end; ++k) {
            AppendPadded(out, entries[k].offset, 10);
            out += ' ';
            AppendPadded(out, entries[k].generation, 5);
            out += (entries[k].flags & GAXRefEntry::kInUse) ? " n\r\n" : " f\r\n";
        }
    }
    count = static_cast<int32_t>(entries.size());
    return out.GetLength() - start;
}

int64_t WriteTrailer(GBuffer& out, GADict trailer, const GASaveInfo& info, int64_t previousOffset,
                     int64_t xrefOffset, int64_t size) {
    static const GName kXRefStm("XRefStm"), kPrev("Prev"), kSize("Size");
    const int start = out.GetLength();
    out += "trailer\r\r<<";
    auto it = GAIterateDictInOrder(trailer, false);
    GAObjectWriter writer(out);
    GName key;
    GAObject item;
    while (it->Next(key, item)) {
        if (key == kXRefStm || key == kPrev || key == kSize) continue;
        writer.Key(key.GetText());
        WriteValueImp(out, item, info, false, nullptr);
    }
    out += " /Size ";
    AppendDecimal(out, size);
    if (previousOffset > 0) {
        out += " /Prev ";
        AppendDecimal(out, previousOffset);
    }
    EndDict(out);
    out += "\rstartxref\r";
    AppendDecimal(out, xrefOffset);
    out += "\r%%EOF\r\n";
    return out.GetLength() - start;
}

int64_t WriteXRefStream(GBuffer& out, const GAXRefOriginal* xref, GADict trailer, int64_t ownOffset,
                        const GAObjectID& own, const GASaveInfo& info, bool incremental,
                        int64_t previousOffset) {
    std::vector<GAXRefEntry> entries;
    CollectXRefEntries(xref, info, entries, incremental, false);
    const uint32_t k = own.GetNumber();
    if (entries.size() <= k) entries.resize(k + 1);
    entries[k].flags = GAXRefEntry::kInUse | GAXRefEntry::kPresent;
    entries[k].generation = 0;
    entries[k].offset = ownOffset;
    int64_t size = static_cast<int64_t>(entries.size());
    if (incremental && xref)
        size = std::max<int64_t>(size, static_cast<int64_t>(xref->GetOriginalMaxObjectNumber()) + 1);
    XRefStreamPart part;
    part.size = size;
    part.previousOffset = incremental ? previousOffset : 0;
    part.startxref = ownOffset;
    return WriteXRefStreamPart(out, entries, trailer, own, info, part);
}

int64_t WriteXRefStreamPart(GBuffer& out, const std::vector<GAXRefEntry>& entries, GADict trailer,
                            const GAObjectID& own, const GASaveInfo& info, const XRefStreamPart& part) {
    static const GName kRoot("Root"), kInfo("Info"), kID("ID"), kEncrypt("Encrypt");
    const size_t end = std::min(entries.size(), part.end);
    uint64_t maxSecond = 0;
    bool wideThird = false;
    for (size_t n = part.first; n < end; ++n) {
        const GAXRefEntry& entry = entries[n];
        if (!(entry.flags & GAXRefEntry::kPresent)) continue;
        maxSecond = std::max<uint64_t>(maxSecond, static_cast<uint64_t>(entry.offset));
        if (entry.generation >= 256) wideThird = true;
    }
    const int32_t w2 = BytesFor(maxSecond);
    const int32_t w3 = wideThird ? 2 : 1;
    GBuffer raw;
    GBuffer index;
    auto put = [&raw](uint64_t value, int32_t width) {
        for (int32_t i = width - 1; i >= 0; --i) raw += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    for (size_t s = part.first; s < end;) {
        if (!(entries[s].flags & GAXRefEntry::kPresent)) {
            ++s;
            continue;
        }
        size_t run = s;
        while (run < end && (entries[run].flags & GAXRefEntry::kPresent)) ++run;
        if (index.GetLength() > 0) index += ' ';
        AppendDecimal(index, static_cast<int64_t>(s));
        index += ' ';
        AppendDecimal(index, static_cast<int64_t>(run - s));
        for (; s < run; ++s) {
            const GAXRefEntry& entry = entries[s];
            const int type = (entry.flags & GAXRefEntry::kCompressed) ? 2
                             : (entry.flags & GAXRefEntry::kInUse)    ? 1
                                                                      : 0;
            put(static_cast<uint64_t>(type), 1);
            put(static_cast<uint64_t>(entry.offset), w2);
            put(entry.generation, w3);
        }
    }
    const int32_t columns = 1 + w2 + w3;
    // PNG Up prediction: each row starts with its filter type 2 and holds
    // its bytes less those of the row above.
    GBuffer predicted;
    const int32_t rows = raw.GetLength() / columns;
    predicted.SetLength(rows * (columns + 1));
    {
        const auto* from = reinterpret_cast<const uint8_t*>(raw.GetData());
        auto* to = reinterpret_cast<uint8_t*>(predicted.GetWritableData());
        for (int32_t r = 0; r < rows; ++r) {
            *to++ = 2;
            for (int32_t c = 0; c < columns; ++c) {
                const uint8_t above = r > 0 ? from[-columns] : 0;
                *to++ = static_cast<uint8_t>(*from++ - above);
            }
        }
    }
    const GBuffer encoded = DocumentSaver::Deflate(predicted);
    const int start = out.GetLength();
    AppendDecimal(out, own.GetNumber());
    out += " 0 obj\r<<";
    if (part.trailerKeys) {
        out += " /Root";
        WriteValueImp(out, trailer.Get(kRoot), info, false, nullptr);
        GAObject infoValue = trailer.Get(kInfo);
        if (NamesObject(infoValue)) {
            out += " /Info";
            WriteValueImp(out, infoValue, info, false, nullptr);
        }
    }
    if (trailer.Has(kID)) {
        out += " /ID";
        WriteValueImp(out, trailer.Get(kID), info, false, nullptr);
    }
    if (part.trailerKeys && trailer.Has(kEncrypt)) {
        out += " /Encrypt";
        WriteValueImp(out, trailer.Get(kEncrypt), info, false, nullptr);
    }
    out += " /Type /XRef /Size ";
    AppendDecimal(out, part.size);
    out += " /W\r[ 1 ";
    AppendDecimal(out, w2);
    out += ' ';
    AppendDecimal(out, w3);
    out += "\r] /Index\r[ ";
    out += index;
    out += "\r]";
    if (part.previousOffset > 0) {
        out += " /Prev ";
        AppendDecimal(out, part.previousOffset);
    }
    out += " /Filter /FlateDecode /DecodeParms\r<< /Predictor 12 /Columns ";
    AppendDecimal(out, columns);
    out += "\r>> /Length ";
    AppendDecimal(out, encoded.GetLength());
    out += "\r>>\rstream\n";
    out += encoded;
    out += "\nendstream\rendobj";
    if (part.startxref >= 0) {
        out += "\rstartxref\r";
        AppendDecimal(out, part.startxref);
        out += "\r%%EOF\r\n";
    }
    return out.GetLength() - start;
}

namespace {

struct GAObjectIDHash {
    size_t operator()(const GAObjectID& id) const { return id.Hash(); }
};

// The objects a save loaded, known by their implementation: the identity of
// each top-level object and whether it is a stream, so that merging and the
// compression marks can treat them as the indirect objects they are.
class SaveObjects : public GAMergeObjectAccess {
public:
    SaveObjects(GASaveSource& s, GASaveInfo& i) : source(s), info(i) {}

    // The object of id, or the empty handle when it is missing or null (a
    // reference to it is then written as null).
    GAObject Load(const GAObjectID& id) {
        const GAObjectID key(id.GetNumber(), id.generation);
        if (auto it = byId.find(key); it != byId.end()) return it->second;
        GASaveObject object = source.Load(key, false);
        GAObject value = object.value;
        if (value.IsValid() && value.GetType() == kGANullType) value.Reset();
        // An object that only refers on counts when its chain of such
        // objects ends in an object (not in a missing one, null or a cycle).
        if (value.IsValid() && value.GetType() == kGAReferenceType && !EndsInObject(key)) value.Reset();
        byId[key] = value;
        if (value.IsValid()) {
            known[value.GetImp()] = Known{key, object.isStream};
            if (!value.IsIndirect()) (value.GetType() == kGADictType ? directDicts : directOthers) = true;
        }
        return value;
    }
    bool EndsInObject(const GAObjectID& start) {
        std::vector<GAObjectID> chain;
        bool ends = false;
        for (GAObjectID id = start;;) {
            if (auto it = chainEnds.find(id); it != chainEnds.end()) {
                ends = it->second;
                break;
            }
            if (std::find(chain.begin(), chain.end(), id) != chain.end()) break;
            chain.push_back(id);
            const GAObject value = source.Load(id, false).value;
            if (!value.IsValid() || value.GetType() == kGANullType) break;
            if (value.GetType() != kGAReferenceType) {
                ends = true;
                break;
            }
            id = GAObjectID(static_cast<uint32_t>(value.GetObjectNumber()),
                            static_cast<uint16_t>(value.GetGenerationNumber()));
        }
        for (const GAObjectID& id : chain) chainEnds[id] = ends;
        return ends;
    }
    // The walk is done with the object of id: it is no longer kept here, so
    // that the factory may drop it.
    void Forget(const GAObjectID& id) {
        auto it = byId.find(id);
        if (it == byId.end()) return;
        if (it->second.IsValid()) known.erase(it->second.GetImp());
        byId.erase(it);
    }
    bool IsStream(const GAObject& object) const {
        auto it = known.find(object.GetImp());
        return it != known.end() && it->second.stream;
    }
    bool Find(const GAObject& object, GAObjectID& id) const {
        if (!object.IsValid()) return false;
        // Most values a walk reports are direct ones, which need no look-up
        // while every loaded object is indirect (or of another kind).
        if (!object.IsIndirect() && !(object.GetType() == kGADictType ? directDicts : directOthers))
            return false;
        auto it = known.find(object.GetImp());
        if (it == known.end()) return false;
        id = it->second.id;
        return true;
    }

    GAObject Resolve(const GAObject& value) override {
        if (!NamesObject(value)) return value;
        GAObject target = Load(GAObjectID(static_cast<uint32_t>(value.GetObjectNumber()),
                                          static_cast<uint16_t>(value.GetGenerationNumber())));
        return target.IsValid() ? target : value;
    }
    bool GetIdentity(const GAObject& object, GAObjectID& id) override { return Find(object, id); }
    GAObjectType GetKind(const GAObject& object) override {
        return IsStream(object) ? kGAStreamType : object.GetType();
    }
    GAObjectStorage GetStorage(const GAObject& object) override {
        GAObjectID id;
        return Find(object, id) ? kGAIndirect : object.GetImp()->GetStorage();
    }
    bool SameData(const GAObject& first, const GAObject& second) override {
        GAObjectID a, b;
        if (!Find(first, a) || !Find(second, b)) return false;
        return source.Load(a, true).data == source.Load(b, true).data;
    }

    // The compression choices made during gathering, by identity.
    GASaveIdTable<bool> choices;
    GASaveSource& source;
    GASaveInfo& info;

private:
    struct Known {
        GAObjectID id;
        bool stream = false;
    };
    std::unordered_map<const GAObjectImp*, Known> known;
    // Whether a loaded object is a direct dictionary (a stream's) or another
    // direct value (of a document-less source).
    bool directDicts = false;
    bool directOthers = false;
    std::unordered_map<GAObjectID, GAObject, GAObjectIDHash> byId;
    std::unordered_map<GAObjectID, bool, GAObjectIDHash> chainEnds;
};

// The compression marks of the save's objects: the choice made now, else
// whether the file kept the object in an object stream.
class SaveCompressionFix : public GAVFixObjectCompressionForOldAcrobats {
public:
    SaveCompressionFix(SaveObjects& o, int32_t mode, bool compress, int32_t scope)
        : GAVFixObjectCompressionForOldAcrobats(mode, compress, scope), objects(o) {}

protected:
    bool IsIndirect(const GAObject& object) override {
        GAObjectID id;
        return objects.Find(object, id);
    }
    bool IsCompressed(const GAObject& object) override {
        GAObjectID id;
        return objects.Find(object, id) && SaveCompressed(objects, id);
    }
    void SetCompressed(const GAObject& object, bool compressed) override {
        GAObjectID id;
        if (objects.Find(object, id)) objects.choices[id] = compressed;
    }
    GAObjectType GetKind(const GAObject& object) override { return objects.GetKind(object); }
    GAObject GetEntry(const GAObject& object, const GName& key) override { return objects.Get(object, key); }

public:
    static bool SaveCompressed(SaveObjects& objects, const GAObjectID& id) {
        if (const bool* choice = objects.choices.Find(id)) return *choice;
        const GAXRefOriginal* xref = objects.source.GetXRef();
        return xref && xref->IsCompressed(id);
    }

private:
    SaveObjects& objects;
};

// One container the gathering walk is inside, its members taken when entered.
// Its items are as stored: a reference's target is read only when the walk
// enters it. A dictionary's or array's items are taken one by one as the
// walk comes to them (the frame holds the container); the trailer's, in the
// order the walk wants, and an indirect reference's come listed.
struct GatherFrame {
    enum Kind { kDict, kArray, kValue } kind;
    GAObject value;
    std::vector<GName> keys;
    std::vector<GAObject> items;
    std::unique_ptr<GADictIteratorImp> entries;
    int32_t count = -1;  // the array's length when taken one by one
    size_t next = 0;
    // The indirect object the frame is, forgotten once the frame is done.
    GAObjectID entered;

    // The next item, its key and index; false past the last.
    bool Next(GName& key, GAObject& item, size_t& index) {
        if (entries) {
            if (!entries->Next(key, item)) return false;
        } else if (count >= 0) {
            if (next >= static_cast<size_t>(count)) return false;
            item = GAStoredArrayItem(GAArray(value), static_cast<int32_t>(next));
        } else {
            if (next == items.size()) return false;
            if (kind == kDict) key = keys[next];
            item = items[next];
        }
        index = next++;
        return true;
    }
};

GatherFrame OpenFrame(const GAObject& value, GAVisitor& visitor) {
    GatherFrame frame;
    frame.value = value;
    const GAObjectType type = value.GetType();
    if (type == kGADictType) {
        frame.kind = GatherFrame::kDict;
        GADict dict(value);
        frame.entries = GAIterateStoredDict(dict);
        visitor.BeginDict(dict);
    } else if (type == kGAArrayType) {
        frame.kind = GatherFrame::kArray;
        GAArray array(value);
        frame.count = array.GetCount();
        visitor.BeginArray(array);
    } else {
        // An indirect object whose value is a reference leads on to its target.
        frame.kind = GatherFrame::kValue;
        frame.items.push_back(value);
        visitor.VisitObject(value);
    }
    return frame;
}

}  // namespace

}  // namespace DocumentSaver

GAVGatherSaveInfo::GAVGatherSaveInfo(GASaveSource& s, GASaveInfo& i, bool m) : source(s), info(i), merge(m) {}

GAVGatherSaveInfo::~GAVGatherSaveInfo() = default;

bool GAVGatherSaveInfo::Enter(const GAObjectID& id, const GAObject& value, bool stream) {
    static const GName kFields("Fields"), kAnnots("Annots");
    if (info.Find(id)) return false;
    bool added = false;
    GASaveRecord& record = info.Add(id, added);
    if (keys.back() == kFields || keys.back() == kAnnots) record.keep = true;
    if (!stream && value.GetType() == kGADictType && GADict(value).GetCount() == 0) record.keep = true;
    if (merge) {
        GASaveObject object;
        object.value = value;
        object.isStream = stream;
        if (stream) object.data = source.Load(id, true).data;
        GBuffer content;
        ContentBytes(object, content);
        record.hash = HashBytes(content);
        info.pending.resize(info.Records().size());
        CollectReferences(value, info.pending.back(), true, stream);
    }
    return true;
}

void GAVGatherSaveInfo::BeginArray(const GAArray&) { keys.emplace_back(); }
void GAVGatherSaveInfo::BeginDict(const GADict&) { keys.emplace_back(); }
void GAVGatherSaveInfo::VisitKey(const GName& key) { keys.back() = key; }
void GAVGatherSaveInfo::EndArray(const GAArray&) {
    if (keys.size() > 1) keys.pop_back();
}
void GAVGatherSaveInfo::EndDict(const GADict&) {
    if (keys.size() > 1) keys.pop_back();
}

namespace DocumentSaver {

void GatherSaveSet(GASaveSource& source, GASaveInfo& info, int32_t compression, bool merge) {
    static const GName kRoot("Root"), kInfo("Info");
    GADict trailer = source.GetTrailer();
    SaveObjects objects(source, info);
    GAVGatherSaveInfo gather(source, info, merge);
    std::vector<std::unique_ptr<GAVisitor>> fixes;
    // Clearing marks changes nothing when no object is marked: none packed
    // in the file and none marked by this walk.
    GArray<GAObjectID> packedInFile;
    if (const GAXRefOriginal* xref = source.GetXRef()) xref->GetObjectStreamIds(packedInFile);
    const bool anyMarked = packedInFile.GetCount() > 0 || compression == 3;
    if (!anyMarked) {
    } else if (compression == 1 || compression == 2) {
        fixes.push_back(std::make_unique<SaveCompressionFix>(objects, 0, false, 2));
    } else {
        if (compression == 3) fixes.push_back(std::make_unique<SaveCompressionFix>(objects, 2, true, 1));
        fixes.push_back(std::make_unique<SaveCompressionFix>(objects, 0, false, 0));
        fixes.push_back(std::make_unique<SaveCompressionFix>(objects, 1, false, 1));
    }
    GArray<GAVisitor*> list;
    list.Append(&gather);
    for (const auto& fix : fixes) list.Append(fix.get());
    GAVisitorBlock block(list);

    // From the trailer: the catalog first, then the information dictionary,
    // then the other entries.
    GatherFrame top;
    top.kind = GatherFrame::kDict;
    top.value = trailer;
    for (const GName* key : {&kRoot, &kInfo})
        if (trailer.Has(*key)) {
            top.keys.push_back(*key);
            top.items.push_back(trailer.Get(*key));
        }
    {
        std::unique_ptr<GADictIteratorImp> it = objects.NewDictIterator(trailer);
        GName key;
        GAObject item;
        while (it->Next(key, item)) {
            if (key == kRoot || key == kInfo) continue;
            top.keys.push_back(key);
            top.items.push_back(item);
        }
    }
    // An update writes the changed objects and the new ones they reach: its
    // walk passes the file's unchanged objects by, and takes up every changed
    // one it did not meet afterwards, in number order, as if under Root.
    const GAXRefOriginal* file = info.keepOutsideRefs ? source.GetXRef() : nullptr;
    if (!file && source.GetXRef()) {
        // A whole file meets about every object its table lists: room for
        // them at once, not grown step by step.
        info.Records().reserve(static_cast<size_t>(std::max(source.GetXRef()->GetEntryCount(), 0)));
    } else if (file) {
        std::vector<GAObjectID> changed;
        source.GetModifiedIds(changed);
        std::sort(changed.begin(), changed.end(), [](const GAObjectID& a, const GAObjectID& b) {
            return a.GetNumber() != b.GetNumber() ? a.GetNumber() < b.GetNumber()
                                                  : a.generation < b.generation;
        });
        for (const GAObjectID& id : changed) {
            if (!file->IsListedInUse(id)) continue;
            top.keys.push_back(kRoot);
            top.items.push_back(GAObject(new GANativeIndirectReference(id)));
        }
    }
    block.BeginDict(trailer);
    std::vector<GatherFrame> stack;
    stack.push_back(std::move(top));
    // A save that reads its objects again afterwards (merging, encryption)
    // keeps them loaded until the walk ends; one that keeps their values
    // lets the factory drop each once entered.
    const bool release = info.keepBodies;
    GName key;
    GAObject value;
    while (!stack.empty()) {
        GatherFrame& frame = stack.back();
        size_t i = 0;
        if (!frame.Next(key, value, i)) {
            if (frame.kind == GatherFrame::kDict) block.EndDict(GADict(frame.value));
            if (frame.kind == GatherFrame::kArray) block.EndArray(GAArray(frame.value));
            const GAObjectID done = frame.entered;
            stack.pop_back();
            if (!done.IsNull() && release) objects.Forget(done);
            continue;
        }
        if (!value.IsValid()) continue;
        bool entered = false;
        GAObjectID id;
        if (NamesObject(value)) {
            id = GAObjectID(static_cast<uint32_t>(value.GetObjectNumber()),
                            static_cast<uint16_t>(value.GetGenerationNumber()));
            if (info.Find(id)) continue;
            if (file && file->IsListedInUse(id) && !source.IsModified(id)) continue;
            value = objects.Load(id);
            if (!value.IsValid()) {
                if (info.absentInArrays && frame.kind == GatherFrame::kArray) {
                    bool added = false;
                    GASaveRecord& record = info.Add(id, added);
                    record.absent = true;
                    record.keep = true;
                }
                continue;
            }
            entered = true;
        }
        if (frame.kind == GatherFrame::kDict) block.VisitKey(key);
        if (frame.kind == GatherFrame::kArray) block.ArrayIndex(static_cast<int32_t>(i));
        if (entered) {
            const bool stream = objects.IsStream(value);
            gather.Enter(id, value, stream);
            GASaveRecord& record = info.Records().back();
            record.stream = stream;
            if (info.keepBodies &&
                (!stream || source.GetStoredData(id, record.dataOffset, record.dataLength)))
                KeepBody(record, value, info);
        }
        const GAObjectType type = value.GetType();
        if (type == kGADictType || type == kGAArrayType || (entered && type == kGAReferenceType)) {
            GatherFrame opened = OpenFrame(value, block);
            if (entered) opened.entered = id;
            stack.push_back(std::move(opened));
        } else {
            block.VisitObject(value);
            if (entered && release) objects.Forget(id);
        }
    }
    block.EndDict(trailer);

    // The catalog, the information dictionary (whatever the walk met it
    // under) and the Encrypt dictionary stay at top level.
    auto keepOut = [&](const GName& key) {
        GAObject entry = trailer.Get(key);
        if (NamesObject(entry))
            objects.choices[GAObjectID(static_cast<uint32_t>(entry.GetObjectNumber()),
                                       static_cast<uint16_t>(entry.GetGenerationNumber()))] = false;
    };
    static const GName kEncrypt("Encrypt");
    for (const GName* key : {&kRoot, &kInfo, &kEncrypt}) keepOut(*key);
    for (GASaveRecord& record : info.Records())
        record.compressed =
            !record.stream && !record.absent && SaveCompressionFix::SaveCompressed(objects, record.id);
}

void MergeIdenticalObjects(GASaveSource& source, GASaveInfo& info) {
    std::vector<GASaveRecord>& records = info.Records();
    // Fold the hashes of referenced objects in, each object once all it
    // refers to is final (in one pass over the references, not one pass per
    // level of a chain); what lies on a cycle or refers outside the save set
    // keeps its references pending.
    std::vector<std::vector<GAObjectID>>& pending = info.pending;
    pending.resize(records.size());
    std::vector<std::vector<size_t>> dependents(records.size());
    std::vector<size_t> waiting(records.size(), 0);
    std::vector<size_t> ready;
    for (size_t i = 0; i < records.size(); ++i) {
        if (pending[i].empty()) {
            ready.push_back(i);
            continue;
        }
        bool blocked = false;
        for (const GAObjectID& id : pending[i]) {
            const int64_t target = info.IndexOf(id);
            if (target < 0 || static_cast<size_t>(target) == i) blocked = true;
        }
        if (blocked) continue;
        waiting[i] = pending[i].size();
        for (const GAObjectID& id : pending[i])
            dependents[static_cast<size_t>(info.IndexOf(id))].push_back(i);
    }
    while (!ready.empty()) {
        const size_t done = ready.back();
        ready.pop_back();
        for (const size_t d : dependents[done]) {
            if (--waiting[d] != 0) continue;
            GASaveRecord& record = records[d];
            for (size_t k = pending[d].size(); k-- > 0;)
                record.hash = Fold(record.hash, info.Find(pending[d][k])->hash);
            pending[d].clear();
            ready.push_back(d);
        }
    }
    SaveObjects objects(source, info);
    GANativeMergeEquivStrategy equivalence(&objects);
    std::unique_ptr<GANativeOptiMergeStrategy> local;
    GANativeOptiMergeStrategy* candidates = GANativeOptiMergeStrategy::GetInstance();
    if (!candidates) {
        // The engine is not started (a saver used on its own).
        local = std::make_unique<GANativeOptiMergeStrategy>();
        candidates = local.get();
    }
    std::unordered_map<uint32_t, int64_t> firsts;
    std::unordered_map<uint32_t, std::vector<int64_t>> groups;
    for (const bool keptPass : {true, false}) {
        for (size_t i = 0; i < records.size(); ++i) {
            GASaveRecord& record = records[i];
            if ((record.keep || record.keepNumber) != keptPass || !pending[i].empty() || record.excluded)
                continue;
            const GAObject value = objects.Load(record.id);
            if (!value.IsValid() || !candidates->IsMergeable(value, objects)) continue;
            auto first = firsts.find(record.hash);
            if (first == firsts.end()) {
                firsts.emplace(record.hash, static_cast<int64_t>(i));
                continue;
            }
            std::vector<int64_t>& group = groups[record.hash];
            if (group.empty()) group.push_back(first->second);
            bool merged = false;
            if (!keptPass) {
                for (size_t g = group.size(); g-- > 0;) {
                    const GASaveRecord& other = records[static_cast<size_t>(group[g])];
                    if (equivalence.Compare(objects.Load(other.id), value)) {
                        record.excluded = true;
                        record.mergedInto = group[g];
                        merged = true;
                        break;
                    }
                }
            }
            if (!merged) group.push_back(static_cast<int64_t>(i));
        }
    }
}

void MarkUnchangedObjects(GASaveSource& source, GASaveInfo& info) {
    const GAXRefOriginal* xref = source.GetXRef();
    if (!xref) return;
    for (GASaveRecord& record : info.Records()) {
        if (!xref->IsListedInUse(record.id)) continue;
        record.keepNumber = true;
        if (!source.IsModified(record.id)) record.excluded = true;
    }
    // The numbers of the file's object and cross-reference streams stay theirs.
    GArray<GAObjectID> streams;
    xref->GetObjectStreamIds(streams);
    for (const GAObjectID& id : streams) info.keptNumbers.push_back(id.GetNumber());
    xref->GetXRefStreamIds(streams);
    for (const GAObjectID& id : streams) info.keptNumbers.push_back(id.GetNumber());
}

GAObjectID NextObjectNumber(GASaveSource& source, GASaveInfo& info, bool incremental) {
    const GAXRefOriginal* xref = incremental ? source.GetXRef() : nullptr;
    for (;;) {
        const uint32_t number = ++info.counter;
        if (std::binary_search(info.keptNumbers.begin(), info.keptNumbers.end(), number)) continue;
        uint16_t generation = 0;
        if (xref && number <= xref->GetMaxObjectNumber()) {
            generation = xref->GetMaxGeneration(number);
            // Exhausted, or the number of an object the file holds, even one
            // the save did not reach (or that reads as null): references to
            // it may remain in the file.
            if (generation == 65535 || xref->IsListedInUse(GAObjectID(number, generation))) continue;
        }
        return GAObjectID(number, generation);
    }
}

void AssignObjectNumbers(GASaveSource& source, GASaveInfo& info, bool incremental) {
    for (const GASaveRecord& record : info.Records())
        if (record.keepNumber) info.keptNumbers.push_back(record.id.GetNumber());
    std::sort(info.keptNumbers.begin(), info.keptNumbers.end());
    info.keptNumbers.erase(std::unique(info.keptNumbers.begin(), info.keptNumbers.end()),
                           info.keptNumbers.end());
    for (GASaveRecord& record : info.Records()) {
        if (record.keepNumber || record.excluded) continue;
        record.out = NextObjectNumber(source, info, incremental);
    }
    // Merged objects are written as references to their survivor.
    for (GASaveRecord& record : info.Records())
        if (record.mergedInto >= 0) record.out = info.Records()[static_cast<size_t>(record.mergedInto)].out;
}

int64_t WriteIndirectObject(GBuffer& out, const GASaveRecord& record, const GASaveObject& object,
                            const GASaveInfo& info, GOutStream* direct) {
    return WriteObject(out, record, object, info, direct);
}

namespace {

// Skips the separator the writer put before a value.
int64_t TokenStart(const GBuffer& out, int64_t at) {
    while (at < out.GetLength() &&
           (out.GetData()[at] == ' ' || out.GetData()[at] == '\r' || out.GetData()[at] == '\n'))
        ++at;
    return at;
}

// The signature dictionary, written in the clear entry by entry, noting
// where its ByteRange and Contents land; record.offset is already set.
int64_t WritePlaceholder(GBuffer& out, const GASaveRecord& record, GASaveSource& source,
                         const GASaveInfo& info) {
    static const GName kByteRange("ByteRange"), kContents("Contents");
    GASaveObject object = source.Load(record.id, false);
    if (object.isStream || !object.value.IsValid() || object.value.GetType() != kGADictType)
        throw GASimpleException(GAExceptionCode::kWrongObjectType);
    GASignaturePlaceholder& placeholder = *info.placeholder;
    const int64_t start = out.GetLength();
    // Where the bytes of out from start on lie in the file.
    const int64_t base = info.fileBase + record.offset - 1 - start;
    out += '\r';
    WriteOutputId(out, record.out);
    out += " obj";
    GAObjectWriter writer(out);
    writer.BeginDict();
    bool byteRange = false, contents = false;
    const GADict dict(object.value);
    auto entry = [&](const GName& key, const GAObject& value) {
        writer.Key(key.GetText());
        const int64_t at = out.GetLength();
        WriteValueImp(out, value, info, false, nullptr);
        const int64_t token = TokenStart(out, at);
        const int64_t length = out.GetLength() - token;
        const bool isArray = value.IsValid() && value.GetType() == kGAArrayType;
        const bool isString = value.IsValid() && value.GetType() == kGAStringType;
        if (key == kByteRange && isArray) {
            placeholder.byteRangeOffset = base + token;
            placeholder.byteRangeLength = length;
            byteRange = true;
        } else if (key == kContents && isString) {
            placeholder.contentsOffset = base + token;
            placeholder.contentsLength = length;
            contents = true;
        }
    };
    for (const GName& key : placeholder.order)
        if (dict.Has(key)) entry(key, dict.Get(key));
    auto entries = GAIterateDictInOrder(dict, false);
    GName key;
    GAObject value;
    while (entries->Next(key, value))
        if (std::find(placeholder.order.begin(), placeholder.order.end(), key) == placeholder.order.end())
            entry(key, value);
    writer.EndDict();
    out += "\rendobj";
    placeholder.written = byteRange && contents;
    return out.GetLength() - start;
}

}  // namespace

int64_t WriteRecord(GBuffer& out, const GASaveRecord& record, GASaveSource& source, const GASaveInfo& info,
                    GOutStream* direct) {
    // Written in the clear only when the file is: an enciphered placeholder
    // cannot be filled in.
    if (info.placeholder && !info.security && record.id == info.placeholder->id)
        return WritePlaceholder(out, record, source, info);
    if (record.absent) {
        const int64_t start = out.GetLength();
        out += '\r';
        WriteOutputId(out, record.out);
        out += " obj";
        GAObjectWriter(out).Null();
        out += "\rendobj";
        return out.GetLength() - start;
    }
    if (record.body >= 0 && record.stream) {
        // The dictionary kept, the stored bytes copied from the file.
        int64_t start = out.GetLength();
        int64_t written = 0;
        out += '\r';
        WriteOutputId(out, record.out);
        out += " obj";
        AppendBody(out, record, info);
        out += " /Length ";
        AppendDecimal(out, record.dataLength);
        EndDict(out);
        out += "\rstream\n";
        const bool through = direct && record.dataLength >= (1 << 16);
        if (through) {
            written += out.GetLength() - start;
            direct->Write(out);
            out.SetLength(0);
            start = 0;
        }
        GBuffer piece;
        for (int64_t done = 0; done < record.dataLength;) {
            const int32_t want = static_cast<int32_t>(std::min<int64_t>(record.dataLength - done, kPiece));
            if (source.ReadFileBytes(record.dataOffset + done, want, piece) != want)
                throw GASimpleException(GAExceptionCode::kParserError);
            done += want;
            if (through) {
                direct->Write(piece);
                written += want;
            } else {
                out += piece;
            }
        }
        out += "\rendstream\rendobj";
        return written + out.GetLength() - start;
    }
    if (record.body >= 0) {
        const int64_t start = out.GetLength();
        out += '\r';
        WriteOutputId(out, record.out);
        out += " obj";
        const int64_t valueStart = out.GetLength();
        AppendBody(out, record, info);
        // An indirect number starts on its own line.
        if (record.numberBody && out.GetLength() > valueStart) out.GetWritableData()[valueStart] = '\r';
        out += "\rendobj";
        return out.GetLength() - start;
    }
    GASaveObject object = source.LoadToWrite(record.id, !info.security);
    if (info.security) info.security->EncryptObject(object, record.id, record.out);
    return WriteObject(out, record, object, info, direct);
}

int64_t WriteBody(GBuffer& out, int64_t offset, GASaveSource& source, GASaveInfo& info) {
    static const GName kRoot("Root"), kMetadata("Metadata");
    // The catalog's Metadata stream goes last.
    GAObjectID metadata;
    GAObject root = source.GetTrailer().Get(kRoot);
    if (NamesObject(root)) {
        GASaveObject catalog = source.Load(GAObjectID(static_cast<uint32_t>(root.GetObjectNumber()),
                                                      static_cast<uint16_t>(root.GetGenerationNumber())),
                                           false);
        if (IsDictLike(catalog.value)) {
            GAObject entry = GADict(catalog.value).Get(kMetadata);
            if (NamesObject(entry))
                metadata = GAObjectID(static_cast<uint32_t>(entry.GetObjectNumber()),
                                      static_cast<uint16_t>(entry.GetGenerationNumber()));
        }
    }
    GASaveRecord* last = nullptr;
    auto write = [&](GASaveRecord& record) {
        record.offset = offset + 1;
        offset += WriteRecord(out, record, source, info, info.sink);
        Drain(out, info);
    };
    for (GASaveRecord& record : info.Records()) {
        if (record.excluded || record.container != 0) continue;
        if (!metadata.IsNull() && record.id == metadata) {
            GASaveObject object = source.Load(record.id, false);
            if (object.isStream) {
                last = &record;
                continue;
            }
        }
        write(record);
    }
    for (GAPackedStream& stream : info.packed) {
        stream.offset = offset + 1;
        offset += WritePackedStream(out, stream, info);
        Drain(out, info);
    }
    if (last) write(*last);
    out += '\r';
    return offset + 1;
}

int32_t ObjectStreamCount(int32_t count) { return (count + 99) / 100; }

void BuildObjectStreams(GASaveSource& source, GASaveInfo& info, bool incremental) {
    GAPackedStream* open = nullptr;
    for (GASaveRecord& record : info.Records()) {
        if (record.excluded || !record.compressed || record.out.generation != 0) continue;
        if (!open) {
            info.packed.emplace_back();
            open = &info.packed.back();
            open->out = NextObjectNumber(source, info, incremental);
        }
        PackObject(*open, record, source, info);
        if (open->count == 100) open = nullptr;
    }
}

void PackObject(GAPackedStream& stream, GASaveRecord& record, GASaveSource& source, const GASaveInfo& info) {
    record.container = stream.out.GetNumber();
    record.index = static_cast<uint32_t>(stream.count);
    AppendDecimal(stream.header, record.out.GetNumber());
    stream.header += ' ';
    AppendDecimal(stream.header, stream.data.GetLength());
    stream.header += ' ';
    // Every content starts with one delimiter, which First and the offsets pass over.
    const int contentStart = stream.data.GetLength();
    if (record.body >= 0) {
        AppendBody(stream.data, record, info);
    } else {
        GASaveObject object = source.Load(record.id, false);
        WriteValueImp(stream.data, object.value, info, true, nullptr);
    }
    const char lead = stream.data.GetLength() > contentStart ? stream.data.GetData()[contentStart] : 0;
    if (lead != ' ' && lead != '\r') stream.data.Replace(contentStart, 0, " ", 1);
    ++stream.count;
}

int64_t WritePackedStream(GBuffer& out, const GAPackedStream& stream, const GASaveInfo& info) {
    return ::WritePackedStream(out, stream, info);
}

namespace {

int64_t gOffsetBase = 0;

void SaveInto(GASaveSource& source, bool incremental, GBuffer& out, GOutStream* sink, int32_t compression,
              bool merge, const GASaveSecurity* security, bool linearize,
              GASignaturePlaceholder* placeholder = nullptr) {
    GADict trailer = source.GetTrailer();
    if (!trailer.IsValid() || trailer.GetType() != kGADictType)
        throw GASimpleException(GAExceptionCode::kNoTrailer);
    GASaveSecurity kept;
    if (!security) {
        kept.Prepare(source, GADocSaveParams(0));
        security = &kept;
    }
    // Removed or new encryption cannot be appended to the old objects.
    if (security->IsChanged()) incremental = false;
    trailer = security->TrailerFor(trailer);
    const GAXRefOriginal* xref = source.GetXRef();
    if (incremental && (!xref || source.IsRebuilt())) incremental = false;
    GASaveInfo info;
    if (security->GetWriter()) info.security = security;
    info.keepOutsideRefs = incremental;
    info.absentInArrays = !incremental;
    info.sink = sink;
    // Objects written as they are read need no second reading (the
    // linearised writer plans from their kept references too); an update,
    // merging and encryption read them again.
    info.keepBodies = !incremental && !merge && !info.security;
    GatherSaveSet(source, info, compression, merge);
    if (placeholder) {
        placeholder->written = false;
        info.placeholder = placeholder;
        // Its bytes are filled in later: never packed, never merged away,
        // and the file keeps the plain layout whose offsets are noted.
        if (GASaveRecord* record = info.Find(placeholder->id)) {
            record->compressed = false;
            record->keep = true;
        }
        linearize = false;
    }
    int64_t offset = 0;
    if (incremental) {
        MarkUnchangedObjects(source, info);
        // Offsets count from the header, which need not start the file.
        offset = source.GetFileSize() - xref->GetHeaderOffset();
        info.fileBase = xref->GetHeaderOffset();
    } else {
        info.fileBase = -gOffsetBase;
        int32_t major = 1, minor = 7;
        source.GetVersion(major, minor);
        offset = WriteHeader(out, major, minor) + gOffsetBase;
    }
    if (merge) MergeIdenticalObjects(source, info);
    // A linearised file numbers, orders and writes its objects itself; a
    // document without pages is written plainly.
    if (linearize && !incremental &&
        LinearizedSaver::Save(source, info, trailer, out, offset - gOffsetBase, 0)) {
        Drain(out, info, true);
        source.NoteWrittenRecords(info);
        return;
    }
    AssignObjectNumbers(source, info, incremental);
    BuildObjectStreams(source, info, incremental);
    const int64_t xrefOffset = WriteBody(out, offset, source, info);
    const int64_t previous = incremental ? source.GetLastXRefOffset() : 0;
    // A stream when objects were packed, when the offset outgrows ten digits,
    // and for an update of a file described by streams alone.
    const bool stream =
        !info.packed.empty() || xrefOffset > 9999999999LL || (incremental && !xref->HasXRefTable());
    if (stream) {
        WriteXRefStream(out, incremental ? xref : nullptr, trailer, xrefOffset,
                        NextObjectNumber(source, info, incremental), info, incremental, previous);
        Drain(out, info, true);
        if (!incremental) source.NoteWrittenRecords(info);
        return;
    }
    int32_t count = 0;
    WriteXRefTable(out, incremental ? xref : nullptr, info, incremental, false, count);
    int64_t size = count;
    if (incremental)
        size = std::max<int64_t>(count, static_cast<int64_t>(xref->GetOriginalMaxObjectNumber()) + 1);
    WriteTrailer(out, trailer, info, previous, xrefOffset, size);
    Drain(out, info, true);
    if (!incremental) source.NoteWrittenRecords(info);
}

}  // namespace

void SetOffsetBase(int64_t base) { gOffsetBase = base; }

void CopyFileBytes(GAPDFFile& file, GOutStream& out) {
    const int64_t size = file.GetSize();
    file.SetPosition(0);
    GBuffer piece;
    for (int64_t done = 0; done < size;) {
        const int32_t want = static_cast<int32_t>(std::min<int64_t>(size - done, 1 << 20));
        piece.SetLength(0);
        if (file.Read(piece, want) != want) throw GASimpleException(GAExceptionCode::kParserError);
        out.Write(piece);
        done += want;
    }
}
int64_t GetOffsetBase() { return gOffsetBase; }

void Drain(GBuffer& out, const GASaveInfo& info, bool all) {
    if (!info.sink || out.GetLength() == 0 || (!all && out.GetLength() < kPiece)) return;
    info.sink->Write(out);
    out.SetLength(0);
}

void SaveToBuffer(GASaveSource& source, bool incremental, GBuffer& out, int32_t compression, bool merge,
                  const GASaveSecurity* security, bool linearize) {
    SaveInto(source, incremental, out, nullptr, compression, merge, security, linearize);
}

void SaveToStream(GASaveSource& source, bool incremental, GOutStream& sink, int32_t compression, bool merge,
                  const GASaveSecurity* security, bool linearize, GASignaturePlaceholder* placeholder) {
    GBuffer out;
    SaveInto(source, incremental, out, &sink, compression, merge, security, linearize, placeholder);
}

namespace {

// The private file an update is made in before it goes into the target:
// beside it, so that the target's own disk tells at once whether the update
// fits, or in the temporary folder when that folder takes no new file.
GTempFileGuard StageUpdate(const GPathName& target) {
    try {
        return GTempFileGuard::CreateStaged(target.GetParent(), PStagedFiles::kUpdate);
    } catch (const GException&) {
        const GPathName folder = GFileSystem::GetSpecialFolder(GFileSystem::kTempFolder);
        return GTempFileGuard::CreateStaged(folder, PStagedFiles::kTempUpdate);
    }
}

// Appends what write produces to the file. The update is made whole in a
// staged file first and only then copied in, so that a process killed while
// it is made leaves the file as it was; the copy itself is journaled (see
// PUNIXSafeSave::Append), so that a process killed during it leaves the file
// to be cut back by the next open or save, and a failing one is cut back at
// once. The file keeps its identity. A target that is no plain file, or
// cannot be written, refuses the update; any later failure is the system's
// error (a full disk).
template <typename Write>
void AppendToFile(const GPathName& path, const Write& write) {
    const GBuffer native = path.GetNativeBytes();
    if (PItemStatus::Of(native.GetCString(), true).kind != PItemStatus::kFile)
        throw GASimpleException(GAExceptionCode::kSaveReadOnly);
    PUNIXSafeSave::Append append;
    // No lock: the document holds the file open for reading meanwhile.
    if (append.Open(std::string(native.GetData(), static_cast<size_t>(native.GetLength())),
                    PUNIXSafeSave::Options()))
        throw GASimpleException(GAExceptionCode::kSaveReadOnly);
    const GTempFileGuard staged = StageUpdate(path);
    int64_t length = 0;
    {
        GFileOutStream stage(staged.GetPath(), true);
        write(static_cast<GOutStream&>(stage));
        length = stage.GetSize();
        stage.Close();
    }
    auto check = [](const PUNIXSafeSave::Failure& failure) {
        if (failure) throw PUNIXSystemException(failure.error);
    };
    check(append.Begin(length));
    GFileInStream in(staged.GetPath());
    GBuffer piece;
    while (in.Read(piece, 1 << 20) > 0)
        check(append.Write(piece.GetData(), static_cast<size_t>(piece.GetLength())));
    check(append.Commit());
}

bool SamePath(const GPathName& a, const GPathName& b) { return a.GetNativeBytes() == b.GetNativeBytes(); }

}  // namespace

void Save(GASaveSource& source, const GADocSaveParams& params, GASaveSecurity* prepared) {
    const GPathName& own = source.GetPathName();
    const GPathName target = params.GetPathString().IsEmpty() ? own : GPathName(params);
    GASaveSecurity local;
    GASaveSecurity& security = prepared ? *prepared : local;
    security.Prepare(source, params);
    const bool incremental =
        params.IsIncremental() && source.GetXRef() && !source.IsRebuilt() && !security.IsChanged();
    const bool linearize = (params.GetFlags() & GADocSaveParams::kLinearized) != 0;
    if (!incremental) {
        // The objects go to the new file as they are written.
        GSafeSave::WriteFile(target, [&](GOutStream& sink) {
            SaveToStream(source, false, sink, params.GetCompression(), params.IsMergeIdentical(), &security,
                         linearize, params.GetSignaturePlaceholder());
        });
        return;
    }
    // The update goes to its file as it is written.
    auto update = [&](GOutStream& sink) {
        SaveToStream(source, true, sink, params.GetCompression(), params.IsMergeIdentical(), &security,
                     linearize, params.GetSignaturePlaceholder());
    };
    if (SamePath(target, own)) {
        AppendToFile(target, update);
    } else {
        // The old bytes copied in pieces, then the update.
        GSafeSave::WriteFile(target, [&](GOutStream& sink) {
            source.CopyFile(sink);
            update(sink);
        });
    }
}

}  // namespace DocumentSaver
