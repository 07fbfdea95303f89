#include "presets/actionlists/TypedDictAccessors.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "base/core/GDateValue.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GPageRangeList.h"
#include "base/io/GEncoding.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAStream.h"
#include "presets/actionlists/GmLimits.h"

namespace {

const char kDigits62[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const char kNegInf[] = "NegInf";
const char kPosInf[] = "PosInf";

int32_t DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 36;
    return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsDigit(const char* p, const char* end) { return p < end && *p >= '0' && *p <= '9'; }

bool StartsWith(const char* p, const char* end, const char* word) {
    const size_t n = std::strlen(word);
    return static_cast<size_t>(end - p) >= n && std::memcmp(p, word, n) == 0;
}

// The end of the decimal number at p ("%lf" syntax without the C library's
// hex and word forms), or p when there is none.
const char* NumberEnd(const char* p, const char* end) {
    const char* q = p;
    if (q < end && (*q == '+' || *q == '-')) ++q;
    bool digits = false;
    while (IsDigit(q, end)) {
        ++q;
        digits = true;
    }
    if (q < end && *q == '.') {
        ++q;
        while (IsDigit(q, end)) {
            ++q;
            digits = true;
        }
    }
    if (!digits) return p;
    if (q < end && (*q == 'e' || *q == 'E')) {
        const char* e = q + 1;
        if (e < end && (*e == '+' || *e == '-')) ++e;
        if (IsDigit(e, end)) {
            while (IsDigit(e, end)) ++e;
            q = e;
        }
    }
    return q;
}

double ReadReal(const GBuffer& text) {
    if (text == GBuffer(kNegInf)) return -INFINITY;
    if (text == GBuffer(kPosInf)) return INFINITY;
    return text.ToDouble();
}

void RefuseNaN(double value) {
    if (std::isnan(value)) throw GSimpleException(GExceptionCode::kInvalidParameter);
}

// The native form holds finite numbers only: a file has no text for the
// others, and they would come back as 0.
void RefuseNonFinite(double value) {
    if (!std::isfinite(value)) throw GSimpleException(GExceptionCode::kInvalidParameter);
}

GString JoinReals(const double* values, int32_t count) {
    GBuffer text;
    GBuffer one;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) text += ' ';
        TypedDictAccessors::FormatReal(values[i], one);
        text += one;
    }
    return GString(text);
}

GBuffer AsciiOf(const GString& text) { return text.ToBuffer(GEncoding::GetASCII()); }

// The numbers of an array of exactly count numbers; false (out untouched)
// for another length or a member that is no number.
bool ReadNumberArray(const GAObject& object, double* out, int32_t count) {
    if (object.GetType() != kGAArrayType) return false;
    GAArray array(object);
    if (array.GetCount() != count) return false;
    double values[6];
    try {
        for (int32_t i = 0; i < count; ++i) values[i] = array.GetNumber(i).GetValue();
    } catch (const GAExWrongObjectType&) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) out[i] = values[i];
    return true;
}

GAObject NumberArray(const GADoc& doc, const double* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i) RefuseNonFinite(values[i]);
    GAArray array(doc, kGADirect);
    for (int32_t i = 0; i < count; ++i) array.Append(GANumber(doc, kGADirect, values[i]));
    return array;
}

// The numbers of the geometric values in their stored order.
template <class T>
struct Geometry;

template <>
struct Geometry<GRect> {
    static constexpr int32_t kCount = 4;
    static void Split(const GRect& r, double* v) {
        v[0] = r.x0;
        v[1] = r.y0;
        v[2] = r.x1;
        v[3] = r.y1;
    }
    static void Join(const double* v, GRect& r) { r = GRect{v[0], v[1], v[2], v[3]}; }
    static GRect Parse(const GString& text) { return TypedDictAccessors::ParseRect(text); }
};

