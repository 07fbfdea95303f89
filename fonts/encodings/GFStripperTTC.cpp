#include "fonts/encodings/GFStripperTTC.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H

#include <cstring>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GPaddedInStream.h"
#include "base/io/GPartialInStream.h"
#include "fonts/encodings/GFFreeTypeStreamAdapter.h"
#include "fonts/encodings/GFParsedStream.h"
#include "fonts/encodings/GFSfntBytes.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFMessages.h"

namespace {

using GFSfnt::Get16;
using GFSfnt::Get32;
using GFSfnt::Put16;
using GFSfnt::Put32;

constexpr uint32_t kCollectionTag = 0x74746366;  // 'ttcf'
constexpr uint32_t kHeadTag = 0x68656164;        // 'head'
constexpr uint32_t kChecksumMagic = 0xB1B0AFBA;
// 'head' is 54 bytes; a longer one is kept in memory up to this size only.
constexpr int64_t kMaxHeadLength = 4096;

// Exactly n bytes at offset, or false.
bool ReadAt(GFFreeTypeStreamAdapter& stream, int64_t offset, int32_t n, GBuffer& out) {
    stream.Reset();
    if (stream.Skip(offset) != offset) return false;
    GBuffer piece;
    out.SetLength(0);
    while (out.GetLength() < n) {
        const int32_t got = stream.Read(piece, n - out.GetLength());
        if (got <= 0) return false;
        out += piece;
    }
    return true;
}

// The sum of the big-endian words of the bytes padded with zeros to 4.
struct Checksum {
    uint32_t sum = 0;
    uint32_t word = 0;
    int32_t filled = 0;

    void Add(const char* p, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            word = word << 8 | static_cast<uint8_t>(p[i]);
            if (++filled == 4) {
                sum += word;
                word = 0;
                filled = 0;
            }
        }
    }
    uint32_t Finish() {
        while (filled != 0) Add("\0", 1);
        return sum;
    }
};

struct Table {
    uint32_t tag;
    uint32_t offset;
    uint32_t length;
    uint32_t checksum;
};

GString TagText(uint32_t tag) {
    const char text[5] = {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16),
                          static_cast<char>(tag >> 8), static_cast<char>(tag), 0};
    return GString(text);
}

}  // namespace

GFStripperTTC::GFStripperTTC(FT_FaceRec_* face, GRef<const GFParsedStreamImp> owner)
    : GFStripperTTC(Assemble(face, std::move(owner))) {}

GFStripperTTC::GFStripperTTC(std::vector<std::unique_ptr<GInStream>> members) : GInStreamConnector(members) {}

GFStripperTTC::~GFStripperTTC() = default;

