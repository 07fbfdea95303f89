#include "base/core/GStringUtils.h"

#include <bit>
#include <cstring>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GNumberConversions.h"
#include "base/core/GRegEx.h"
#include "base/io/GDecryptInStream.h"
#include "base/io/GEncoding.h"
#include "base/io/GEncryptOutStream.h"
#include "base/io/GHexDecode.h"
#include "base/io/GHexEncode.h"
#include "base/io/GMacRomanEncoding.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GMemoryOutStream.h"
#include "base/io/GPDFDocEncoding.h"
#include "base/io/GWinAnsiEncoding.h"
#include "base/platform/PUnicodeCollator.h"

namespace {

constexpr uint16_t kQuote = '"';

GEncoding* Unicode() { return GEncoding::GetUnicode(); }

// Host-order UTF-16 units of a string, read from its converted bytes.
class Units {
public:
    explicit Units(const GString& s) {
        s.ConvertTo(bytes, Unicode());
        count = bytes.GetLength() / 2;
    }
    int Count() const { return count; }
    uint16_t operator[](int i) const {
        uint16_t u;
        std::memcpy(&u, bytes.GetData() + 2 * i, 2);
        return u;
    }
    // Units [from, to) as host-order bytes.
    GBuffer Bytes(int from, int to) const {
        if (to <= from) return GBuffer();
        return GBuffer(bytes.GetData() + 2 * from, (to - from) * 2);
    }
    // The order of GString::operator< on the units from each start on: the
    // host-order bytes compared, a proper prefix first.
    bool BytesLess(int from, const Units& other, int otherFrom) const {
        size_t n = size_t(Count() - from) * 2;
        size_t m = size_t(other.Count() - otherFrom) * 2;
        size_t common = n < m ? n : m;
        int c = common == 0
                    ? 0
                    : std::memcmp(bytes.GetData() + 2 * from, other.bytes.GetData() + 2 * otherFrom, common);
        return c != 0 ? c < 0 : n < m;
    }
    // The offset from from of the first digit at or behind it, or -1.
    int FirstDigitAfter(int from) const;

private:
    GBuffer bytes;
    int count;
};

// The texts these utilities build: UTF-16 kept as built (and so composed).
GString Kept(const GBuffer& units) { return GString(units, Unicode(), true); }

// Escaped text stays as built: composing it would merge the letter of an
// escape with a combining mark behind it (CR and U+0301 would be written as
// a backslash and U+0144, which reads back as itself).
GString Uncomposed(const GBuffer& units) { return GString(units, Unicode(), false); }

bool HostIsBigEndian() { return std::endian::native == std::endian::big; }

// Text that has a zero byte with some non-zero byte behind the first one;
// a terminating zero alone does not count.
bool LooksLikeUTF16(const GBuffer& bytes) {
    const char* p = bytes.GetData();
    int n = bytes.GetLength();
    const void* zero = std::memchr(p, 0, size_t(n));
    if (!zero) return false;
    for (int i = int(static_cast<const char*>(zero) - p) + 1; i < n; ++i) {
        if (p[i] != 0) return true;
    }
    return false;
}

void AddIfSet(GArray<GEncoding*>& list, GEncoding* e) {
    if (e) list.Append(e);
}

// The candidates tried when the caller names none, UTF-16 last.
GArray<GEncoding*> DefaultCandidates() {
    GArray<GEncoding*> list;
    AddIfSet(list, GEncoding::GetASCII());
    AddIfSet(list, GWinAnsiEncoding::Get());
    AddIfSet(list, GMacRomanEncoding::Get());
    AddIfSet(list, GPlatformEncoding::GetDefault());
    AddIfSet(list, GPDFDocEncoding::Get());
    AddIfSet(list, GEncoding::GetMacRoman());
    AddIfSet(list, Unicode());
    return list;
}

bool IsDigit(uint16_t u) { return u >= '0' && u <= '9'; }

int Units::FirstDigitAfter(int from) const {
    for (int k = from; k < count; ++k) {
        if (IsDigit((*this)[k])) return k - from;
    }
    return -1;
}

int DigitRunEnd(const Units& w, int from) {
    while (from < w.Count() && IsDigit(w[from])) ++from;
    return from;
}

// The values of two digit runs compared: -1, 0 or 1. Done on the digits
// themselves, so runs of any length compare by value.
int CompareDigitRuns(const Units& a, int aFrom, int aTo, const Units& b, int bFrom, int bTo) {
    while (aFrom < aTo && a[aFrom] == '0') ++aFrom;
    while (bFrom < bTo && b[bFrom] == '0') ++bFrom;
    if (aTo - aFrom != bTo - bFrom) return aTo - aFrom < bTo - bFrom ? -1 : 1;
    for (; aFrom < aTo; ++aFrom, ++bFrom) {
        if (a[aFrom] != b[bFrom]) return a[aFrom] < b[bFrom] ? -1 : 1;
    }
    return 0;
}

}  // namespace

