#include "base/io/GFileTypeSniffer.h"

#include <algorithm>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GFileTypeRegistry.h"
#include "base/io/GInStream.h"

namespace {

constexpr int32_t kHeaderSize = 4096;
constexpr int64_t kLengthStep = 102400;

uint8_t ByteAt(const GBuffer& b, int32_t i) { return uint8_t(b.GetData()[i]); }

uint32_t BigEndian32(const GBuffer& b, int32_t i) {
    return uint32_t(ByteAt(b, i)) << 24 | uint32_t(ByteAt(b, i + 1)) << 16 | uint32_t(ByteAt(b, i + 2)) << 8 |
           ByteAt(b, i + 3);
}

uint32_t LittleEndian32(const GBuffer& b, int32_t i) {
    return uint32_t(ByteAt(b, i + 3)) << 24 | uint32_t(ByteAt(b, i + 2)) << 16 |
           uint32_t(ByteAt(b, i + 1)) << 8 | ByteAt(b, i);
}

uint32_t BigEndian16(const GBuffer& b, int32_t i) { return uint32_t(ByteAt(b, i)) << 8 | ByteAt(b, i + 1); }

bool StartsWith(const GBuffer& b, const char* text, int32_t n) {
    if (b.GetLength() < n) return false;
    for (int32_t i = 0; i < n; ++i) {
        if (b.GetData()[i] != text[i]) return false;
    }
    return true;
}

int32_t Find(const GBuffer& b, const char* text, int32_t start = 0) { return b.Find(GBuffer(text), start); }

uint64_t CountLength(GInStream& stream) {
    stream.Reset();
    uint64_t length = 0;
    for (;;) {
        int64_t skipped = stream.Skip(kLengthStep);
        if (skipped <= 0) break;
        length += uint64_t(skipped);
    }
    stream.Reset();
    return length;
}

// One detection: the working clone, its header and its length (counted
// only when a rule needs it).
class Detection {
public:
    explicit Detection(GInStream& clone) : stream(clone) {
        GFileTypeSniffer::ReadHeader(stream, header, kHeaderSize);
    }

    uint64_t Length() {
        if (!counted) {
            length = CountLength(stream);
            counted = true;
        }
        return length;
    }

    bool IsPDF() const {
        if (header.GetLength() == 0) return false;
        int32_t at = Find(header, "%PDF-");
        return at >= 0 && at < 1020;
    }

    bool IsPostScript() const { return header.GetLength() > 0 && Find(header, "%!PS-Adobe") >= 0; }

    bool IsEPS() {
        GBuffer text;
        if (header.GetLength() >= 9 && StartsWith(header, "\xC5\xD0\xD3\xC6", 4)) {
            // A DOS EPS binary header: the PostScript part starts elsewhere.
            const uint32_t offset = LittleEndian32(header, 4);
            stream.Reset();
            if (stream.Skip(int64_t(offset)) == int64_t(offset)) ReadUpTo(text, kHeaderSize);
        } else {
            text = header;
        }
        const int32_t p = Find(text, "%!PS-Adobe");
        if (p < 0) return false;
        const int32_t e = text.FindAnyOf("\r\n", 2, p + 1);
        if (e < 0) return false;
        GBuffer line = text.Mid(0, e);
        return Find(line, "EPSF", p) >= 0;
    }

    bool IsJPG() const {
        return header.GetLength() >= 4 && ByteAt(header, 0) == 0xFF &&
               (ByteAt(header, 1) == 0xD8 || ByteAt(header, 1) == 0xD9) && ByteAt(header, 2) == 0xFF &&
               ByteAt(header, 3) == 0xE0;
    }

    bool IsGIF() const { return StartsWith(header, "GIF87a", 6) || StartsWith(header, "GIF89a", 6); }

    bool IsTIFF() const { return StartsWith(header, "MM\0*", 4) || StartsWith(header, "II*\0", 4); }

    bool IsBitmap() { return header.GetLength() >= 6 && LittleEndian32(header, 2) == Length(); }