std::vector<std::unique_ptr<GInStream>> GFStripperTTC::Assemble(FT_FaceRec_* face,
                                                                GRef<const GFParsedStreamImp> owner) {
    const char* format = face ? FT_Get_Font_Format(face) : nullptr;
    if (!format || std::strcmp(format, "TrueType") != 0) throw GFException(GFMessage::kNotTrueType);
    GFFreeTypeStreamAdapter stream(face->stream, std::move(owner));
    std::vector<std::unique_ptr<GInStream>> members;

    const int64_t size = stream.GetSize();
    const int64_t faceIndex = face->face_index & 0xFFFF;
    GBuffer bytes;
    uint32_t directory = 0;
    bool collection = false;
    if (ReadAt(stream, 0, 12, bytes) && Get32(bytes.GetData()) == kCollectionTag) {
        const uint32_t fonts = Get32(bytes.GetData() + 8);
        if (faceIndex < fonts && ReadAt(stream, 12 + 4 * faceIndex, 4, bytes)) {
            directory = Get32(bytes.GetData());
            collection = !(fonts == 1 && directory == 0);
        }
    }
    if (!collection) {
        stream.Reset();
        members.push_back(std::make_unique<GFFreeTypeStreamAdapter>(stream));
        return members;
    }

    if (!ReadAt(stream, directory, 12, bytes))
        throw GFException(GFMessage::kTableOutside, GString("directory"));
    const uint32_t version = Get32(bytes.GetData());
    const uint16_t n = Get16(bytes.GetData() + 4);
    if (!ReadAt(stream, static_cast<int64_t>(directory) + 12, 16 * n, bytes))
        throw GFException(GFMessage::kTableOutside, GString("directory"));
    GArray<Table> tables;
    // Tables of one font never add up to more than the file: a directory
    // whose tables overlap beyond that would multiply the output.
    int64_t tableBytes = 0;
    for (uint16_t i = 0; i < n; ++i) {
        const char* r = bytes.GetData() + 16 * i;
        Table t{Get32(r), Get32(r + 8), Get32(r + 12), 0};
        tableBytes += t.length;
        if (static_cast<int64_t>(t.offset) + t.length > size || tableBytes > size)
            throw GFException(GFMessage::kTableOutside, TagText(t.tag));
        tables.Append(t);
    }

    // Checksums anew over each table padded to 4, 'head' with its adjustment
    // taken as 0; the file's sum is the header's plus the tables'.
    GBuffer head;
    int32_t headIndex = -1;
    GBuffer piece;
    for (int32_t i = 0; i < tables.GetCount(); ++i) {
        Table& t = tables[i];
        Checksum sum;
        const bool isHead =
            t.tag == kHeadTag && t.length >= 12 && t.length <= kMaxHeadLength && headIndex < 0;
        stream.Reset();
        stream.Skip(t.offset);
        int64_t left = t.length;
        while (left > 0) {
            const int32_t got = stream.Read(piece, static_cast<int32_t>(left < 65536 ? left : 65536));
            if (got <= 0) throw GFException(GFMessage::kTableOutside, TagText(t.tag));
            if (isHead) {
                head += piece;
            } else {
                sum.Add(piece.GetData(), got);
            }
            left -= got;
        }
        if (isHead) {
            std::memset(head.GetWritableData() + 8, 0, 4);
            headIndex = i;
            sum.Add(head.GetData(), head.GetLength());
        }
        t.checksum = sum.Finish();
    }

    uint16_t h = 1;
    uint16_t log = 0;
    while (static_cast<uint32_t>(h) * 2 <= n) {
        h = static_cast<uint16_t>(h * 2);
        ++log;
    }
    auto header = std::make_unique<GBuffer>();
    Put32(*header, version);
    Put16(*header, n);
    Put16(*header, n == 0 ? 0 : static_cast<uint16_t>(16 * h));
    Put16(*header, n == 0 ? 0 : log);
    Put16(*header, n == 0 ? 0 : static_cast<uint16_t>(16 * (n - h)));
    uint32_t offset = 12 + 16 * static_cast<uint32_t>(n);
    for (const Table& t : tables) {
        Put32(*header, t.tag);
        Put32(*header, t.checksum);
        Put32(*header, offset);
        Put32(*header, t.length);
        offset += (t.length + 3) & ~3u;
    }
    Checksum total;
    total.Add(header->GetData(), header->GetLength());
    uint32_t sum = total.Finish();
    for (const Table& t : tables) sum += t.checksum;
    if (headIndex >= 0) {
        const uint32_t adjustment = kChecksumMagic - sum;
        char* p = head.GetWritableData() + 8;
        p[0] = static_cast<char>(adjustment >> 24);
        p[1] = static_cast<char>(adjustment >> 16);
        p[2] = static_cast<char>(adjustment >> 8);
        p[3] = static_cast<char>(adjustment);
    }

    members.push_back(std::make_unique<GMemoryInStream>(header.release()));
    for (int32_t i = 0; i < tables.GetCount(); ++i) {
        const Table& t = tables[i];
        std::unique_ptr<GInStream> table;
        if (i == headIndex) {
            table = std::make_unique<GMemoryInStream>(new GBuffer(head));
        } else {
            table = std::make_unique<GPartialInStream>(stream, t.offset, t.length);
        }
        if (t.length % 4 != 0) table = std::make_unique<GPaddedInStream>(std::move(table), 4, 0);
        members.push_back(std::move(table));
    }
    return members;
}
