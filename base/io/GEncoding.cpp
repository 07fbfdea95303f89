/*
 * Converts text between encodings with UTF-16 as the common middle form. The default conversions
 * turn their text into UTF-16 units and hand these to the installed UTF-16 encoding, which does
 * the second half; without one installed they fail. Custom encodings add a second try that matches
 * characters by glyph name, and platform encodings find those names through Unicode. The installed
 * encodings and the replacement character are shared by the whole process, so they must be set
 * before conversions rely on them.
 */
#include "base/io/GEncoding.h"

#include <atomic>
#include <cstring>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/io/GEncodingSlot.h"
#include "base/io/GUnicodeEncoding.h"
#include "base/platform/PMacPlatformEncoding.h"

namespace {

// Atomic so that one thread may set it while others convert. Relaxed order is enough because no
// other data depends on it.
std::atomic<uint8_t> gReplacementChar{64};

GEncodingSlot<GEncoding> gASCII;
GEncodingSlot<GEncoding> gUnicode;
GEncodingSlot<GEncoding> gUTF8;

void Clear(GBuffer& out) { out.Assign(nullptr, 0); }

// The installed UTF-16 encoding counts whatever its class; others count by type. Null gives false.
bool IsUnicodeEncoding(const GEncoding* e) {
    return e && (e == GEncoding::GetUnicode() || dynamic_cast<const GUnicodeEncoding*>(e) != nullptr);
}

// Copies the bytes because the buffer need not be aligned for 16-bit access. The index counts
// units, so index 3 reads bytes 6 and 7; the caller keeps it in range.
uint16_t UnitAt(const GBuffer& text, int index) {
    uint16_t u;
    std::memcpy(&u, text.GetData() + 2 * index, 2);
    return u;
}

}  // namespace

GEncoding::~GEncoding() = default;

// Both steps of the default conversions: this encoding to UTF-16 into units;
// kFailed when that fails or no UTF-16 encoding is installed.
static int32_t ToUnicodeStep(const GEncoding& self, const GBuffer& text, GBuffer& units, GBuffer& out) {
    // Emptied before anything can fail, so a failure leaves no old text in out. For that reason
    // text and out must be different buffers.
    Clear(out);
    const GEncoding* unicode = GEncoding::GetUnicode();
    if (!unicode) return GEncoding::kFailed;
    int32_t status = self.ConvertTo(text, unicode, units);
    return (status & GEncoding::kFailed) ? GEncoding::kFailed : status;
}

// Converts by way of UTF-16: this encoding to units, then step of the UTF-16
// encoding; the result carries the flags of both steps.
template <class Target>
static int32_t ViaUnicode(const GEncoding& self, const GBuffer& text, const Target* target, GBuffer& out,
                          int32_t (GEncoding::*step)(const GBuffer&, const Target*, GBuffer&) const) {
    GBuffer units;
    int32_t first = ToUnicodeStep(self, text, units, out);
    if (first & GEncoding::kFailed) return GEncoding::kFailed;
    // GetUnicode is not null here, since the first step succeeded. The UTF-16 encoding needs its
    // own version of each step: with the default one it would come back here without end.
    return first | (GEncoding::GetUnicode()->*step)(units, target, out);
}

int32_t GEncoding::ToUTF8(const GBuffer& text, const GEncoding* utf8, GBuffer& out) const {
    GBuffer units;
    int32_t first = ToUnicodeStep(*this, text, units, out);
    if (first & kFailed) return kFailed;
    return GetUnicode()->ToUTF8(units, utf8, out);
}

int32_t GEncoding::ToMacRoman(const GBuffer& text, const GEncoding* macRoman, GBuffer& out) const {
    return ViaUnicode(*this, text, macRoman, out, &GEncoding::ToMacRoman);
}

int32_t GEncoding::ToASCII(const GBuffer& text, const GEncoding* ascii, GBuffer& out) const {
    return ViaUnicode(*this, text, ascii, out, &GEncoding::ToASCII);
}

int32_t GEncoding::ToWinAnsi(const GBuffer& text, const GEncoding* winAnsi, GBuffer& out) const {
    return ViaUnicode(*this, text, winAnsi, out, &GEncoding::ToWinAnsi);
}

int32_t GEncoding::ToPlatform(const GBuffer& text, const GCustomEncoding* platform, GBuffer& out) const {
    return ViaUnicode(*this, text, platform, out, &GEncoding::ToPlatform);
}

