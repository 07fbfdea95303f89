#include "base/core/GString.h"

#include <cstdarg>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "base/core/GArray.h"
#include "base/core/GRegEx.h"
#include "base/io/GEncoding.h"
#include "base/io/GUnicodeEncoding.h"
#include "base/platform/PUnicodeCase.h"

void GRefTraits<GEncoding>::AddRef(const GEncoding* encoding) { encoding->AddRef(); }

void GRefTraits<GEncoding>::Release(const GEncoding* encoding) { encoding->Release(); }

const GString GString::kEmpty;

namespace {

GEncoding* Unicode() { return GEncoding::GetUnicode(); }

uint16_t UnitAt(const GBuffer& buffer, int index) {
    uint16_t u;
    std::memcpy(&u, buffer.GetData() + 2 * index, 2);
    return u;
}

// Unit positions and counts as byte offsets, kept inside int so that a wild
// caller value cannot overflow; the buffer clamps what lies outside.
int Bytes(int units) {
    int64_t b = 2 * static_cast<int64_t>(units);
    if (b > GBuffer::kMaxLength) return GBuffer::kMaxLength;
    if (b < -GBuffer::kMaxLength) return -GBuffer::kMaxLength;
    return static_cast<int>(b);
}

// The UTF-16 form of s: its own text when it is UTF-16 already (what
// ConvertTo would copy), else its normalised conversion in scratch.
const GBuffer& UnicodeForm(const GString& s, GBuffer& scratch) {
    GEncoding* u = Unicode();
    if (u && s.GetEncodingRef() == u) return s.GetBuffer();
    s.ConvertTo(scratch, u);
    return scratch;
}

// Canonically equivalent texts must compare and hash alike, whichever way
// they were built: UTF-16 kept as given may hold a decomposed or a singleton
// form (e and U+0301, U+0387) where a conversion holds the composed one (U+00E9,
// U+00B7). This is the UTF-16 form composed to NFC; text made only of units
// below U+0300, where every character is its own NFC, is used as it is.
bool IsTriviallyComposed(const GBuffer& units) {
    const int n = units.GetLength() / 2;
    for (int i = 0; i < n; ++i) {
        if (UnitAt(units, i) >= 0x300) return false;
    }
    return true;
}

const GBuffer& ComposedForm(const GString& s, GBuffer& scratch) {
    const GBuffer& units = UnicodeForm(s, scratch);
    if (&units == &scratch || IsTriviallyComposed(units)) return units;
    scratch = units;
    GUnicodeEncoding::Normalize(scratch);
    return scratch;
}

bool IsPlaceholderUnit(uint16_t u) { return (u >= '1' && u <= '9') || u == 's'; }

}  // namespace

// Construction and assignment.

GString::GString(const GBuffer& text, GEncoding* encoding, bool keep) : text(text), encoding(encoding) {
    ApplyEncoding(keep);
}

GString::GString(const void* bytes, int length, GEncoding* encoding, bool keep)
    : text(bytes, length), encoding(encoding) {
    ApplyEncoding(keep);
}

GString::GString(const char* text, GEncoding* encoding, bool keep) : GString() {
    Assign(text, encoding, keep);
}

GString::GString(const unsigned short* units, bool keep) : GString() {
    int n = 0;
    if (units) {
        while (units[n] != 0 && n < GBuffer::kMaxLength / 2) ++n;
    }
    Assign(units, 2 * n, Unicode(), keep);
}

GString::GString(const char* text) : text(text), encoding(GEncoding::GetASCII()) {}

GString::GString(const GBuffer& text) : text(text), encoding(GEncoding::GetASCII()) {}

GString::GString(GBuffer&& text) : text(std::move(text)), encoding(GEncoding::GetASCII()) {}

GString::GString(int value) : text(value), encoding(GEncoding::GetASCII()) {}

GString::GString(unsigned value) : text(value), encoding(GEncoding::GetASCII()) {}

GString::GString(long long value) : text(value), encoding(GEncoding::GetASCII()) {}

GString::GString(unsigned long long value) : text(value), encoding(GEncoding::GetASCII()) {}

GString::GString(const GBuffer& format, double value)
    : text(format, value), encoding(GEncoding::GetASCII()) {}

GString::GString(int decimals, double value) : GString() { SetFixed(decimals, value); }

GString::GString(const GString& other) = default;

GString::GString(GString&& other) noexcept
    : text(std::move(other.text)), encoding(std::move(other.encoding)) {}

GString::~GString() = default;