template <>
struct Geometry<GPoint> {
    static constexpr int32_t kCount = 2;
    static void Split(const GPoint& p, double* v) {
        v[0] = p.x;
        v[1] = p.y;
    }
    static void Join(const double* v, GPoint& p) { p = GPoint{v[0], v[1]}; }
    static GPoint Parse(const GString& text) { return TypedDictAccessors::ParsePoint(text); }
};

template <>
struct Geometry<GMatrix> {
    static constexpr int32_t kCount = 6;
    static void Split(const GMatrix& m, double* v) {
        v[0] = m.a;
        v[1] = m.b;
        v[2] = m.c;
        v[3] = m.d;
        v[4] = m.e;
        v[5] = m.f;
    }
    static void Join(const double* v, GMatrix& m) { m = GMatrix{v[0], v[1], v[2], v[3], v[4], v[5]}; }
    static GMatrix Parse(const GString& text) { return TypedDictAccessors::ParseMatrix(text); }
};

template <>
struct Geometry<GNumberPair> {
    static constexpr int32_t kCount = 2;
    static void Split(const GNumberPair& p, double* v) {
        v[0] = p.first;
        v[1] = p.second;
    }
    static void Join(const double* v, GNumberPair& p) { p = GNumberPair{v[0], v[1]}; }
    static GNumberPair Parse(const GString& text) { return TypedDictAccessors::ParsePair(text); }
};

template <class T>
GString FormatGeometry(const T& value) {
    double values[Geometry<T>::kCount];
    Geometry<T>::Split(value, values);
    return JoinReals(values, Geometry<T>::kCount);
}

}  // namespace

TypedDictAccessors::TypedDictAccessors(bool compact, bool text) : compactIntKeys(compact), textValues(text) {}

TypedDictAccessors::TypedDictAccessors(const GADict& d, bool compact, bool text)
    : dict(d), doc(d.GetDoc()), compactIntKeys(compact), textValues(text) {}

void TypedDictAccessors::Attach(const GADict& d) {
    dict = d;
    doc = d.GetDoc();
}

// Keys.

GName TypedDictAccessors::KeyFromInt(int32_t key) const {
    if (compactIntKeys) return CompactKey(key);
    GName name;
    name.Assign(GBuffer(key));
    return name;
}

GName TypedDictAccessors::CompactKey(int32_t key) {
    if (key < 0) throw GSimpleException(GExceptionCode::kInvalidParameter);
    char digits[8];
    int32_t n = 0;
    do {
        digits[n++] = kDigits62[key % 62];
        key /= 62;
    } while (key != 0);
    GName name;
    name.Assign(GBuffer(digits, n));
    return name;
}

bool TypedDictAccessors::IntFromKey(const GName& key, int32_t& out) {
    const GBuffer& text = key.GetText();
    int64_t value = 0;
    for (int32_t i = text.GetLength() - 1; i >= 0; --i) {
        const int32_t digit = DigitValue(text.GetData()[i]);
        if (digit < 0) return false;
        value = value * 62 + digit;
        if (value > INT32_MAX) return false;
    }
    out = static_cast<int32_t>(value);
    return true;
}

// Entries.

bool TypedDictAccessors::Has(const GName& key) const { return dict.Has(key); }

void TypedDictAccessors::Remove(const GName& key) { dict.Remove(key); }

void TypedDictAccessors::RemoveAll() { dict.RemoveAll(); }

bool TypedDictAccessors::GetObject(const GName& key, GAObject& out) const {
    out = dict.Get(key);
    return out.IsValid() && out.GetType() != kGANullType;
}

void TypedDictAccessors::PutObject(const GName& key, const GAObject& value) {
    if (!value.IsValid() || value.GetType() == kGANullType) {
        dict.Remove(key);
        return;
    }
    dict.Put(key, value);
}

#define VANDREL_TYPED_GET(T) \
    bool TypedDictAccessors::Get(const GName& key, T& out) const { return FromObject(dict.Get(key), out); }
