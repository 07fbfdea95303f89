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
        case 0x0000:
            return "MACINTOSH";  // Mac OS Roman
        case 0x0001:
            return "CP932";  // Mac Japanese: Shift-JIS with the Windows extensions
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
    Converter converter(kHostUTF16, CharsetOf(textEncoding));
    if (!converter.IsOpen()) return kFailed;
    size_t consumed = 0;
    // Bytes that are not text of this encoding make no string at all.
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
