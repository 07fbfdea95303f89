#include "pdf/filters/GJPXBoxes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"

namespace {

constexpr uint32_t Type(const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
           uint8_t(t[3]);
}

[[noreturn]] void Short() { throw GSimpleException(GExceptionCode::kUnexpectedEnd); }

// Appends exactly n bytes of source to out, in pieces, or throws 2453.
void ReadExactly(GInStream& source, GBuffer& out, int64_t n) {
    GBuffer piece;
    while (n > 0) {
        const int32_t got = source.Read(piece, static_cast<int32_t>(std::min<int64_t>(n, 1 << 20)));
        if (got <= 0) Short();
        out.Append(piece.GetData(), got);
        n -= got;
    }
}

}  // namespace

uint64_t GJPXBoxReader::Read(int n) {
    if (box.GetLength() - position < n) Short();
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | static_cast<uint8_t>(box.GetData()[position++]);
    return v;
}

uint8_t GJPXBoxReader::ReadUInt8() { return static_cast<uint8_t>(Read(1)); }
uint16_t GJPXBoxReader::ReadUInt16() { return static_cast<uint16_t>(Read(2)); }
uint32_t GJPXBoxReader::ReadUInt32() { return static_cast<uint32_t>(Read(4)); }
uint64_t GJPXBoxReader::ReadUInt64() { return Read(8); }

GBuffer GJPXBoxReader::GetSubBuffer(int64_t n) const {
    const int64_t take = std::clamp<int64_t>(n, 0, box.GetLength() - position);
    return GBuffer(box.GetData() + position, static_cast<int>(take));
}

void GJPXBoxReader::Skip(int64_t n) {
    position =
        static_cast<int32_t>(std::clamp<int64_t>(position + std::max<int64_t>(n, 0), 0, box.GetLength()));
}

uint32_t GJPXBoxReader::ReadBox(uint32_t only) {
    box.SetLength(0);
    position = 0;
    nextSubBox = 0;
    length = 0;
    if (lastSeen) return 0;
    GBuffer head;
    for (int32_t got; head.GetLength() < 8 && (got = source.Read(box, 8 - head.GetLength())) > 0;)
        head.Append(box.GetData(), got);
    box.SetLength(0);
    if (head.GetLength() < 8) return 0;
    auto u32 = [](const char* p) {
        return uint32_t(uint8_t(p[0])) << 24 | uint32_t(uint8_t(p[1])) << 16 | uint32_t(uint8_t(p[2])) << 8 |
               uint8_t(p[3]);
    };
    const uint32_t lbox = u32(head.GetData());
    const uint32_t tbox = u32(head.GetData() + 4);
    if (only != 0 && tbox != only) {
        lastSeen = true;
        return tbox;
    }
    if (lbox == 0) {
        lastSeen = true;
        GBuffer piece;
        while (source.Read(piece, 1024) > 0) {
            if (int64_t{box.GetLength()} + piece.GetLength() > kMaxBox) Short();
            box.Append(piece.GetData(), piece.GetLength());
        }
        length = box.GetLength();
        return tbox;
    }
    uint64_t content;
    if (lbox == 1) {
        GBuffer x;
        ReadExactly(source, x, 8);
        uint64_t xl = 0;
        for (int i = 0; i < 8; ++i) xl = xl << 8 | uint8_t(x.GetData()[i]);
        if (xl < 16) Short();
        content = xl - 16;
    } else {
        if (lbox < 8) Short();
        content = lbox - 8;
    }
    if (content > uint64_t(kMaxBox)) Short();
    ReadExactly(source, box, static_cast<int64_t>(content));
    length = static_cast<int64_t>(content);
    return tbox;
}

uint32_t GJPXBoxReader::NextSubBox() {
    position = nextSubBox;
    if (position >= box.GetLength()) return 0;
    const uint32_t lbox = ReadUInt32();
    const uint32_t tbox = ReadUInt32();
    const int64_t left = box.GetLength() - position;
    int64_t content;
    if (lbox == 1) {
        const uint64_t xl = ReadUInt64();
        if (xl < 16 || xl - 16 > uint64_t(left - 8)) Short();
        content = static_cast<int64_t>(xl - 16);
    } else if (lbox == 0) {
        content = left;
    } else {
        if (lbox < 8 || int64_t{lbox} - 8 > left) Short();
        content = int64_t{lbox} - 8;
    }
    length = content;
    nextSubBox = static_cast<int32_t>(position + content);
    return tbox;
}