GString& GString::operator=(const GString& other) {
    text = other.text;
    SetEncoding(other.encoding.Get());
    return *this;
}

GString& GString::operator=(GString&& other) noexcept {
    text.SwapContents(other.text);
    if (this != &other) encoding = std::move(other.encoding);
    return *this;
}

void GString::SetEncoding(GEncoding* newEncoding) { encoding.Reset(newEncoding); }

void GString::SetASCII() { SetEncoding(GEncoding::GetASCII()); }

void GString::Assign(const char* bytes, GEncoding* newEncoding, bool keep) {
    int n = bytes && newEncoding ? newEncoding->TextLength(bytes) : 0;
    Assign(bytes, n, newEncoding, keep);
}

void GString::Assign(const GBuffer& bytes, GEncoding* newEncoding, bool keep) {
    SetEncoding(newEncoding);
    text = bytes;
    ApplyEncoding(keep);
}

void GString::Assign(const void* bytes, int length, GEncoding* newEncoding, bool keep) {
    SetEncoding(newEncoding);
    text.Assign(bytes, length);
    ApplyEncoding(keep);
}

// Kept text is only prepared (UTF-16 is composed to NFC); otherwise the text
// becomes UTF-16 now, converted into a temporary so that a throw leaves the
// string as it was.
void GString::ApplyEncoding(bool keep) {
    if (!encoding) return;
    if (keep) {
        encoding->PrepareKeptText(text);
        return;
    }
    GEncoding* u = Unicode();
    if (!u || encoding == u) return;
    GBuffer converted;
    encoding->ConvertTo(text, u, converted);
    text.SwapContents(converted);
    SetEncoding(u);
}

GString GString::FromUTF8(const char* text) { return GString(text, GEncoding::GetUTF8(), false); }

GString GString::FromUTF8(const void* bytes, int length) {
    return GString(bytes, length, GEncoding::GetUTF8(), false);
}

void GString::SetInteger(int value) {
    SetASCII();
    text.SetInteger(value);
}

void GString::SetInteger(int value, int minDigits) {
    SetASCII();
    text.SetInteger(value, minDigits);
}

void GString::SetUnsigned(unsigned value) {
    SetASCII();
    text.SetUnsigned(value);
}

void GString::SetNumber(double value) {
    SetASCII();
    text.SetNumber(value);
}

void GString::SetFixed(int decimals, double value) {
    SetASCII();
    text.SetFixed(decimals, value);
}

void GString::SetFormatted(const GBuffer& format, double value) {
    SetASCII();
    text.Format(format, value);
}

void GString::Clear() {
    if (text.OwnsStorage())
        text.SetLength(0);
    else
        text = GBuffer();
    SetEncoding(nullptr);
}

// Access and conversion.

const GBuffer& GString::GetEncodingName() const {
    if (encoding) return encoding->GetName();
    static const GBuffer nullName("nullptr");
    return nullName;
}

int32_t GString::ConvertTo(GBuffer& out, GEncoding* target) const {
    if (!encoding) {
        out.Assign(nullptr, 0);
        return GEncoding::kConverted;
    }
    if (target == encoding) {
        out = text;
        return GEncoding::kConverted;
    }
    if (!target) {
        out.Assign(nullptr, 0);
        return GEncoding::kFailed;
    }
    int32_t status = target->ConvertFrom(text, encoding.Get(), out);
    if (target == Unicode()) GUnicodeEncoding::Normalize(out);
    return status;
}

GBuffer GString::ToBuffer(GEncoding* target) const {
    GBuffer out;
    ConvertTo(out, target);
    return out;
}

void GString::ToUnicode() {
    GEncoding* u = Unicode();
    if (!u || encoding == u) return;
    GBuffer converted;
    // A null encoding reads as empty text, so it becomes empty UTF-16.
    ConvertTo(converted, u);
    text.SwapContents(converted);
    SetEncoding(u);
}

// Formatting.