    bool IsCMap() const {
        if (header.GetLength() == 0) return false;
        const int32_t p = Find(header, "%!PS-Adobe-");
        return p >= 0 && Find(header, "Resource-CMap", p) >= 0;
    }

    bool IsType1Font() const {
        return Find(header, "%!PS-AdobeFont") >= 0 || Find(header, "%!FontType1") >= 0;
    }

    bool IsMMType1() const { return IsType1Font() && Find(header, "BlendDesignPositions") >= 0; }

    bool IsWindowsPlaceholder() const {
        return Find(header, "%This file serves as a place holder in the Windows font registry") >= 0;
    }

    bool IsWinType1() const { return IsType1Font() && !IsWindowsPlaceholder() && ByteAt(header, 0) == 0x80; }

    bool IsPSType1() const { return IsType1Font() && !IsWindowsPlaceholder() && ByteAt(header, 0) != 0x80; }

    bool IsTrueTypeCollection() {
        return header.GetLength() >= 17 && StartsWith(header, "ttcf", 4) && BigEndian32(header, 8) < Length();
    }

    bool IsType1MacSFNT() {
        if (header.GetLength() < 7 || !StartsWith(header, "typ1", 4)) return false;
        const uint64_t count = BigEndian16(header, 4);
        return count != 0 && count * 16 < Length();
    }

    bool IsTrueTypeMac() {
        if (header.GetLength() < 13 || !StartsWith(header, "true", 4)) return false;
        const uint32_t count = BigEndian16(header, 4);
        if (!(uint64_t(count) * 16 < Length()) || count < 9) return false;
        for (const char* tag : {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"}) {
            if (!HasTable(tag, count)) return false;
        }
        return true;
    }

    // Kind 13, 14 or 15, or 0 when the font-table rule fails.
    int32_t FontTableKind() {
        if (header.GetLength() < 13) return 0;
        bool cff;
        if (StartsWith(header, "OTTO", 4)) {
            cff = true;
        } else if (ByteAt(header, 0) == 0x00 && ByteAt(header, 1) == 0x01) {
            cff = false;
        } else {
            return 0;
        }
        const uint32_t count = BigEndian16(header, 4);
        if (count < 8 || !(uint64_t(count) * 16 < Length())) return 0;
        if (cff ? !HasTable("CFF ", count) : !(HasTable("glyf", count) && HasTable("loca", count))) return 0;
        for (const char* tag : {"cmap", "head", "hhea", "hmtx", "maxp", "post"}) {
            if (!HasTable(tag, count)) return 0;
        }
        const bool both = cff ? HasTable("glyf", count) && HasTable("loca", count) : HasTable("CFF ", count);
        if (both) return GFileTypeSniffer::kOpenTypeCFFTrueType;
        return cff ? GFileTypeSniffer::kOpenTypeCFF : GFileTypeSniffer::kTrueType;
    }

    bool IsICCProfile() {
        const uint64_t n = Length();
        return n >= 127 && header.GetLength() >= 4 && BigEndian32(header, 0) == n;
    }

    bool IsFontMetrics() const { return header.GetLength() > 0 && Find(header, "StartFontMetrics") >= 0; }

    bool IsXML() const { return StartsWith(header, "<?xml ", 6); }

    bool Passes(int32_t kind) {
        switch (kind) {
            case GFileTypeSniffer::kPDF:
                return IsPDF();
            case GFileTypeSniffer::kPostScript:
                return IsPostScript();
            case GFileTypeSniffer::kEPS:
                return IsEPS();
            case GFileTypeSniffer::kJPG:
                return IsJPG();
            case GFileTypeSniffer::kGIF:
                return IsGIF();
            case GFileTypeSniffer::kTIFF:
                return IsTIFF();
            case GFileTypeSniffer::kBitmap:
                return IsBitmap();
            case GFileTypeSniffer::kCMap:
                return IsCMap();
            case GFileTypeSniffer::kMMType1:
                return IsMMType1();
            case GFileTypeSniffer::kWinType1:
                return IsWinType1();
            case GFileTypeSniffer::kPSType1:
                return IsPSType1();
            case GFileTypeSniffer::kOpenTypeCFF:
            case GFileTypeSniffer::kTrueType:
            case GFileTypeSniffer::kOpenTypeCFFTrueType:
                return FontTableKind() == kind;
            case GFileTypeSniffer::kTrueTypeCollection:
                return IsTrueTypeCollection();
            case GFileTypeSniffer::kType1MacSFNT:
                return IsType1MacSFNT();
            case GFileTypeSniffer::kTrueTypeMac:
                return IsTrueTypeMac();
            case GFileTypeSniffer::kICCProfile:
                return IsICCProfile();
            case GFileTypeSniffer::kFontMetrics:
                return IsFontMetrics();
            case GFileTypeSniffer::kXML:
                return IsXML();
            default:
                return false;
        }
    }

private:
    // The first directory record with the tag decides; only records wholly
    // inside the header are looked at.
    bool HasTable(const char* tag, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) {
            const int64_t record = 12 + int64_t(i) * 16;
            if (record + 16 > header.GetLength()) return false;
            if (!std::equal(tag, tag + 4, header.GetData() + record)) continue;
            return BigEndian32(header, int32_t(record + 8)) < Length();
        }
        return false;
    }