// Splitting, joining, trimming, replacing.

void GString::Split(const GString& text, const GString& separator, GArray<GString>& out, bool keepEmpty) {
    out.SetSize(0);
    if (!keepEmpty && text.IsEmpty()) return;
    GBuffer w;
    GBuffer s;
    text.ConvertTo(w, Unicode());
    separator.ConvertTo(s, Unicode());
    int total = w.GetLength() / 2;
    int sepUnits = s.GetLength() / 2;
    auto add = [&](int from, int to) {
        if (keepEmpty || to > from) out.Append(Kept(w.Mid(2 * from, 2 * (to - from))));
    };
    int b = 0;
    // An empty separator would be found at once without moving on: the text
    // stays one piece.
    if (sepUnits > 0) {
        for (int c = w.Find(s, b, true); c >= 0; c = w.Find(s, b, true)) {
            add(b, c);
            b = c + sepUnits;
        }
    }
    add(b, total);
}

void GString::Join(const GArray<GString>& parts, const GString& separator, GString& out) {
    out.Clear();
    for (int i = 0; i < parts.GetCount(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
}

GString& GString::TrimLeft(GString& s) {
    Units w(s);
    int first = 0;
    while (first < w.Count() && GIsWhiteSpace(w[first])) ++first;
    if (first == w.Count()) {
        s.Clear();
        return s;
    }
    s = Kept(w.Bytes(first, w.Count()));
    return s;
}

GString& GString::TrimRight(GString& s) {
    Units w(s);
    int end = w.Count();
    while (end > 0 && GIsWhiteSpace(w[end - 1])) --end;
    if (end == 0) {
        s.Clear();
        return s;
    }
    s = Kept(w.Bytes(0, end));
    return s;
}

void GString::ReplacePairs(GString& text, const GArray<GStringPair>& pairs) {
    GBuffer w;
    text.ConvertTo(w, Unicode());
    for (int i = 0; i < pairs.GetCount(); ++i) {
        GBuffer f;
        GBuffer r;
        pairs[i].find.ConvertTo(f, Unicode());
        pairs[i].replacement.ConvertTo(r, Unicode());
        // An empty find text would match at once without moving on.
        if (f.GetLength() < 2) continue;
        int fUnits = f.GetLength() / 2;
        int rUnits = r.GetLength() / 2;
        for (int at = w.Find(f, 0, true); at >= 0; at = w.Find(f, at + rUnits, true)) {
            w.Replace(2 * at, 2 * fUnits, r);
        }
    }
    text = Kept(w);
}

// Decoding text bytes.

bool GString::FromTextBytes(const GBuffer& bytes, GString& out) {
    return FromTextBytes(bytes, out, GArray<GEncoding*>());
}

bool GString::FromTextBytes(const GBuffer& bytes, GString& out, const GArray<GEncoding*>& candidates) {
    GEncoding* unicode = Unicode();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.GetData());
    int n = bytes.GetLength();
    if (n >= 2) {
        bool little = p[0] == 0xFF && p[1] == 0xFE;
        bool big = p[0] == 0xFE && p[1] == 0xFF;
        if (little || big) {
            GBuffer text = bytes.Mid(2, -1);
            if (big != HostIsBigEndian()) text.ByteSwapUnits();
            GStripLanguageEscape(text);
            text.TrimTrailingZeros(true);
            out = GString(text, unicode, true);
            return true;
        }
        if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
            GBuffer text = bytes.Mid(3, -1);
            text.TrimTrailingZeros(false);
            GEncoding* utf8 = GEncoding::GetUTF8();
            if (utf8 && utf8->IsValid(text)) {
                out = GString(text, utf8, true);
                return true;
            }
        }
    }

    bool wide = LooksLikeUTF16(bytes);
    GArray<GEncoding*> list;
    if (!candidates.IsEmpty()) {
        if (!wide) {
            list = candidates;
        } else if (unicode && candidates.Contains(unicode)) {
            list.Append(unicode);
        }
    } else if (wide) {
        AddIfSet(list, unicode);
    } else {
        list = DefaultCandidates();
    }

    for (int i = 0; i < list.GetCount(); ++i) {
        GEncoding* e = list[i];
        if (!e) continue;
        bool isUnicode = e == unicode;
        GBuffer copy(bytes);
        copy.TrimTrailingZeros(isUnicode);
        if (isUnicode && copy.GetLength() >= 2) {
            // Mostly Latin text without a mark: the zero half of its units
            // tells the byte order.
            bool zeroFirst = false;
            bool zeroSecond = false;
            const char* c = copy.GetData();
            for (int k = 0; k + 1 < copy.GetLength(); k += 2) {
                if (c[k] == 0) zeroFirst = true;
                if (c[k + 1] == 0) zeroSecond = true;
            }
            if (zeroFirst != zeroSecond && (HostIsBigEndian() ? zeroSecond : zeroFirst)) copy.ByteSwapUnits();
        }
        GBuffer scratch;
        if (e->ConvertTo(copy, unicode, scratch) == GEncoding::kConverted) {
            out = GString(copy, e, true);
            return true;
        }
    }
    out.Clear();
    return false;
}