VANDREL_TYPED_GET(bool)
VANDREL_TYPED_GET(int32_t)
VANDREL_TYPED_GET(double)
VANDREL_TYPED_GET(GBuffer)
VANDREL_TYPED_GET(GDateValue)
VANDREL_TYPED_GET(GArray<int32_t>)
VANDREL_TYPED_GET(GString)
VANDREL_TYPED_GET(GRect)
VANDREL_TYPED_GET(GPoint)
VANDREL_TYPED_GET(GMatrix)
VANDREL_TYPED_GET(GNumberPair)
VANDREL_TYPED_GET(GPageRangeList)
#undef VANDREL_TYPED_GET

#define VANDREL_TYPED_SET(T)                                  \
    void TypedDictAccessors::Set(const GName& key, T value) { \
        GAObject object;                                      \
        ToObject(value, object);                              \
        PutObject(key, object);                               \
    }
VANDREL_TYPED_SET(bool)
VANDREL_TYPED_SET(int32_t)
VANDREL_TYPED_SET(double)
VANDREL_TYPED_SET(const GDateValue&)
VANDREL_TYPED_SET(const GArray<int32_t>&)
VANDREL_TYPED_SET(const GString&)
VANDREL_TYPED_SET(const GRect&)
VANDREL_TYPED_SET(const GPoint&)
VANDREL_TYPED_SET(const GMatrix&)
VANDREL_TYPED_SET(const GNumberPair&)
VANDREL_TYPED_SET(const GPageRangeList&)
#undef VANDREL_TYPED_SET

void TypedDictAccessors::SetBytes(const GName& key, const GBuffer& bytes, bool asString) {
    SetBytesOfKind(key, bytes, asString ? kBytesString : kBytesName);
}

void TypedDictAccessors::SetBytesOfKind(const GName& key, const GBuffer& bytes, int32_t kind) {
    GAObject object;
    BytesToObject(bytes, kind, object);
    PutObject(key, object);
}

// Values to objects.

void TypedDictAccessors::ToObject(bool value, GAObject& out) const {
    if (textValues) {
        out = GAString(doc, GBuffer(value ? "1" : "0"), kGADirect);
    } else {
        out = GABool(doc, value, kGADirect);
    }
}

void TypedDictAccessors::ToObject(int32_t value, GAObject& out) const {
    if (textValues) {
        out = GAString(doc, GBuffer(value), kGADirect);
    } else {
        out = GANumber(doc, kGADirect, value);
    }
}

void TypedDictAccessors::ToObject(double value, GAObject& out) const {
    if (textValues) {
        GBuffer text;
        FormatReal(value, text);
        out = GAString(doc, text, kGADirect);
    } else {
        RefuseNonFinite(value);
        out = GANumber(doc, kGADirect, value);
    }
}

void TypedDictAccessors::ToObject(const GDateValue& value, GAObject& out) const {
    GBuffer text;
    value.ToPDFString(text);
    out = GAString(doc, text, kGADirect);
}

void TypedDictAccessors::ToObject(const GArray<int32_t>& value, GAObject& out) const {
    if (textValues) return;
    GAArray array(doc, kGAIndirect);
    for (int32_t i = 0; i < value.GetCount(); ++i) array.Put(i, GANumber(doc, kGADirect, value[i]));
    out = std::move(array);
}

void TypedDictAccessors::ToObject(const GString& value, GAObject& out) const { ToStringObject(value, out); }

void TypedDictAccessors::ToObject(const GRect& value, GAObject& out) const { GeometryToObject(value, out); }
void TypedDictAccessors::ToObject(const GPoint& value, GAObject& out) const { GeometryToObject(value, out); }
void TypedDictAccessors::ToObject(const GMatrix& value, GAObject& out) const { GeometryToObject(value, out); }
void TypedDictAccessors::ToObject(const GNumberPair& value, GAObject& out) const {
    GeometryToObject(value, out);
}

void TypedDictAccessors::ToObject(const GPageRangeList& value, GAObject& out) const {
    ToStringObject(FormatPageRange(value), out);
}

