#include "base/platform/PMacPlatformEncoding.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GRecursiveMutex.h"
#include "base/core/GRef.h"
#include "base/platform/PUnicodeNormalizer.h"

// The system's text-encoding converters are glibc's iconv here. The ids are
// those of the original platform's numbering, so the encoding names stay the
// same; each id maps to the iconv charset that reads the same bytes.

namespace {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
const char* const kHostUTF16 = "UTF-16BE";
#else
const char* const kHostUTF16 = "UTF-16LE";
#endif

const char* CharsetOf(uint32_t id) {
    switch (id) {
        case 0x0001:
            return "SHIFT_JIS";  // Mac Japanese, with the single bytes of MacJapaneseExtra
        case 0x0100:
            return kHostUTF16;  // UTF-16 in host order
        case 0x0201:
            return "ISO-8859-1";  // ISO Latin 1
        case 0x0420:
            return "CP932";  // Japanese, code page 932
        case 0x0421:
            return "CP936";  // simplified Chinese, code page 936
        case 0x0500:
            return "CP1252";  // Windows Latin 1
        case 0x0600:
            return "ASCII";
        case 0x08000100:
            return "UTF-8";
        default:
            return nullptr;
    }
}

// One conversion with a descriptor of its own (a descriptor holds state and
// must not be shared between threads). Converts as far as it can; returns
// false when it stopped before the end of the input (invalid or
// unrepresentable character, or incomplete sequence). *consumed counts the
// input bytes converted.
class Converter {
public:
    Converter(const char* to, const char* from) : cd(to && from ? iconv_open(to, from) : iconv_t(-1)) {}
    ~Converter() {
        if (IsOpen()) iconv_close(cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool IsOpen() const { return cd != iconv_t(-1); }

    bool Run(const char* input, size_t length, GBuffer& out, size_t* consumed) {
        char* in = const_cast<char*>(input);
        size_t inLeft = length;
        int64_t room = int64_t(length) * 2 + 16;
        bool complete = true;
        while (inLeft > 0) {
            int64_t used = out.GetLength();
            int64_t avail = room < GBuffer::kMaxLength - used ? room : GBuffer::kMaxLength - used;
            if (avail <= 0) {
                complete = false;
                break;
            }
            out.SetLength(int(used + avail));
            char* dst = out.GetWritableData() + used;
            size_t outLeft = size_t(avail);
            size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
            out.SetLength(int(used + avail - int64_t(outLeft)));
            if (r != size_t(-1)) break;
            if (errno == E2BIG) {
                room *= 2;
                continue;
            }
            complete = false;
            break;
        }
        *consumed = length - inLeft;
        return complete;
    }

private:
    iconv_t cd;
};

void Clear(GBuffer& out) { out.Assign(nullptr, 0); }

// Mac OS Roman's bytes 0x80 to 0xFF, as the original platform maps them
// (0xF0 is the Apple logo in the private use area).
constexpr uint16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

void AppendUnit(GBuffer& out, uint16_t unit) {
    const char bytes[2] = {char(unit & 0xFF), char(unit >> 8)};
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    const char swapped[2] = {bytes[1], bytes[0]};
    out.Append(swapped, 2);
#else
    out.Append(bytes, 2);
#endif
}

uint16_t UnitAt(const GBuffer& units, int32_t i) {
    uint16_t unit = 0;
    std::memcpy(&unit, units.GetData() + 2 * i, 2);
    return unit;
}

void MacRomanToUnicode(const GBuffer& text, GBuffer& out) {
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const auto byte = static_cast<uint8_t>(text.GetData()[i]);
        AppendUnit(out, byte < 0x80 ? byte : kMacRomanHigh[byte - 0x80]);
    }
}

// Stops at the first unit Mac OS Roman lacks; the number of units converted.
int32_t MacRomanFromUnicode(const GBuffer& units, GBuffer& out) {
    const int32_t n = units.GetLength() / 2;
    for (int32_t i = 0; i < n; ++i) {
        const uint16_t unit = UnitAt(units, i);
        int32_t byte = unit < 0x80 ? unit : -1;
        for (int32_t k = 0; byte < 0 && k < 128; ++k) {
            if (kMacRomanHigh[k] == unit) byte = 0x80 + k;
        }
        if (byte < 0) return i;
        const char c = static_cast<char>(byte);
        out.Append(&c, 1);
    }
    return n;
}

// The single bytes Mac Japanese adds to Shift-JIS; 0 for the others.
uint16_t MacJapaneseExtra(uint8_t byte) {
    switch (byte) {
        case 0x80:
            return 0x005C;
        case 0xA0:
            return 0x00A0;
        case 0xFD:
            return 0x00A9;
        case 0xFE:
            return 0x2122;
        case 0xFF:
            return 0x2026;
        default:
            return 0;
    }
}

}  // namespace

PMacPlatformEncoding::PMacPlatformEncoding() : PMacPlatformEncoding(GetSystemEncoding()) {}

PMacPlatformEncoding::PMacPlatformEncoding(uint32_t id)
    : textEncoding(id), name(std::make_unique<GBuffer>("MacPlatformEncoding_TextEncoding")) {
    *name += GBuffer(unsigned(id));
}

PMacPlatformEncoding::~PMacPlatformEncoding() = default;

uint32_t PMacPlatformEncoding::GetSystemEncoding() { return kMacRoman; }

const GBuffer& PMacPlatformEncoding::GetName() const { return *name; }

int32_t PMacPlatformEncoding::ConvertTo(const GBuffer& text, const GEncoding* unicode, GBuffer& out) const {
    Clear(out);
    if (text.GetLength() == 0) return kConverted;
    if (textEncoding == kMacRoman) {
        MacRomanToUnicode(text, out);
        return kConverted;
    }
    Converter converter(kHostUTF16, CharsetOf(textEncoding));
    if (!converter.IsOpen()) return kFailed;
    size_t consumed = 0;
    // Bytes that are not text of this encoding make no string at all.
    if (textEncoding == kMacJapanese) {
        // Runs of Shift-JIS between the single bytes of Mac Japanese alone.
        const char* bytes = text.GetData();
        const int32_t length = text.GetLength();
        int32_t run = 0;
        auto flush = [&](int32_t end) {
            return end <= run || converter.Run(bytes + run, size_t(end - run), out, &consumed);
        };
        for (int32_t i = 0; i < length;) {
            const auto byte = static_cast<uint8_t>(bytes[i]);
            const uint16_t extra = MacJapaneseExtra(byte);
            if (!extra) {
                const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
                i += lead ? 2 : 1;
                continue;
            }
            if (!flush(i)) {
                Clear(out);
                return kFailed;
            }
            AppendUnit(out, extra);
            run = ++i;
        }
        if (!flush(length)) {
            Clear(out);
            return kFailed;
        }
        return kConverted;
    }
    if (!converter.Run(text.GetData(), size_t(text.GetLength()), out, &consumed)) {
        Clear(out);
        return kFailed;
    }
    return kConverted;
}

int32_t PMacPlatformEncoding::FromUnicode(const GBuffer& unicode, GBuffer& out) const {
    Clear(out);
    int units = unicode.GetLength() / 2;
    if (units == 0) return kConverted;
    if (textEncoding == kMacRoman) {
        const int32_t converted = MacRomanFromUnicode(unicode, out);
        if (converted == units) return kConverted;
        if (converted == 0) {
            Clear(out);
            return kFailed;
        }
        return kReplaced;
    }
    Converter converter(CharsetOf(textEncoding), kHostUTF16);
    if (!converter.IsOpen()) return kFailed;
    size_t consumed = 0;
    // The conversion stops at the first character this encoding lacks; out
    // keeps the prefix before it.
    if (converter.Run(unicode.GetData(), size_t(units) * 2, out, &consumed)) return kConverted;
    if (consumed == 0) {
        Clear(out);
        return kFailed;
    }
    return kReplaced;
}

GBuffer& PMacPlatformEncoding::Normalize(GBuffer& text, bool compatibility) const {
    PUnicodeNormalizer::Normalize(text, compatibility ? PUnicodeNormalizer::kNFKC : PUnicodeNormalizer::kNFC);
    return text;
}

// ---------------------------------------------------------------------------

struct PMacPlatformEncodingFactory::Imp {
    // Callers reach the factory from any thread; the caches change on first
    // requests.
    GRecursiveMutex mutex;
    GHashMap<uint32_t, GRef<PMacPlatformEncoding>> encodings;
    GRef<PMacPlatformEncoding> shiftJIS;
    bool hasCurrent = false;
    uint32_t currentSystemEncoding = 0;
    GRef<PMacPlatformEncoding> defaultEncoding;