bool GString::FindEncoding(const GString& text, GBuffer& out) {
    return FindEncoding(text, out, GArray<GEncoding*>());
}

bool GString::FindEncoding(const GString& text, GBuffer& out, const GArray<GEncoding*>& candidates) {
    GArray<GEncoding*> list = candidates.IsEmpty() ? DefaultCandidates() : candidates;
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list[i] && text.ConvertTo(out, list[i]) == GEncoding::kConverted) return true;
    }
    out = GBuffer();
    return false;
}

// Escapes.

// Each converts to UTF-16 and applies the unit rules of the escaped values
// of the dictionary text format.
void GString::Escape(GString& s) {
    GBuffer w;
    s.ConvertTo(w, Unicode());
    GEscapeUnicodeText(w);
    s = Uncomposed(w);
}

void GString::Quote(GString& s) {
    Escape(s);
    GBuffer quoted;
    quoted.AppendUInt16(kQuote);
    quoted += s.GetBuffer();
    quoted.AppendUInt16(kQuote);
    s = Uncomposed(quoted);
}

void GString::Unescape(GString& s) {
    GBuffer w;
    s.ConvertTo(w, Unicode());
    GUnescapeUnicodeText(w);
    s = Kept(w);
}

void GString::ReplaceLineEnds(GString& s) {
    GBuffer w;
    s.ConvertTo(w, Unicode());
    GFlattenUnicodeLineEnds(w);
    s = Kept(w);
}

// Enciphered preference values.
//
// This is obfuscation with fixed, compiled-in constants (see GScramble), not
// encryption: anyone with the code can read such values. It stays because
// values already stored in preference files were written this way and must
// keep reading back; do not change it, and keep real secrets out of it.

GString GString::EncipherToHex(const GString& text) {
    GBuffer utf8;
    text.ConvertTo(utf8, GEncoding::GetUTF8());
    GBuffer enciphered;
    {
        GMemoryOutStream memory(enciphered);
        GEncryptOutStream encrypt(memory);
        encrypt.Write(utf8);
        encrypt.Flush();
    }
    GMemoryInStream source(enciphered);
    GHexEncode hex(source, true);
    int32_t wanted = 2 * enciphered.GetLength() + 1;
    GBuffer result;
    GBuffer chunk;
    while (result.GetLength() < wanted) {
        int32_t got = hex.Read(chunk, wanted - result.GetLength());
        if (got <= 0) break;
        result += chunk;
    }
    return GString(result, GEncoding::GetASCII(), true);
}

GString GString::DecipherFromHex(const GString& hex) {
    try {
        GBuffer ascii;
        hex.ConvertTo(ascii, GEncoding::GetASCII());
        GMemoryInStream source(ascii);
        GHexDecode decode(source);
        GDecryptInStream decrypt(decode);
        GBuffer result;
        GBuffer chunk;
        while (decrypt.Read(chunk, ascii.GetLength()) > 0) result += chunk;
        return GString(result, GEncoding::GetUTF8(), true);
    } catch (...) {
        return GString();
    }
}