int32_t GEncoding::ToPDFDoc(const GBuffer& text, const GEncoding* pdfDoc, GBuffer& out) const {
    return ViaUnicode(*this, text, pdfDoc, out, &GEncoding::ToPDFDoc);
}

// Finds character boundaries by a round trip: the text goes to UTF-16, is split there, and each
// character is converted back alone to get its bytes. A one-byte character followed by a two-byte
// one thus gives two codes, of lengths 1 and 2. Only exact conversions are accepted, since
// replaced characters would give codes that are not in the text.
bool GEncoding::SplitCharCodes(const GBuffer& text, GArray<GCharCode>& codes) const {
    codes.SetSize(0);
    const GEncoding* unicode = GetUnicode();
    if (!unicode) return false;
    GBuffer units;
    if (ConvertTo(text, unicode, units) != kConverted) return false;
    GArray<GCharCode> characters;
    if (!unicode->SplitCharCodes(units, characters)) return false;
    GBuffer unit;
    GBuffer bytes;
    for (const GCharCode& c : characters) {
        c.GetHostBytes(unit);
        if (ConvertFrom(unit, unicode, bytes) != kConverted) {
            // All or nothing: the codes gathered so far are dropped.
            codes.SetSize(0);
            return false;
        }
        codes.Append(GCharCode(bytes));
    }
    return true;
}

bool GEncoding::IsNamed(const GBuffer& name) const { return GetName() == name; }

bool GEncoding::GetUnicodeOfGlyphName(const GBuffer& name, GBuffer& units) {
    const GEncoding* unicode = GetUnicode();
    if (!unicode) return false;
    GCharCode value;
    unicode->GetCharCode(name, value);
    // An empty code means the name is unknown; units is left untouched in that case.
    if (value.GetLength() == 0) return false;
    value.GetHostBytes(units);
    return true;
}

void GEncoding::PrepareKeptText(GBuffer& text) const {}

int32_t GEncoding::TextLength(const void* text) const {
    // Counts bytes up to the first zero byte, so this default does not suit encodings such as
    // UTF-16, whose characters can contain zero bytes.
    return text ? int32_t(std::strlen(static_cast<const char*>(text))) : 0;
}

uint8_t GEncoding::GetReplacementChar() { return gReplacementChar.load(std::memory_order_relaxed); }

void GEncoding::SetReplacementChar(uint8_t c) { gReplacementChar.store(c, std::memory_order_relaxed); }

GEncoding* GEncoding::GetASCII() { return gASCII.Get(); }
void GEncoding::SetASCII(GEncoding* encoding) { gASCII.Set(encoding); }
GEncoding* GEncoding::GetUnicode() { return gUnicode.Get(); }
void GEncoding::SetUnicode(GEncoding* encoding) { gUnicode.Set(encoding); }
GEncoding* GEncoding::GetUTF8() { return gUTF8.Get(); }
void GEncoding::SetUTF8(GEncoding* encoding) { gUTF8.Set(encoding); }

GEncoding* GEncoding::GetMacRoman() {
    GPlatformEncodingFactory* factory = PMacPlatformEncodingFactory::Get();
    return factory ? factory->GetEncoding(PMacPlatformEncoding::kMacRoman) : nullptr;
}

GEncoding* GEncoding::GetShiftJIS() {
    GPlatformEncodingFactory* factory = PMacPlatformEncodingFactory::Get();
    return factory ? factory->GetShiftJIS() : nullptr;
}

// ---------------------------------------------------------------------------

bool GCustomEncoding::IsValid(const GBuffer& text) const {
    GBuffer units;
    // A single replaced character is enough to make the text invalid.
    return ConvertTo(text, GetUnicode(), units) == kConverted;
}