GString& GString::Format(const GArray<const GString*>& args) {
    GBuffer work;
    ConvertTo(work, Unicode());

    const int argCount = args.GetCount();
    GArray<GBuffer> converted;
    converted.SetSize(argCount);
    for (int i = 0; i < argCount; ++i) {
        if (args[i]) args[i]->ConvertTo(converted[i], Unicode());
    }

    // Build the result in one pass; inserted text is never scanned again.
    const int n = work.GetLength() / 2;
    GBuffer result;
    result.Reserve(work.GetLength());
    int sequence = 0;
    int copied = 0;  // units of work already in result
    for (int i = 0; i < n - 1; ++i) {
        if (UnitAt(work, i) != '%') continue;
        uint16_t next = UnitAt(work, i + 1);
        int k = -1;
        if (next >= '1' && next <= '9')
            k = next - '1';
        else if (next == 's' && sequence < argCount)
            k = sequence++;
        if (k < 0 || k >= argCount) continue;
        result.Append(work.GetData() + 2 * copied, 2 * (i - copied));
        result += converted[k];
        copied = i + 2;
        ++i;
    }
    // The rest, an odd trailing byte included.
    result.Append(work.GetData() + 2 * copied, work.GetLength() - 2 * copied);

    text.SwapContents(result);
    SetEncoding(Unicode());
    if (encoding) encoding->PrepareKeptText(text);
    return *this;
}

GString& GString::Format(const GString& arg1) {
    GArray<const GString*> args;
    args.InsertAt(0, &arg1);
    return Format(args);
}

GString& GString::Format(const GString& arg1, const GString& arg2) {
    GArray<const GString*> args;
    args.InsertAt(0, &arg1);
    args.InsertAt(1, &arg2);
    return Format(args);
}

GString& GString::Format(const GString& arg1, const GString& arg2, const GString& arg3) {
    GArray<const GString*> args;
    args.InsertAt(0, &arg1);
    args.InsertAt(1, &arg2);
    args.InsertAt(2, &arg3);
    return Format(args);
}

GString& GString::Format(const GString* first, ...) {
    GArray<const GString*> args;
    if (first) {
        args.InsertAt(0, first);
        va_list list;
        va_start(list, first);
        for (const GString* next = va_arg(list, const GString*); next; next = va_arg(list, const GString*))
            args.InsertAt(args.GetCount(), next);
        va_end(list);
    }
    return Format(args);
}

int GString::CountPlaceholders() const {
    GBuffer scratch;
    const GBuffer& units = UnicodeForm(*this, scratch);
    const int n = units.GetLength() / 2;
    int count = 0;
    for (int i = 0; i + 1 < n; ++i) {
        if (UnitAt(units, i) == '%' && IsPlaceholderUnit(UnitAt(units, i + 1))) ++count;
    }
    return count;
}

// Case mapping.

void GString::ToLower() {
    if (!encoding || text.GetLength() == 0) return;
    ToUnicode();
    PUnicodeCase::ToLower(text);
}

void GString::ToUpper() {
    if (!encoding || text.GetLength() == 0) return;
    ToUnicode();
    PUnicodeCase::ToUpper(text);
}

// Comparison and hashing.

bool GString::operator==(const GString& other) const {
    if (encoding == other.encoding) {
        if (text == other.text) return true;
        // Different ASCII bytes are different texts; null encodings compare
        // their bytes.
        if (!encoding || encoding == GEncoding::GetASCII()) return false;
    }
    GBuffer scratch1, scratch2;
    return ComposedForm(*this, scratch1) == ComposedForm(other, scratch2);
}

bool GString::operator<(const GString& other) const {
    GBuffer scratch1, scratch2;
    return ComposedForm(*this, scratch1) < ComposedForm(other, scratch2);
}

bool GString::operator>(const GString& other) const {
    GBuffer scratch1, scratch2;
    return ComposedForm(*this, scratch1) > ComposedForm(other, scratch2);
}

bool GString::LessNoCase(const GString& other) const {
    GString left(*this), right(other);
    left.ToLower();
    right.ToLower();
    return left < right;
}

uint32_t GString::Hash() const {
    GBuffer scratch;
    return ComposedForm(*this, scratch).Hash();
}

// Numbers from text.

int32_t GString::ToLong() const { return static_cast<int32_t>(ToBuffer(GEncoding::GetASCII()).ToLong()); }

int64_t GString::ToInteger() const { return ToBuffer(GEncoding::GetASCII()).ToInteger(); }

int32_t GString::ToInt32() const { return static_cast<int32_t>(ToInteger()); }

double GString::ToDouble() const { return ToBuffer(GEncoding::GetASCII()).ToDouble(); }

// Searching and editing in UTF-16 units.

int GString::Find(const GString& needle, int start) {
    ToUnicode();
    GBuffer scratch;
    const GBuffer& units = UnicodeForm(needle, scratch);
    if (units.GetLength() == 0) return 0;
    return text.Find(units, start, true);
}

int GString::FindChar(uint16_t unit, int start) {
    ToUnicode();
    return text.FindUInt16(unit, start);
}