    void ReadUpTo(GBuffer& out, int32_t n) {
        GBuffer chunk;
        while (out.GetLength() < n) {
            int32_t got = stream.Read(chunk, n - out.GetLength());
            if (got <= 0) break;
            out.Append(chunk.GetData(), got);
        }
    }

    GInStream& stream;
    GBuffer header;
    uint64_t length = 0;
    bool counted = false;
};

}  // namespace

void GFileTypeSniffer::ReadHeader(GInStream& stream, GBuffer& header, int32_t n) {
    const int32_t have = header.GetLength();
    if (have >= n) return;
    stream.Reset();
    if (have > 0 && stream.Skip(have) != have) return;
    GBuffer fresh;
    GBuffer chunk;
    while (fresh.GetLength() < n - have) {
        int32_t got = stream.Read(chunk, n - have - fresh.GetLength());
        if (got <= 0) break;
        fresh.Append(chunk.GetData(), got);
    }
    header.Append(fresh.GetData(), fresh.GetLength());
}

int32_t GFileTypeSniffer::IdentifyStream(GInStream& stream) {
    std::unique_ptr<GInStream> clone(stream.Clone());
    if (!clone) return kNotImplemented;
    clone->Reset();
    Detection d(*clone);
    if (d.Length() == 0) return kEmpty;
    if (d.IsPDF()) return kPDF;
    if (d.IsCMap()) return kCMap;
    if (d.IsMMType1()) return kMMType1;
    if (d.IsWinType1()) return kWinType1;
    if (d.IsPSType1()) return kPSType1;
    if (d.IsType1MacSFNT()) return kType1MacSFNT;
    if (d.IsTrueTypeCollection()) return kTrueTypeCollection;
    if (int32_t font = d.FontTableKind()) return font;
    if (d.IsTrueTypeMac()) return kTrueTypeMac;
    if (d.IsEPS()) return kEPS;
    if (d.IsPostScript()) return kPostScript;
    if (d.IsJPG()) return kJPG;
    if (d.IsGIF()) return kGIF;
    if (d.IsTIFF()) return kTIFF;
    if (d.IsBitmap()) return kBitmap;
    if (d.IsICCProfile()) return kICCProfile;
    if (d.IsFontMetrics()) return kFontMetrics;
    if (d.IsXML()) return kXML;
    return kNotImplemented;
}

bool GFileTypeSniffer::SniffStream(GInStream& stream, int32_t kind) {
    if (kind < kPDF || kind > kXML) return false;
    std::unique_ptr<GInStream> clone(stream.Clone());
    if (!clone) return false;
    clone->Reset();
    Detection d(*clone);
    return d.Passes(kind);
}

GString GFileTypeSniffer::GetKindName(int32_t kind) { return GFileTypeRegistry::GetSniffedKindName(kind); }