int32_t GCustomEncoding::ConvertFrom(const GBuffer& text, const GEncoding* source, GBuffer& out) const {
    Clear(out);
    // Tested before the source, so empty text succeeds even with a null source.
    if (text.GetLength() == 0) return kConverted;
    if (!source) return kFailed;

    GBuffer units;
    int32_t status = source->ConvertTo(text, GetUnicode(), units);
    if (!(status & kFailed)) {
        // A source that already replaced characters still yields its text,
        // so that a status of 2 always comes with the converted text.
        int32_t direct = FromUnicode(units, out);
        if (status == kConverted && direct == kConverted) return kConverted;
        // Reached when either half was not exact. A replaced source with an exact second half
        // gives kReplaced, and the glyph names are still tried before that is returned.
        status = (direct & kFailed) ? kFailed : kReplaced;
        if (status == kFailed) Clear(out);
    }

    // Characters without a Unicode counterpart may still share a glyph name
    // with one of ours (symbol and font encodings).
    GBuffer kept;
    // The first result is set aside so that it can be returned if the names do not cover the whole
    // text.
    kept.Swap(out);
    Clear(out);
    bool byUnits = IsUnicodeEncoding(source);
    // Six bytes are three characters from a UTF-16 source and six from any other.
    int count = byUnits ? text.GetLength() / 2 : text.GetLength();
    GCharCode character;
    GCharCode code;
    GBuffer name;
    for (int i = 0; i < count; ++i) {
        if (byUnits)
            character.SetUInt16(UnitAt(text, i));
        else
            character.SetByte(uint8_t(text.GetData()[i]));
        // Without this, a character that has no name would repeat the code of the one before it.
        code.Clear();
        if (source->GetGlyphName(character, name) && name.GetLength() > 0) GetCharCode(name, code);
        // One character without a match gives up the whole attempt: the partial text is swapped
        // out and the first result returns with its own status.
        if (code.GetLength() == 0) {
            out.Swap(kept);
            return status;
        }
        out += code;
    }
    return kConverted;
}

// ---------------------------------------------------------------------------

bool GPlatformEncoding::GetGlyphName(const GCharCode& code, GBuffer& name) const {
    Clear(name);
    const GUnicodeEncoding* unicode = dynamic_cast<const GUnicodeEncoding*>(GetUnicode());
    if (!unicode) return false;

    uint32_t value = code.ToUInt32();
    // The number does not tell how many leading zero bytes the code had, so lengths from 4 bytes
    // down to the fewest that hold the value are tried. For 0x8140 the fewest is 2.
    int minimal = value > 0xFFFFFF ? 4 : value > 0xFFFF ? 3 : value > 0xFF ? 2 : 1;
    GBuffer units;
    bool found = false;
    for (int n = 4; n >= minimal; --n) {
        uint8_t bytes[4];
        // Highest byte first: 0x8140 becomes 00 81 40 at length 3 and 81 40 at length 2.
        for (int i = 0; i < n; ++i) bytes[i] = uint8_t(value >> (8 * (n - 1 - i)));
        GBuffer text(bytes, n);
        int32_t status = ConvertTo(text, unicode, units);
        // Two bytes are exactly one UTF-16 unit; padding that converts to extra characters fails
        // this test. An inexact conversion is accepted only at the shortest length, where nothing
        // is left to try.
        if (units.GetLength() == 2 && (status == kConverted || n == minimal)) {
            found = true;
            break;
        }
    }
    if (!found) return false;
    GCharCode unit;
    unit.SetUInt16(UnitAt(units, 0));
    return unicode->GetGlyphName(unit, name);
}

void GPlatformEncoding::GetCharCode(const GBuffer& name, GCharCode& code) const {
    code.Clear();
    GBuffer units;
    if (!GetUnicodeOfGlyphName(name, units)) return;
    GBuffer bytes;
    // Only an exact conversion sets the code, so an empty code tells the caller that this encoding
    // lacks the character.
    if (GetUnicode()->ToPlatform(units, this, bytes) == kConverted) code.Assign(bytes);
}

GPlatformEncoding* GPlatformEncoding::GetDefault() {
    GPlatformEncodingFactory* factory = PMacPlatformEncodingFactory::Get();
    return factory ? factory->GetDefault() : nullptr;
}

// ---------------------------------------------------------------------------

void GStripLanguageEscape(GBuffer& text) {
    int units = text.GetLength() / 2;
    int first = -1;
    for (int i = 0; i < units; ++i) {
        if (UnitAt(text, i) != 0x001B) continue;
        if (first < 0) {
            first = i;
            continue;
        }
        // Removes everything from the first escape unit through the second, both included, and
        // then stops. With escapes at units 1 and 4 this takes 4 units, 8 bytes from byte 2. A
        // lone escape leaves the text unchanged.
        text.Remove(2 * first, 2 * (i - first + 1));
        return;
    }
}