// Comparisons.

bool GString::EqualsNoCase(const GString& a, const GString& b) {
    GString x(a);
    GString y(b);
    x.ToLower();
    y.ToLower();
    return x == y;
}

int GString::CompareLocalized(const GString& a, const GString& b, bool caseSensitive) {
    GBuffer ua;
    GBuffer ub;
    a.ConvertTo(ua, Unicode());
    b.ConvertTo(ub, Unicode());
    return PUnicodeCollator::Compare(ua, ub, caseSensitive);
}

bool GString::Match(const GString& pattern, const GString& text, bool ignoreCase, bool contains, bool negate,
                    bool regex) {
    GString p(pattern);
    GString t(text);
    if (ignoreCase) {
        p.ToLower();
        t.ToLower();
    }
    bool result;
    if (regex) {
        try {
            GBuffer p8 = p.ToBuffer(GEncoding::GetUTF8());
            GBuffer t8 = t.ToBuffer(GEncoding::GetUTF8());
            result = contains ? GRegEx::Search(t8, p8) : GRegEx::Match(t8, p8);
        } catch (...) {
            result = false;
        }
    } else if (contains) {
        result = t.Find(p) >= 0;
    } else {
        result = t == p;
    }
    return negate ? !result : result;
}

bool GString::NaturalLess(const GString& a, const GString& b) {
    Units x(a);
    Units y(b);
    // Each round drops the equal prefix and the number behind it from both
    // texts and looks at the rests, as long as their numbers agree.
    int xFrom = 0;
    int yFrom = 0;
    for (;;) {
        bool r = x.BytesLess(xFrom, y, yFrom);
        int i = x.FirstDigitAfter(xFrom);
        int j = y.FirstDigitAfter(yFrom);
        if (i < 0 || i != j) return r;
        for (int k = 0; k < i; ++k) {
            if (x[xFrom + k] != y[yFrom + k]) return r;
        }
        int xDigits = xFrom + i;
        int yDigits = yFrom + i;
        int xEnd = DigitRunEnd(x, xDigits);
        int yEnd = DigitRunEnd(y, yDigits);
        int c = CompareDigitRuns(x, xDigits, xEnd, y, yDigits, yEnd);
        if (c != 0) return c < 0;
        xFrom = xEnd;
        yFrom = yEnd;
    }
}

// Names.

void GString::IncrementCopySuffix(GString& name, unsigned maxLength) {
    Units w(name);
    int count = w.Count();
    GString suffix(" (2)");
    int cut = count;
    if (count >= 4 && w[count - 1] == ')') {
        int open = -1;
        for (int k = count - 3; k >= 0; --k) {
            if (w[k] == '(') {
                open = k;
                break;
            }
        }
        if (open >= 0) {
            GString digits = Kept(w.Bytes(open + 1, count - 1));
            int32_t n = digits.ToLong();
            if (GString(n) == digits) {
                suffix = GString("(") + GString(static_cast<long long>(n) + 1) + GString(")");
                cut = open;
            }
        }
    }
    GBuffer suffixUnits;
    suffix.ConvertTo(suffixUnits, Unicode());
    int suffixLength = suffixUnits.GetLength() / 2;
    if (maxLength != 0 && int64_t(cut) + suffixLength > int64_t(maxLength)) {
        int64_t limit = int64_t(maxLength) - suffixLength;
        if (limit < 0) throw GSimpleException(GExceptionCode::kBufferTooLong);
        cut = int(limit);
        // Never keep half of a surrogate pair.
        if (cut > 0 && w[cut - 1] >= 0xD800 && w[cut - 1] <= 0xDBFF) --cut;
    }
    GBuffer result = w.Bytes(0, cut);
    result += suffixUnits;
    name = Kept(result);
}

bool GString::LooksLikeEmail(GString& text) {
    text.ToUnicode();
    Units w(text);
    int at = -1;
    for (int i = 0; i < w.Count(); ++i) {
        if (w[i] == ' ') return false;
        if (at < 0 && w[i] == '@') at = i;
    }
    return at >= 1 && at < w.Count() - 1;
}