    PMacPlatformEncoding* Find(uint32_t id) {
        if (GRef<PMacPlatformEncoding>* found = encodings.Find(id)) return found->Get();
        return encodings.Set(id, GMakeRef<PMacPlatformEncoding>(id)).Get();
    }
};

PMacPlatformEncodingFactory::PMacPlatformEncodingFactory() : imp(std::make_unique<Imp>()) {}

PMacPlatformEncodingFactory::~PMacPlatformEncodingFactory() = default;

GPlatformEncoding* PMacPlatformEncodingFactory::GetDefault() {
    GMutexLocker lock(imp->mutex);
    uint32_t system = PMacPlatformEncoding::GetSystemEncoding();
    if (imp->hasCurrent && system == imp->currentSystemEncoding) return imp->defaultEncoding.Get();
    PMacPlatformEncoding* e = imp->Find(system);
    imp->currentSystemEncoding = system;
    imp->hasCurrent = true;
    imp->defaultEncoding.Reset(e);
    return e;
}

GPlatformEncoding* PMacPlatformEncodingFactory::GetShiftJIS() {
    GMutexLocker lock(imp->mutex);
    if (!imp->shiftJIS) imp->shiftJIS.Reset(imp->Find(PMacPlatformEncoding::kMacJapanese));
    return imp->shiftJIS.Get();
}

GPlatformEncoding* PMacPlatformEncodingFactory::GetChineseSimplified() {
    return GetEncoding(PMacPlatformEncoding::kDOSChineseSimplified);
}

GPlatformEncoding* PMacPlatformEncodingFactory::GetEncoding(uint32_t id) {
    GMutexLocker lock(imp->mutex);
    return imp->Find(id);
}

namespace {
std::atomic<GPlatformEncodingFactory*> gFactory{nullptr};

// Deletes the factory left in the slot when the process ends.
struct FactorySlotCleaner {
    ~FactorySlotCleaner() { delete gFactory.exchange(nullptr); }
} gFactoryCleaner;
}  // namespace

GPlatformEncodingFactory* PMacPlatformEncodingFactory::Get() {
    return gFactory.load(std::memory_order_acquire);
}

void PMacPlatformEncodingFactory::Set(GPlatformEncodingFactory* factory) {
    GPlatformEncodingFactory* old = gFactory.exchange(factory, std::memory_order_acq_rel);
    if (old != factory) delete old;
}