void TypedDictAccessors::BytesToObject(const GBuffer& bytes, int32_t kind, GAObject& out) const {
    if (textValues || kind == kBytesString) {
        ToStringObject(bytes, out);
    } else if (kind == kBytesName) {
        out = GAName(doc, bytes, kGADirect);
    } else if (kind == kBytesStream) {
        GArray<GAFilter> filters;
        filters.Append(GAFilters::MakeFlate(1, 1, 1, 8));
        out = GAStream(doc, GADict(doc, kGADirect), bytes, filters, false);
    } else {
        out = GANull();
    }
}

void TypedDictAccessors::ToStringObject(const GString& text, GAObject& out) const {
    out = GAString(doc, text, kGADirect);
}

void TypedDictAccessors::ToStringObject(const GBuffer& bytes, GAObject& out) const {
    out = GAString(doc, bytes, kGADirect);
}

// Objects to values.

bool TypedDictAccessors::StringText(const GAObject& object, GString& out) {
    if (object.GetType() != kGAStringType) return false;
    out = GString(GAString(object).GetBytes());
    return true;
}

bool TypedDictAccessors::FromObject(const GAObject& object, bool& out) const {
    if (textValues) {
        if (object.GetType() != kGAStringType) return false;
        out = GAString(object).GetBytes() == GBuffer("1");
        return true;
    }
    out = false;
    if (object.GetType() != kGABoolType) return false;
    out = GABool(object).GetValue();
    return true;
}

bool TypedDictAccessors::FromObject(const GAObject& object, int32_t& out) const {
    if (textValues) {
        GString text;
        if (!StringText(object, text)) return false;
        out = text.ToLong();
        return true;
    }
    out = 0;
    if (object.GetType() != kGANumberType) return false;
    out = GANumber(object).GetInt();
    return true;
}

bool TypedDictAccessors::FromObject(const GAObject& object, double& out) const {
    if (textValues) {
        if (object.GetType() != kGAStringType) return false;
        out = ReadReal(GAString(object).GetBytes());
        return true;
    }
    out = 0;
    if (object.GetType() != kGANumberType) return false;
    out = GANumber(object).GetValue();
    return true;
}

bool TypedDictAccessors::FromObject(const GAObject& object, GBuffer& out) const {
    const GAObjectType type = object.GetType();
    if (type == kGAStringType) {
        GAString(object).GetBytes(out);
        return true;
    }
    if (textValues) return false;
    if (type == kGANameType) {
        GAName(object).GetBytes(out);
        return true;
    }
    if (type == kGAStreamType) {
        GAStream(object).GetData(out, GmLimits::kMaxDecodedStream);
        return true;
    }
    return false;
}

bool TypedDictAccessors::FromObject(const GAObject& object, GDateValue& out) const {
    GBuffer text;
    if (!FromObject(object, text)) return false;
    return out.FromPDFString(text) != 0;
}

bool TypedDictAccessors::FromObject(const GAObject& object, GArray<int32_t>& out) const {
    if (textValues || object.GetType() != kGAArrayType) return false;
    GAArray array(object);
    out.SetSize(0);
    const int32_t count = array.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        const GAObject element = array.Get(i);
        if (element.GetType() != kGANumberType) return false;
        out.Append(GANumber(element).GetInt());
    }
    return true;
}

bool TypedDictAccessors::FromObject(const GAObject& object, GString& out) const {
    out.Clear();
    const GAObjectType type = object.GetType();
    if (type == kGAStringType) {
        GAString(object).GetText(out);
        return true;
    }
    if (!textValues && type == kGANameType) {
        out = GString(GAName(object).GetBytes());
        return true;
    }
    return false;
}

bool TypedDictAccessors::FromObject(const GAObject& object, GRect& out) const {
    return GeometryFromObject(object, out);
}
bool TypedDictAccessors::FromObject(const GAObject& object, GPoint& out) const {
    return GeometryFromObject(object, out);
}
bool TypedDictAccessors::FromObject(const GAObject& object, GMatrix& out) const {
    return GeometryFromObject(object, out);
}
bool TypedDictAccessors::FromObject(const GAObject& object, GNumberPair& out) const {
    return GeometryFromObject(object, out);
}