int GString::ReverseFindChar(uint16_t unit, int limit) {
    ToUnicode();
    return text.ReverseFindUInt16(unit, limit);
}

int GString::FindAnyOf(const uint16_t* units, int n, int start) {
    ToUnicode();
    return text.FindAnyOfUInt16(units, n, start);
}

int GString::FindFirstNotChar(uint16_t unit, int start) {
    ToUnicode();
    return text.FindFirstNotOfUInt16(&unit, 1, start);
}

int GString::FindFirstNotOf(const uint16_t* units, int n, int start) {
    ToUnicode();
    return text.FindFirstNotOfUInt16(units, n, start);
}

GString GString::Mid(int pos, int count) {
    ToUnicode();
    GBuffer part;
    text.MidInto(Bytes(pos), count < 0 ? -1 : Bytes(count), part);
    // Built as kept UTF-16, so the part is composed like any kept text.
    return GString(part, Unicode(), true);
}

void GString::MidInto(GString& out, int pos, int count) {
    ToUnicode();
    GBuffer part;
    text.MidInto(Bytes(pos), count < 0 ? -1 : Bytes(count), part);
    out.text.SwapContents(part);
    out.SetEncoding(Unicode());
}

void GString::Remove(int pos, int count) {
    ToUnicode();
    text.Remove(Bytes(pos), Bytes(count));
}

void GString::Insert(int pos, const GString& other) {
    GString copy;
    const GString& source = &other == this ? (copy = other) : other;
    ToUnicode();
    GBuffer scratch;
    text.Replace(Bytes(pos), 0, UnicodeForm(source, scratch));
}

void GString::InsertChar(int pos, uint16_t unit) {
    ToUnicode();
    if (pos < 0 || pos > text.GetLength() / 2) return;
    text.Replace(2 * pos, 0, &unit, 2);
}

bool GString::ReplaceAll(int start, GString& find, GString& replacement) {
    if (find.IsEmpty()) return false;
    ToUnicode();
    find.ToUnicode();
    replacement.ToUnicode();
    // Either argument may be this string, which changes as we go.
    const GBuffer what = find.text;
    const GBuffer with = replacement.text;
    if (what.GetLength() == 0) return false;
    const int withUnits = with.GetLength() / 2;
    bool replaced = false;
    for (int pos = text.Find(what, start, true); pos >= 0; pos = text.Find(what, pos + withUnits, true)) {
        text.Replace(2 * pos, what.GetLength(), with);
        replaced = true;
    }
    return replaced;
}

bool GString::ReplaceChar(int start, uint16_t from, uint16_t to) {
    ToUnicode();
    bool replaced = false;
    for (int pos = text.FindUInt16(from, start); pos >= 0; pos = text.FindUInt16(from, pos + 1)) {
        text.SetUInt16At(pos, to);
        replaced = true;
    }
    return replaced;
}

GString& GString::operator+=(const GString& other) {
    if (&other == this) {
        GString copy(other);
        return *this += copy;
    }
    if (!encoding || IsEmpty()) {
        *this = other;
        return *this;
    }
    if (!other.encoding || other.IsEmpty()) return *this;
    if (encoding == other.encoding) {
        text += other.text;
        return *this;
    }
    GEncoding* u = Unicode();
    GBuffer scratch;
    const GBuffer& tail = UnicodeForm(other, scratch);
    if (encoding != u) {
        GBuffer converted;
        ConvertTo(converted, u);
        converted += tail;
        text.SwapContents(converted);
        SetEncoding(u);
        return *this;
    }
    text += tail;
    return *this;
}

GString operator+(const GString& left, const GString& right) {
    GString result(left);
    result += right;
    return result;
}

bool GString::Matches(const GString& pattern, bool ignoreCase, bool contains, bool negate, bool regex) const {
    GString name(*this);
    GString wanted(pattern);
    if (ignoreCase) {
        name.ToLower();
        wanted.ToLower();
    }
    bool found = false;
    if (regex) {
        GBuffer text;
        GBuffer expression;
        name.ConvertTo(text, GEncoding::GetUTF8());
        wanted.ConvertTo(expression, GEncoding::GetUTF8());
        try {
            found = contains ? GRegEx::Search(text, expression) : GRegEx::Match(text, expression);
        } catch (const std::runtime_error&) {
            found = false;
        }
    } else if (contains) {
        found = wanted.IsEmpty() || name.Find(wanted) >= 0;
    } else {
        found = name == wanted;
    }
    return found != negate;
}