GJPXParser::GJPXParser(GInStream& source) : GJPXBoxReader(source) {
    if (ReadBox(Type("jP  ")) != Type("jP  ") || GetBoxLength() < 4 || ReadUInt32() != 0x0D0A870A) {
        ok = false;
        return;
    }
    for (uint32_t type; (type = ReadBox()) != 0 && Handle(type);) {
    }
    std::vector<GJPXColorSpec>& specs = image->colorSpecs->specs;
    std::stable_sort(specs.begin(), specs.end(), [](const GJPXColorSpec& a, const GJPXColorSpec& b) {
        if (a.precedence != b.precedence) return a.precedence > b.precedence;
        return a.approximation < b.approximation;
    });
}

bool GJPXParser::Handle(uint32_t type) {
    if (type == Type("ftyp")) {
        const uint32_t brand = ReadUInt32();
        if (brand == Type("jp2 ")) return true;
        if (brand != Type("jpx ")) return false;
        ReadUInt32();
        for (int64_t i = 0, n = (GetBoxLength() - 8) / 4; i < n; ++i) {
            const uint32_t entry = ReadUInt32();
            if (entry == Type("jp2 ") || entry == Type("jpx ") || entry == Type("jpxb")) return true;
        }
        return false;
    }
    if (type == Type("jp2h")) return HandleHeader();
    if (type == Type("jp2c")) {
        codestream = GetBox();
        hasCodestream = true;
    }
    return true;
}

bool GJPXParser::HandleHeader() {
    GJPXImageInfo& header = *image;
    for (uint32_t type; (type = NextSubBox()) != 0;) {
        const int64_t size = GetBoxLength();
        if (type == Type("ihdr")) {
            if (size != 14) return false;
            const uint32_t height = ReadUInt32();
            const uint32_t width = ReadUInt32();
            // The description holds sizes up to 2^31 - 1, the most an image
            // is decoded at.
            if (height > INT32_MAX || width > INT32_MAX) return false;
            header.height = static_cast<int32_t>(height);
            header.width = static_cast<int32_t>(width);
            header.components = ReadUInt16();
            const uint8_t bpc = ReadUInt8();
            header.bitDepth = bpc == 0xFE || bpc == 0xFF ? 0 : (bpc + 1) % 128;
            if (ReadUInt8() != 7) return false;
        } else if (type == Type("colr")) {
            GJPXColorSpec spec;
            spec.method = ReadUInt8();
            spec.precedence = static_cast<int8_t>(ReadUInt8());
            spec.approximation = ReadUInt8();
            if (spec.method == 1) {
                spec.enumerated = ReadUInt32();
            } else {
                spec.profile = GetSubBuffer(size - 3);
            }
            header.colorSpecs->specs.push_back(std::move(spec));
        } else if (type == Type("pclr")) {
            header.paletteEntries = ReadUInt16();
            if (header.paletteEntries > 256) return false;
            header.paletteColumns = ReadUInt8();
            for (int i = 0; i < header.paletteColumns; ++i) {
                const uint8_t b = ReadUInt8();
                if ((b & 0x80) || b + 1 != header.bitDepth) return false;
            }
            const int64_t rest = size - header.paletteColumns - 3;
            header.palette = GetSubBuffer(rest);
            if (rest < 0 || header.palette.GetLength() != rest) return false;
        } else if (type == Type("cmap")) {
            for (int64_t i = 0; i < size / 4; ++i) {
                const uint32_t cmp = ReadUInt16();
                const uint32_t mtyp = ReadUInt8();
                const uint32_t pcol = ReadUInt8();
                header.componentMappings.push_back(static_cast<int32_t>(cmp | mtyp << 16 | pcol << 24));
            }
        } else if (type == Type("cdef")) {
            const uint16_t n = ReadUInt16();
            for (uint16_t i = 0; i < n; ++i) {
                const uint16_t cn = ReadUInt16();
                const uint16_t typ = ReadUInt16();
                const uint16_t asoc = ReadUInt16();
                header.channels.push_back({cn, typ, asoc});
            }
        } else if (type == Type("res ")) {
            header.resolution = GetSubBuffer(size);
        } else if (type == Type("bpcc")) {
            return false;
        }
    }
    return true;
}