template <class T>
void TypedDictAccessors::GeometryToObject(const T& value, GAObject& out) const {
    double values[Geometry<T>::kCount];
    Geometry<T>::Split(value, values);
    if (textValues) {
        ToStringObject(JoinReals(values, Geometry<T>::kCount), out);
        return;
    }
    out = NumberArray(doc, values, Geometry<T>::kCount);
}

template <class T>
bool TypedDictAccessors::GeometryFromObject(const GAObject& object, T& out) const {
    out = T();
    if (textValues) {
        GString text;
        if (!StringText(object, text)) return false;
        out = Geometry<T>::Parse(text);
        return true;
    }
    double values[Geometry<T>::kCount];
    if (!ReadNumberArray(object, values, Geometry<T>::kCount)) return false;
    Geometry<T>::Join(values, out);
    return true;
}

bool TypedDictAccessors::FromObject(const GAObject& object, GPageRangeList& out) const {
    const GAObjectType type = object.GetType();
    if (type != kGAStringType && (textValues || type != kGANameType)) return false;
    GString text;
    FromObject(object, text);
    return out.Parse(text) == GPageRangeList::kParsed;
}

// Text forms.

void TypedDictAccessors::FormatReal(double value, GBuffer& out) {
    RefuseNaN(value);
    if (std::isinf(value)) {
        out = value < 0 ? kNegInf : kPosInf;
        return;
    }
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    out.Assign(text, static_cast<int>(result.ptr - text));
}

int32_t TypedDictAccessors::ScanReals(const GBuffer& text, double* values, int32_t count) {
    const char* p = text.GetData();
    const char* end = p + text.GetLength();
    int32_t read = 0;
    while (read < count) {
        while (p < end && IsBlank(*p)) ++p;
        if (StartsWith(p, end, kNegInf) || StartsWith(p, end, kPosInf)) {
            values[read++] = *p == 'N' ? -INFINITY : INFINITY;
            p += sizeof kNegInf - 1;
            continue;
        }
        const char* numberEnd = NumberEnd(p, end);
        if (numberEnd == p) break;
        values[read++] = GBuffer(p, static_cast<int>(numberEnd - p)).ToDouble();
        p = numberEnd;
    }
    return read;
}

GString TypedDictAccessors::FormatRect(const GRect& rect) { return FormatGeometry(rect); }

GRect TypedDictAccessors::ParseRect(const GString& text) {
    GArray<GBuffer> parts;
    GArray<char> blank;
    blank.Append(' ');
    AsciiOf(text).Split(blank, parts, false);
    if (parts.GetCount() != 4) return GRect();
    return GRect{ReadReal(parts[0]), ReadReal(parts[1]), ReadReal(parts[2]), ReadReal(parts[3])};
}

GString TypedDictAccessors::FormatPoint(const GPoint& point) { return FormatGeometry(point); }

GPoint TypedDictAccessors::ParsePoint(const GString& text) {
    double values[2] = {0, 0};
    ScanReals(AsciiOf(text), values, 2);
    return GPoint{values[0], values[1]};
}

GString TypedDictAccessors::FormatMatrix(const GMatrix& matrix) { return FormatGeometry(matrix); }

GMatrix TypedDictAccessors::ParseMatrix(const GString& text) {
    double values[6] = {1, 0, 0, 1, 0, 0};
    ScanReals(AsciiOf(text), values, 6);
    return GMatrix{values[0], values[1], values[2], values[3], values[4], values[5]};
}

GString TypedDictAccessors::FormatPair(const GNumberPair& pair) { return FormatGeometry(pair); }

GNumberPair TypedDictAccessors::ParsePair(const GString& text) {
    double values[2] = {0, 0};
    ScanReals(AsciiOf(text), values, 2);
    return GNumberPair{values[0], values[1]};
}

GString TypedDictAccessors::FormatPageRange(const GPageRangeList& ranges) {
    GString text;
    ranges.Format(text, 0, GString(","), GString("-"));
    return text;
}
